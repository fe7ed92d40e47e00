# Cross build of the Linux programs for another CPU with clang, which targets
# every CPU from one binary and so leaves the system's g++ and its multilib
# (the DOS build's) alone. The including toolchain file sets
# GLEANERY_CROSS_TRIPLE and CMAKE_SYSTEM_PROCESSOR. Debian's cross libraries
# (libc6-dev-*-cross, libstdc++-12-dev-*-cross, libgcc-12-dev-*-cross) and
# binutils for the triple are the sysroot and the linker. The programs are
# linked statically (GLEANERY_STATIC), so that qemu-user runs them without a
# library path.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${GLEANERY_CROSS_TRIPLE})
# Without a sysroot clang takes start-up files of the host's multilib.
set(CMAKE_SYSROOT /usr/${GLEANERY_CROSS_TRIPLE})
set(CMAKE_STRIP /usr/bin/${GLEANERY_CROSS_TRIPLE}-strip)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(GLEANERY_STATIC ON)
# CMake's compiler checks link before the project sees GLEANERY_STATIC; the
# cross C library's linker scripts name shared libraries that lie outside
# the sysroot, so those checks link statically too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
