# What every release package shares, in the Linux tree and in the Windows
# and DOS trees that make the zips: the product's identity for CPack, the
# licence texts, and the time that every archive entry carries.
include_guard(GLOBAL)

set(GLEANERY_MAINTAINER "the Gleanery developers <gleanery@example.org>")
set(CPACK_PACKAGE_NAME gleanery)
set(CPACK_PACKAGE_VENDOR "the Gleanery developers")
set(CPACK_PACKAGE_CONTACT "${GLEANERY_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# The project's licence followed by the notice of what else the folder
# holds, as OUTPUT with CR LF line ends: LICENSE.txt of the zips.
function(gleanery_licence_text output)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/notice.txt notice)
  file(CONFIGURE OUTPUT ${output} CONTENT "${licence}\n${notice}" @ONLY NEWLINE_STYLE CRLF)
endfunction()

# The release date at midnight UTC, in seconds since 1970, and as a Debian
# changelog writes it (RFC 5322, as "Tue, 22 Dec 2026 00:00:00 +0000").
# The date lives in the sources, so a tarball without .git packs the same
# packages as a clone.
if(NOT GLEANERY_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "GLEANERY_DATE must be YYYY-MM-DD, not ${GLEANERY_DATE}")
endif()
find_program(DATE date REQUIRED)
function(gleanery_release_date format output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                          ${DATE} -u -d "${GLEANERY_DATE} 00:00:00 UTC" ${format}
    OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "GLEANERY_DATE ${GLEANERY_DATE} is no date")
  endif()
  set(${output} "${text}" PARENT_SCOPE)
endfunction()
gleanery_release_date(+%s release_seconds)
gleanery_release_date(-R GLEANERY_CHANGELOG_DATE)

# After CPack has made a package, repack.cmake packs its files again with
# the release time (or SOURCE_DATE_EPOCH, when the packing runs with it
# set), fixed modes and a sorted order, so that two builds of one release
# give the same bytes; then sha256sums.cmake lists the checksums.
set(CPACK_GLEANERY_RELEASE_TIME ${release_seconds})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/repack.cmake
                             ${CMAKE_CURRENT_LIST_DIR}/sha256sums.cmake)
