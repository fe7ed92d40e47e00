# Lints one manual page as the build filled it in (cmake -DPAGE=... -P):
# neither mandoc's lint (MANDOC) nor groff's warnings (GROFF) may have a
# message for it. A linter that configure did not find skips the test.
foreach(linter MANDOC GROFF)
  if(NOT ${linter})
    string(TOLOWER ${linter} name)
    message("skipped: ${name} not found (Debian package ${name})")
    return()
  endif()
endforeach()

set(messages "")
foreach(command "${MANDOC};-T;lint" "${GROFF};-ww;-man;-z")
  execute_process(COMMAND ${command} ${PAGE}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    list(JOIN command " " shown)
    string(APPEND messages "${shown} ${PAGE} (status ${status}):\n${out}")
  endif()
endforeach()
if(NOT messages STREQUAL "")
  message(FATAL_ERROR "${messages}")
endif()
