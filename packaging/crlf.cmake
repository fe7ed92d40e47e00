# Copies the text file INPUT to OUTPUT as plain ASCII with CR LF line ends,
# fitted to 79 columns, for DOS, whose TYPE shows UTF-8 garbled. The letters
# outside ASCII that the text holds are spelt in ASCII; any other stops the
# build, so that no text reaches the DOS zip in another encoding.
include(${CMAKE_CURRENT_LIST_DIR}/columns.cmake)
file(READ "${INPUT}" text)
string(REPLACE "ö" "o" text "${text}")
string(REGEX MATCH "[^\t\n\r -~]" other "${text}")
if(NOT other STREQUAL "")
  message(FATAL_ERROR "${INPUT} holds a character outside ASCII that has no spelling here")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
gleanery_fit_columns(text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
