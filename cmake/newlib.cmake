# The newlib source tarball of Debian's newlib-source, which the DOS runtime
# is built against (platform/dos/): NEWLIB_TARBALL is its path, or false when
# the package is not installed. The one place that knows its name.
include_guard(GLOBAL)
find_file(NEWLIB_TARBALL NAMES newlib-3.3.0.tar.xz newlib.tar.xz PATHS /usr/src/newlib
          NO_DEFAULT_PATH)
