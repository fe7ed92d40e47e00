# gleanery_version_resource(TARGET DESCRIPTION): on Windows, links into the
# program TARGET a version resource with the product's name, the program's
# description, the version of project() and the licence; elsewhere nothing.
function(gleanery_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(name ${target})
  # Four numbers, as the resource's fixed part holds them: 1.0 is 1,0,0,0.
  set(version_numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      list(APPEND version_numbers 0)
    else()
      list(APPEND version_numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN version_numbers "," version_numbers)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()
