# Renders one manual page as a standalone HTML page: RENDERER (the command
# and its options), PAGE and OUTPUT.
execute_process(COMMAND ${RENDERER} "${PAGE}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "could not render ${PAGE} as HTML")
endif()
