# gleanery_version_resource(TARGET DESCRIPTION): on Windows, links into the
# program TARGET a version resource with the product's name, the program's
# description, the version of project() and the licence; elsewhere nothing.
function(gleanery_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(name ${target})
  # Four numbers, as the resource's fixed part holds them: 1.0 is 1,0,0,0.
  set(version_numbers "${PROJECT_VERSION}")
  string(REPLACE "." "," version_numbers "${version_numbers}")
  string(REGEX MATCHALL "," commas "${version_numbers}")
  list(LENGTH commas count)
  while(count LESS 3)
    string(APPEND version_numbers ",0")
    math(EXPR count "${count} + 1")
  endwhile()
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
