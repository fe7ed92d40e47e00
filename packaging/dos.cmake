# The DOS zip, made by CPack in the DOS tree: the three programs, README.TXT,
# the manuals as plain text and the licences, all of them plain ASCII text
# with CR LF line ends, in one folder, GLEANERY: every name in it is an 8.3
# name, which DOS shows and reaches as it is. The programs are linked with
# newlib, so its licence notices go beside the project's licence
# (NEWLIB.TXT).
include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)
find_program(MANDOC mandoc REQUIRED)
set(dos_docs ${CMAKE_CURRENT_BINARY_DIR}/dos-docs)
file(MAKE_DIRECTORY ${dos_docs})

configure_file(${CMAKE_CURRENT_LIST_DIR}/README-dos.txt.in ${dos_docs}/README.TXT @ONLY
               NEWLINE_STYLE CRLF)
gleanery_licence_text(${dos_docs}/LICENSE.TXT)

set(texts ${dos_docs}/NEWLIB.TXT)
add_custom_command(OUTPUT ${dos_docs}/NEWLIB.TXT
  COMMAND ${CMAKE_COMMAND} -DINPUT=${NEWLIB_SOURCE_DIR}/COPYING.NEWLIB
          -DOUTPUT=${dos_docs}/NEWLIB.TXT -P ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  DEPENDS newlib ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  VERBATIM)
foreach(page texglean pakpeel lumpgrab)
  string(TOUPPER ${page} name)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${dos_docs}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${dos_docs}/${name}.TXT
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC} -DPAGE=${dos_docs}/${page}.1
            -DOUTPUT=${dos_docs}/${name}.TXT -P ${CMAKE_CURRENT_LIST_DIR}/render_text.cmake
    DEPENDS ${dos_docs}/${page}.1 ${CMAKE_CURRENT_LIST_DIR}/render_text.cmake
    VERBATIM)
  list(APPEND texts ${dos_docs}/${name}.TXT)
endforeach()
add_custom_target(dos_docs ALL DEPENDS ${texts})
install(FILES ${dos_docs}/README.TXT ${dos_docs}/LICENSE.TXT ${texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME gleanery-${PROJECT_VERSION}-dos)
# The folder is not named after the zip, which is no 8.3 name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /GLEANERY)
include(CPack)
