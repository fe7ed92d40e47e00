# Renders one manual page as plain text for DOS users, who have no man:
# MANDOC, PAGE and OUTPUT. A DOS user reads the page through TYPE | MORE,
# from the top: the section WINDOWS AND MS-DOS comes right after the
# synopsis, its MS-DOS part first, so that it is on the first screens, not
# the last. The overstrikes of bold and underlined words are dropped, the
# lines fitted to 79 columns (the messages that the pages quote are longer
# than a line) and ended with CR LF.
include(${CMAKE_CURRENT_LIST_DIR}/columns.cmake)

# The text of `page` from the line that `start` begins up to the next line
# that begins with `next`, or to its end; FATAL_ERROR when there is no such
# line as `start`, so that a page laid out otherwise stops the build rather
# than reach DOS users in another order. Sets `var` to that part and
# `rest_var` to the page without it.
function(cut_part page start next var rest_var)
  string(FIND "${page}" "\n${start}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no line '${start}'")
  endif()
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${page}" 0 ${at} before)
  string(SUBSTRING "${page}" ${at} -1 part)
  string(LENGTH "${start}" skip)
  string(SUBSTRING "${part}" ${skip} -1 after_start)
  string(FIND "${after_start}" "\n${next}" end)
  if(end EQUAL -1)
    set(after "")
  else()
    math(EXPR end "${end} + ${skip} + 1")
    string(SUBSTRING "${part}" ${end} -1 after)
    string(SUBSTRING "${part}" 0 ${end} part)
  endif()
  set(${var} "${part}" PARENT_SCOPE)
  set(${rest_var} "${before}${after}" PARENT_SCOPE)
endfunction()

file(READ "${PAGE}" page)
cut_part("${page}" ".SH \"WINDOWS AND MS-DOS\"" ".SH " platforms page)
cut_part("${platforms}" ".SS Windows" ".SS " windows platforms)
string(APPEND platforms "${windows}")
string(FIND "${page}" "\n.SH DESCRIPTION\n" description)
if(description EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no DESCRIPTION")
endif()
math(EXPR description "${description} + 1")
string(SUBSTRING "${page}" 0 ${description} head)
string(SUBSTRING "${page}" ${description} -1 tail)
file(WRITE "${OUTPUT}.man" "${head}${platforms}${tail}")

execute_process(COMMAND "${MANDOC}" -Tascii -Owidth=78 "${OUTPUT}.man" OUTPUT_VARIABLE text
                RESULT_VARIABLE failed)
file(REMOVE "${OUTPUT}.man")
if(failed)
  message(FATAL_ERROR "could not render ${PAGE} as text")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
gleanery_fit_columns(text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
