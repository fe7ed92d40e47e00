# Cross build for 64-bit ARM (see linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GLEANERY_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
