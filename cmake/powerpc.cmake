# Cross build for 32-bit PowerPC: 32-bit and big-endian, so that both a
# byte-order fault and one of 32-bit sizes (file offsets, inode numbers)
# show (see linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(GLEANERY_CROSS_TRIPLE powerpc-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# Debian's static 32-bit PowerPC C library leaves its data segment
# executable (a printf alone does), which the linker would warn of in every
# program.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--no-warn-rwx-segments")
