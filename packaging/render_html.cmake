# Renders one manual page as a standalone HTML page: MANDOC, PAGE and OUTPUT.
execute_process(COMMAND "${MANDOC}" -Thtml "${PAGE}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "could not render ${PAGE} as HTML")
endif()
