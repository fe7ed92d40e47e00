# The MS-DOS programs, cross-built with cmake/dos.cmake in a tree of their
# own inside this one, so that the tests here can run them in DOSBox beside
# the Linux programs. The make variables of this build are dropped so that
# the inner build runs make on its own terms. DOS_TREE is that tree.
set(DOS_TREE ${PROJECT_BINARY_DIR}/dos)
set(clean_env ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL)
include_guard(GLOBAL)
add_custom_target(dos_programs ALL
  COMMAND ${clean_env} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${DOS_TREE}
          -G ${CMAKE_GENERATOR} --toolchain ${PROJECT_SOURCE_DIR}/cmake/dos.cmake
          -DCMAKE_BUILD_TYPE=MinSizeRel
          -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  COMMAND ${clean_env} ${CMAKE_COMMAND} --build ${DOS_TREE}
  USES_TERMINAL VERBATIM)
