// libstdc++'s operating-system settings for DOS programs, in place of the
// host's GNU/Linux ones (which name glibc's headers): newlib is the C
// library, and there are no threads.
#ifndef _GLIBCXX_OS_DEFINES
#define _GLIBCXX_OS_DEFINES 1
#endif
