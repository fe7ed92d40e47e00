# The MS-DOS programs, cross-built with cmake/dos.cmake in a tree of their
# own, so that the tests here can run them in DOSBox beside the Linux
# programs and the package preset can pack the DOS zip. ExternalProject
# builds that tree as part of this build, with its make job server. DOS_TREE
# is the tree: the one that GLEANERY_DOS_TREE names (CI packs the dos
# preset's, which its DOSBox tests ran against, rather than build the
# programs twice), else one inside this tree.
include_guard(GLOBAL)
include(ExternalProject)

set(GLEANERY_DOS_TREE "" CACHE PATH
    "A DOS build tree to build and pack the DOS zip from (empty: one inside this tree)")
if(GLEANERY_DOS_TREE)
  set(DOS_TREE ${GLEANERY_DOS_TREE})
  set(dos_options)
else()
  set(DOS_TREE ${PROJECT_BINARY_DIR}/dos)
  set(dos_options -DBUILD_TESTING=${BUILD_TESTING}
                  -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR})
endif()
ExternalProject_Add(dos_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${DOS_TREE}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/dos.cmake
             -DCMAKE_BUILD_TYPE=MinSizeRel ${dos_options}
  INSTALL_COMMAND ""
  # The inner build knows what is out of date; it runs every time.
  BUILD_ALWAYS TRUE
  USES_TERMINAL_CONFIGURE TRUE
  USES_TERMINAL_BUILD TRUE)
