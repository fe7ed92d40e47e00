# Checks what each Windows program needs of Windows, as its PE header and
# import table say (cmake -DOBJDUMP=... -DTABLE=... -DWINDOWS_VERSION=...
# -DPROGRAMS=a.exe;b.exe -P): the header must state WINDOWS_VERSION, the
# oldest Windows the programs run on; the programs may import from
# KERNEL32.dll and msvcrt.dll alone, which come with every Windows; and no
# import may be one that TABLE lists as coming with a later Windows.
# Without PROGRAMS it checks the programs under test (GLEANERY_TEXGLEAN,
# GLEANERY_PAKPEEL, GLEANERY_LUMPGRAB), and skips when they are not the
# Windows ones.
set(ALLOWED_DLLS KERNEL32.dll msvcrt.dll)
if(NOT DEFINED PROGRAMS)
  set(PROGRAMS "$ENV{GLEANERY_TEXGLEAN};$ENV{GLEANERY_PAKPEEL};$ENV{GLEANERY_LUMPGRAB}")
endif()

if(NOT PROGRAMS MATCHES "\\.exe(;|$)")
  message("skipped: the programs are not the Windows ones")
  return()
endif()
if(NOT OBJDUMP)
  message("skipped: no x86_64-w64-mingw32-objdump (Debian package binutils-mingw-w64-x86-64)")
  return()
endif()

# since_DLL_FUNCTION (DLL in lower case): the first Windows that has it.
file(STRINGS ${TABLE} rows REGEX "^[^#]")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^ ]+) ([^ ]+) ([0-9.]+)$" matched "${row}")
  if(NOT matched)
    message(FATAL_ERROR "${TABLE}: a row that is not 'DLL FUNCTION VERSION': ${row}")
  endif()
  string(TOLOWER ${CMAKE_MATCH_1} dll)
  set(since_${dll}_${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
endforeach()

set(faults "")
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${OBJDUMP} -p ${program}
    RESULT_VARIABLE failed OUTPUT_VARIABLE dump ERROR_VARIABLE dump)
  if(failed)
    string(APPEND faults "${name}: ${OBJDUMP} -p failed: ${dump}\n")
    continue()
  endif()
  string(REGEX MATCH "MajorSubsystemVersion[ \t]+([0-9]+)" _ "${dump}")
  set(major ${CMAKE_MATCH_1})
  string(REGEX MATCH "MinorSubsystemVersion[ \t]+([0-9]+)" _ "${dump}")
  if(NOT "${major}.${CMAKE_MATCH_1}" STREQUAL WINDOWS_VERSION)
    string(APPEND faults "${name}: its header states Windows ${major}.${CMAKE_MATCH_1}, not ${WINDOWS_VERSION}\n")
  endif()

  # The import table: each "DLL Name: NAME" line, then one line a function
  # ("<hint-rva> <ordinal> <name>"), up to an empty line.
  string(REPLACE ";" "\\;" dump "${dump}")
  string(REPLACE "\n" ";" lines "${dump}")
  set(dll "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
      set(dll ${CMAKE_MATCH_1})
      string(TOLOWER ${dll} dll_key)
      set(allowed FALSE)
      foreach(known IN LISTS ALLOWED_DLLS)
        string(TOLOWER ${known} known)
        if(dll_key STREQUAL known)
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        string(APPEND faults "${name}: imports from ${dll}, which is not one of ${ALLOWED_DLLS}\n")
      endif()
    elseif(line MATCHES "^[ \t]*$")
      set(dll "")
    elseif(dll AND line MATCHES "^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+([A-Za-z0-9_]+)[ \t]*$")
      set(function ${CMAKE_MATCH_1})
      set(since "${since_${dll_key}_${function}}")
      if(since AND since VERSION_GREATER WINDOWS_VERSION)
        string(APPEND faults "${name}: imports ${function} from ${dll}, which came with Windows ${since}, after ${WINDOWS_VERSION}\n")
      endif()
    endif()
  endforeach()
endforeach()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "${faults}")
endif()
