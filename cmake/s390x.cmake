# Cross build for s390x: 64-bit and big-endian (see linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(GLEANERY_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
