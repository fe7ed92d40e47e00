# Appends the palette to the freshly linked executable: EXE and PALETTE.
set(linked "${EXE}.linked")
file(RENAME "${EXE}" "${linked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${linked}" "${PALETTE}"
                OUTPUT_FILE "${EXE}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not append the palette to ${EXE}")
endif()
file(REMOVE "${linked}")
file(CHMOD "${EXE}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
