# Installs the build twice, plain and stripped, and checks that each
# installed texglean ends with the palette marker (MARKER) and the palette's
# 768 bytes, next to the other programs, the gzipped manual pages and the
# package documents.
file(READ "${PALETTE}" palette HEX)
string(HEX "${MARKER}" marker)
string(LENGTH "${MARKER}" marker_size)
if(marker_size EQUAL 0)
  message(FATAL_ERROR "no palette marker given")
endif()
foreach(variant plain strip)
  set(prefix "${SCRATCH}/${variant}")
  file(REMOVE_RECURSE "${prefix}")
  set(extra)
  if(variant STREQUAL "strip")
    set(extra --strip)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${extra}
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "cmake --install ${extra} failed")
  endif()
  set(exe "${prefix}/bin/texglean${CMAKE_EXECUTABLE_SUFFIX}")
  if(NOT EXISTS "${exe}")
    message(FATAL_ERROR "no ${exe} installed")
  endif()
  file(SIZE "${exe}" size)
  math(EXPR tail "${size} - ${marker_size} - 768")
  file(READ "${exe}" ending OFFSET ${tail} HEX)
  if(NOT ending STREQUAL "${marker}${palette}")
    message(FATAL_ERROR "installed ${variant} texglean does not end with the marker and palette")
  endif()
  message(STATUS "${variant}: ${exe} ends with the marker and palette")
  foreach(file bin/pakpeel bin/lumpgrab
               share/man/man1/texglean.1.gz share/man/man1/pakpeel.1.gz
               share/man/man1/lumpgrab.1.gz share/doc/gleanery/copyright
               share/doc/gleanery/changelog.gz)
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "no ${file} installed")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
