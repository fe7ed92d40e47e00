# gleanery_add_program(TARGET DESCRIPTION text SOURCES file... [INSTALL_AS_FILE])
# The program TARGET built from SOURCES, with everything it becomes: linked
# with the platform layer (on DOS that brings the runtime and the
# tiny-model link, and the file is TARGET.EXE in upper case, as DOS shows
# it and users type it), on Windows a version resource with DESCRIPTION,
# and its install rule. INSTALL_AS_FILE installs it as a plain file, which
# `cmake --install --strip` leaves as it is.
function(gleanery_add_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL_AS_FILE" "DESCRIPTION" "SOURCES")
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE platform)
  gleanery_version_resource(${target} "${arg_DESCRIPTION}")
  if(GLEANERY_DOS)
    string(TOUPPER ${target} name)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX .EXE)
  endif()
  if(arg_INSTALL_AS_FILE)
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
