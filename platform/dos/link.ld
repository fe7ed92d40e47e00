/* A DOS program in the tiny model: the image is linked at offset 0x100 of
   its segment, behind the PSP, and the 32 bytes before it are the MZ header
   that makes the file an .EXE. The header starts the program with CS and
   SS on the PSP (0xFFF0 paragraphs from the load segment, which lies 0x10
   paragraphs past the PSP) and asks DOS for the whole 64 KiB segment.
   objcopy -O binary then writes header and image, the initialised bytes
   only: the zeroed data, the heap and the stack need no room in the file. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

MZ_HEADER_SIZE = 32;
SEGMENT_SIZE = 0x10000;
IMAGE_ORIGIN = 0x100;
PSP_PARAGRAPHS = 0xFFF0;
STACK_ROOM = 8 * 1024;
HEAP_ROOM = 6 * 1024;

/* The room below the stack's, where the data and at least HEAP_ROOM bytes
   of heap must fit. It is an account, not a place: the one section put
   there (.heap_room, below) is as long as the data and the heap's room
   together, so that a link that leaves the heap less fails with the
   program's file named and by how many bytes the region overflowed. It
   lies beyond the segment, where it covers nothing of the image. */
MEMORY
{
  segment (rwx) : ORIGIN = 0, LENGTH = SEGMENT_SIZE
  data_and_heap (!rwxail) : ORIGIN = SEGMENT_SIZE, LENGTH = SEGMENT_SIZE - 16 - STACK_ROOM
}

SECTIONS
{
  .mz_header IMAGE_ORIGIN - MZ_HEADER_SIZE : AT(IMAGE_ORIGIN - MZ_HEADER_SIZE)
  {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT(__file_size % 512)                        /* bytes in the last page */
    SHORT((__file_size + 511) / 512)                /* 512-byte pages */
    SHORT(0)                                        /* relocations */
    SHORT(MZ_HEADER_SIZE / 16)                      /* header paragraphs */
    SHORT((SEGMENT_SIZE - __image_end + 15) / 16)   /* paragraphs beyond the image */
    SHORT(0xFFFF)                                   /* at most: all there is */
    SHORT(PSP_PARAGRAPHS)                           /* SS */
    SHORT(__stack_top)                              /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(_start)                                   /* IP */
    SHORT(PSP_PARAGRAPHS)                           /* CS */
    SHORT(0x1C)                                     /* relocation table */
    SHORT(0)                                        /* overlay */
    SHORT(0)
    SHORT(0)
  } > segment

  .text IMAGE_ORIGIN : AT(IMAGE_ORIGIN)
  {
    *(.text.start)
    *(.text .text.*)
  } > segment
  .rodata : { *(.rodata .rodata.*) } > segment
  .data :
  {
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
    __image_end = .;
  } > segment
  __file_size = MZ_HEADER_SIZE + __image_end - IMAGE_ORIGIN;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  } > segment
  end = .;
  _end = .;
  __stack_top = SEGMENT_SIZE - 16;
  /* The room kept for the stack below its top, which neither the data nor
     the heap may reach. */
  __stack_limit = __stack_top - STACK_ROOM;
  ASSERT(end <= __stack_limit, "the program's data leave the stack less than its 8 KiB")
  /* The heap's room, `__stack_limit - end`, which sbrk hands out. */
  ASSERT(end + HEAP_ROOM <= __stack_limit, "the program's data leave the heap less than its 6 KiB")
  .heap_room (NOLOAD) : { . = ORIGIN(data_and_heap) + end + HEAP_ROOM; } > data_and_heap

  .note (INFO) : { *(.note*) }
  /DISCARD/ : { *(.comment) *(.eh_frame*) *(.gcc_except_table*) *(.fini_array*) *(.dtors) }
}
