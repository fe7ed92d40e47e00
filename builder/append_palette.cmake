# Appends the marker and the palette to the freshly linked executable (see
# wad.h): EXE, MARKER (the marker's text) and PALETTE.
set(linked "${EXE}.linked")
set(marker "${EXE}.marker")
file(WRITE "${marker}" "${MARKER}")
file(RENAME "${EXE}" "${linked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${linked}" "${marker}" "${PALETTE}"
                OUTPUT_FILE "${EXE}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not append the palette to ${EXE}")
endif()
file(REMOVE "${linked}" "${marker}")
file(CHMOD "${EXE}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
