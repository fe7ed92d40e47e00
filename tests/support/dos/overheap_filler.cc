// OVERHEAP's zeroed data, linked after the C library so that they are the
// last: their end lies about 3 KiB into the stack's room of 8 KiB, and only
// their own bytes are there, which the stack's marking may overwrite.
char overheap_filler[48 * 1024];
