# gleanery_outside_tree(NAME PATH_VARIABLE var DOC text DEFAULT dir
#                       CMAKE_ARGS args... [PACK target [AFTER targets...]]
#                       [TREE_OUT var])
# Another build tree of these sources, for other programs than this tree's
# (another platform, another CPU, static ones), built as part of this build
# by the ExternalProject NAME, with this build's make job server. The tree
# is the one that the cache variable PATH_VARIABLE (documented by DOC)
# names, as configured there: CI packs the trees that its tests ran
# against, and the package is not to change what was tested. Empty, it is
# DEFAULT, configured with CMAKE_ARGS. With PACK, the target of that name
# runs the tree's CPack into this tree's folder, after the targets AFTER.
# TREE_OUT receives the tree's path.
include_guard(GLOBAL)
include(ExternalProject)

function(gleanery_outside_tree name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PATH_VARIABLE;DOC;DEFAULT;PACK;TREE_OUT"
                        "CMAKE_ARGS;AFTER")
  set(${arg_PATH_VARIABLE} "" CACHE PATH "${arg_DOC}")
  if(${arg_PATH_VARIABLE})
    set(tree ${${arg_PATH_VARIABLE}})
    set(options)
  else()
    set(tree ${arg_DEFAULT})
    set(options ${arg_CMAKE_ARGS})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${tree}
    CMAKE_ARGS ${options}
    INSTALL_COMMAND ""
    # The inner build knows what is out of date; it runs every time.
    BUILD_ALWAYS TRUE
    USES_TERMINAL_CONFIGURE TRUE
    USES_TERMINAL_BUILD TRUE)
  if(arg_PACK)
    # CPack makes the inner tree's "preinstall" target with make of its own,
    # which is no part of this build's make: it runs without this build's
    # make variables.
    add_custom_target(${arg_PACK} ALL
      COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
              ${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake -B ${PROJECT_BINARY_DIR}
      DEPENDS ${name} ${arg_AFTER}
      USES_TERMINAL VERBATIM)
  endif()
  if(arg_TREE_OUT)
    set(${arg_TREE_OUT} ${tree} PARENT_SCOPE)
  endif()
endfunction()
