// libstdc++'s operating-system settings for DOS programs, in place of the
// host's GNU/Linux ones (which name glibc's headers): newlib is the C
// library, and there are no threads.
#ifndef _GLIBCXX_OS_DEFINES
#define _GLIBCXX_OS_DEFINES 1

// No compiled libstdc++ holds the library's templates for these programs:
// each program instantiates the members it uses, and only those.
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0

#endif
