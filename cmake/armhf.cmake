# Cross build for 32-bit ARM with hardware floating point, Debian's armhf:
# ARMv7 with Thumb-2 and VFPv3-D16, which clang targets for this triple
# (see linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(GLEANERY_CROSS_TRIPLE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
