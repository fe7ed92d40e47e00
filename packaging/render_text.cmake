# Renders one manual page as plain text for DOS users, who have no man:
# MANDOC, PAGE and OUTPUT. The overstrikes of bold and underlined words are
# dropped, the lines fitted to 80 columns (the messages that the pages quote
# are longer than a line) and ended with CR LF.
include(${CMAKE_CURRENT_LIST_DIR}/columns.cmake)
execute_process(COMMAND "${MANDOC}" -Tascii -Owidth=78 "${PAGE}" OUTPUT_VARIABLE text
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not render ${PAGE} as text")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
gleanery_fit_columns(text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
