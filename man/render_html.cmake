# Renders one manual page as a standalone HTML page: MANDOC, PAGE, OUTPUT,
# TITLE (as "PAKPEEL(1)") and PAGES, the names of all the manual pages
# separated by commas.
# mandoc renders the page's body; the page around it is this project's own,
# with a small style of its own inside it, so that the file needs no other
# file beside it, and its headings are plain headings. A reference to another
# of the pages, as "lumpgrab(1)", links to that page's file beside it.
execute_process(COMMAND "${MANDOC}" -Thtml -O fragment "${PAGE}" OUTPUT_VARIABLE body
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not render ${PAGE} as HTML")
endif()

string(REPLACE "," ";" PAGES "${PAGES}")
get_filename_component(self "${PAGE}" NAME_WE)
foreach(page IN LISTS PAGES)
  if(NOT page STREQUAL self)
    string(REPLACE "<b>${page}</b>(1)" "<a href=\"${page}.html\"><b>${page}</b>(1)</a>" body
           "${body}")
  endif()
endforeach()

set(style [[
    body { max-width: 50em; margin: 1em auto; padding: 0 1em;
      font-family: sans-serif; line-height: 1.4; }
    h1.Sh, h2.Ss { font-size: 1em; font-weight: bold; margin: 1.5em 0 0.5em; }
    a.permalink { color: inherit; text-decoration: none; }
    pre { margin: 0.5em 0; }
    table.head, table.foot { width: 100%; }
    td.head-rtitle, td.foot-os { text-align: right; }
    td.head-vol { text-align: center; }
    .Bd-indent { margin-left: 3.8em; }
    dl.Bl-tag > dd { margin-left: 3.8em; }
]])
file(WRITE "${OUTPUT}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
  <meta charset=\"utf-8\"/>
  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"/>
  <style>
${style}  </style>
  <title>${TITLE}</title>
</head>
<body>
${body}</body>
</html>
")
