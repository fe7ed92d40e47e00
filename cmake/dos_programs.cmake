# The MS-DOS programs, cross-built with cmake/dos.cmake in a tree of their
# own (cmake/outside_tree.cmake), so that the tests here can run them in
# DOSBox beside the Linux programs and the package preset can pack the DOS
# zip. DOS_TREE is the tree: the one that GLEANERY_DOS_TREE names (CI packs
# the dos preset's, which its DOSBox tests ran against, rather than build
# the programs twice), else one inside this tree. With GLEANERY_DOS_ZIP (the
# package preset) its CPack packs the DOS zip into this tree (dos_zip).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/outside_tree.cmake)

set(dos_pack)
if(GLEANERY_DOS_ZIP)
  set(dos_pack PACK dos_zip)
endif()
gleanery_outside_tree(dos_programs
  PATH_VARIABLE GLEANERY_DOS_TREE
  DOC "A DOS build tree to build and pack the DOS zip from (empty: one inside this tree)"
  DEFAULT ${PROJECT_BINARY_DIR}/dos
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/dos.cmake
             -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=${BUILD_TESTING}
             -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  ${dos_pack}
  TREE_OUT DOS_TREE)
