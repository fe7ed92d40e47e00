# Cross build of the 16-bit MS-DOS programs with the system's own g++:
# -m16 code for a 386 or later in real mode, tiny-model .EXE files, linked
# against newlib built for this target inside the build tree (platform/dos/).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(GLEANERY_DOS ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Nothing links before newlib is built: the compiler checks make libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386: later instructions (cmov) hang DOSBox 0.74. No exceptions,
# no RTTI, no unwind tables, no position independence, no stack protector:
# none of them has a runtime here. The host's Linux macros are undefined,
# so that no header takes this for Linux.
set(DOS_TARGET_FLAGS "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections -U__linux__ -U__linux -U__gnu_linux__ -Ulinux -U__unix__ -U__unix -Uunix")
set(CMAKE_C_FLAGS_INIT "${DOS_TARGET_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${DOS_TARGET_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -Wl,--gc-sections -Wl,-m,elf_i386 -Wl,--no-warn-rwx-segments -Wl,--build-id=none")

# The link makes an ELF image whose first 32 bytes are the MZ header
# (platform/dos/link.ld); the post-link step writes header and image as the .EXE.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET>.elf <LINK_LIBRARIES>"
  "objcopy -O binary <TARGET>.elf <TARGET>")
