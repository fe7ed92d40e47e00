# The compiler and linker flags that Debian builds its packages with, from
# dpkg-buildflags with every hardening feature on: the stack protector,
# fortified libc calls, format-string warnings, full RELRO with immediate
# binding. They come ahead of CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, so
# CXXFLAGS and LDFLAGS from the environment still have the last word, and
# dpkg-buildflags' own DEB_CXXFLAGS_APPEND and the like work as in any
# Debian package build.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# Run from the source directory: the file-prefix map it gives then writes
# the sources' paths relative to it.
foreach(flags CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${flags}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE dpkg_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Stack clash protection came to dpkg-buildflags after Debian 12; where it
# does not give it, it is added on x86-64, as later releases add it there.
# (Control-flow protection, which those releases also add, is left to them:
# Debian 12's C library start files carry no marking for it, so no program
# linked there can have it.)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND
   NOT dpkg_CXXFLAGS MATCHES "-fstack-clash-protection")
  string(APPEND dpkg_CXXFLAGS " -fstack-clash-protection")
endif()

# dpkg-buildflags leaves the file-prefix map out when the source path holds
# a space, which its flag lines cannot quote; without it the sources' paths
# would reach the debug information and so the build IDs of the stripped
# programs, and a build at such a path would give other bytes. CMake quotes
# the option itself.
if(NOT dpkg_CXXFLAGS MATCHES "-ffile-prefix-map=")
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
endif()

# The build tree's own paths (the compiler's working directory, which the
# debug information and so the build ID record, and the sources generated
# there) are written relative to the build tree, so that a tree gives the
# same bytes wherever it lies: one inside the package tree, or one that CI
# tested and hands it. This map comes after dpkg-buildflags' own and is
# longer, so it wins both with g++ (the last that matches) and with clang
# (the longest).
add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")

message(STATUS "dpkg-buildflags: ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS}; linker: ${dpkg_LDFLAGS}")
set(CMAKE_CXX_FLAGS "${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} ${CMAKE_CXX_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS "${dpkg_LDFLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
