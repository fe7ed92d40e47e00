# Run by CPack after each package, before sha256sums.cmake: packs the
# package just made (each of CPACK_PACKAGE_FILES) again, with the same
# entries, so that one release gives the same bytes whatever the build's
# directory, time, time zone, umask or file-system order. CPack takes each
# entry's times and mode from the disk, its order from the file system and
# the gzip header's time from the clock; here every entry gets the release
# time, owner root, the mode that a umask of 022 gives, and its place in
# byte order, and every Windows program the release time in its header.
#
# The release time is SOURCE_DATE_EPOCH when the packing runs with it set,
# else midnight UTC of the release date (CPACK_GLEANERY_RELEASE_TIME).
set(time "$ENV{SOURCE_DATE_EPOCH}")
if(time STREQUAL "")
  set(time "${CPACK_GLEANERY_RELEASE_TIME}")
elseif(NOT time MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not ${time}")
endif()

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Stops unless the program TOOL, from DEBIAN_PACKAGE, is there.
function(need tool debian_package)
  find_program(found ${tool} NO_CACHE)
  if(NOT found)
    message(FATAL_ERROR "packing ${package} needs ${tool} (Debian package ${debian_package})")
  endif()
endfunction()

# Every file and folder below DIR readable by all, writable by its owner
# only, executable by all if by its owner, and dated the release time.
function(settle dir)
  run(chmod -R a-st,u+rwX,go=rX ${dir})
  run(find ${dir} -exec touch -h -d @${time} {} +)
endfunction()

# The sorted list ENTRIES written one a line to FILE, for tar and zip.
function(write_list file entries)
  list(SORT entries)
  list(JOIN entries "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(dir ${package}.repack)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/tree)

  if(package MATCHES "\\.zip$")
    need(zip zip)
    need(unzip unzip)
    need(perl perl-base)
    # Files only, as CPack writes them; no extra fields, so no times but
    # the entry's own, which zip writes as the time of day in TZ.
    run(unzip -q ${package} -d ${dir}/tree)
    file(GLOB_RECURSE files RELATIVE ${dir}/tree ${dir}/tree/*)
    set(programs ${files})
    list(FILTER programs INCLUDE REGEX "\\.[Ee][Xx][Ee]$")
    list(TRANSFORM programs PREPEND ${dir}/tree/)
    if(programs)
      run(perl ${CMAKE_CURRENT_LIST_DIR}/pe_stamp.pl ${time} ${programs})
    endif()
    settle(${dir}/tree)
    write_list(${dir}/list "${files}")
    file(REMOVE ${package})
    run(${CMAKE_COMMAND} -E env TZ=UTC0 zip -X -D -9 -q ${package} -@
        INPUT_FILE ${dir}/list WORKING_DIRECTORY ${dir}/tree)

  elseif(package MATCHES "\\.tar\\.gz$")
    # The entries CPack wrote, folders among them, in ustar form, which
    # holds no time but the modification time; gzip without name or time.
    execute_process(COMMAND tar -tzf ${package} OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" entries "${entries}")
    string(REPLACE "\n" ";" entries "${entries}")
    run(tar -xzf ${package} -C ${dir}/tree)
    settle(${dir}/tree)
    write_list(${dir}/list "${entries}")
    execute_process(
      COMMAND tar -c -f - -C ${dir}/tree --format=ustar --owner=root:0 --group=root:0
              --mtime=@${time} --no-recursion --verbatim-files-from -T ${dir}/list
      COMMAND gzip -9n
      OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)

  elseif(package MATCHES "\\.deb$")
    # dpkg-deb builds it again from its control files and its files, in
    # sorted order, owned by root, with SOURCE_DATE_EPOCH as the time of
    # its ar members and the latest time of its entries.
    run(dpkg-deb -R ${package} ${dir}/tree)
    settle(${dir}/tree)
    file(REMOVE ${package})
    run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${time}
        dpkg-deb --root-owner-group -Zgzip -z9 --build ${dir}/tree ${package} OUTPUT_QUIET)

  else()
    message(FATAL_ERROR "repack.cmake does not know how to pack ${package}")
  endif()
  file(REMOVE_RECURSE ${dir})
endforeach()
