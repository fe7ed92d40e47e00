// OVERHEAP's zeroed data: the last of its zeroed data, as its link sorts
// the sections by name and '~' sorts after every other. Its link places the
// zeroed data at 0xD800, so that these end about 3 KiB into the stack's room
// of 8 KiB below 0xFFF0 and only their own bytes are there, which the
// stack's marking may overwrite.
[[gnu::section(".bss.~overheap_filler")]] char overheap_filler[4 * 1024];
