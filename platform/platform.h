// The platform layer: the facts of POSIX, Windows and MS-DOS that more than
// one of the programs needs, each written once. CMake links one source per
// platform (posix.cc, windows.cc, dos.cc) into every program; what only one
// program needs stays in that program's host layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

// True in the MS-DOS build, for what the programs' host headers settle in
// the header itself: their tables of buffer sizes, which differ there as a
// DOS program's code, data, heap and stack share one 64 KiB segment, and
// lumpgrab's temporary names, which DOS's 8.3 names shape.
#ifdef GLEANERY_DOS
constexpr bool ON_DOS = true;
#else
constexpr bool ON_DOS = false;
#endif

// Opens the null device on each of the standard descriptors 0, 1 and 2 that
// is closed, so that no file opened later takes its number and receives what
// is meant for standard output or error. Nothing to do on Windows, where the
// C runtime guards the standard streams itself, nor on DOS, where the
// runtime's start-up does it before any program code runs.
void guard_standard_descriptors();

// Keeps a console window that exists for this run alone readable at the end:
// when the console belongs to this process only (Explorer started it with a
// window of its own) and standard output is that console, every way out of
// the program ends with "Press any key to close this window." and waits for
// a key; the exit status stays what it was. Nothing happens in a console
// that other processes share (cmd.exe, PowerShell), into a pipe or a file,
// on POSIX or on DOS, whose console is the one the program was started from.
void hold_own_console_at_exit();

// True when `stream` writes to a terminal; on DOS only the console counts,
// not any device (NUL takes bytes as they are).
bool is_terminal(std::FILE* stream);

// Size in bytes of the open file, or -1 when it is not a regular file (a
// pipe, a terminal, a device) or its size cannot be told.
std::int64_t file_size(std::FILE* stream);

// Seeks `stream` to the absolute `position`; false when that fails, and on
// DOS for a position past the 2 GiB that its seeks reach. On POSIX a stream
// that already stands there is left as it is, without the system call that
// a seek costs even within its buffer.
bool seek_to(std::FILE* stream, std::int64_t position);

// The characters that end a level of a path: '/', and on DOS and Windows
// also '\' and the ':' of a drive prefix (on Windows also of a file
// stream), which lead into another directory or file there.
extern const char PATH_SEPARATORS[];

// The last level of `path`: what follows its last PATH_SEPARATORS
// character, all of `path` when it has none, empty when it ends with one.
// Points into `path`.
inline const char* last_level(const char* path) {
  const char* level = path;
  for (const char* at = path; *at != '\0'; ++at)
    if (std::strchr(PATH_SEPARATORS, *at) != nullptr) level = at + 1;
  return level;
}

// Sets `names` to the names that the directory `dir` (the current one when
// empty) lists which equal `name` ignoring letter case (fold_case), the
// exact spelling among them when it is listed, in byte order, so that a
// choice among them is stable. None in a directory that does not exist or
// is no directory, nor in one whose permissions keep it from being listed,
// as only names spelt exactly reach into it; none on Windows and DOS, whose
// file systems ignore letter case themselves. False when the directory
// cannot be read to its end, and then `names` is empty: a read that fails
// is no end of the directory, and the names after it are unknown.
bool spellings(const std::string& dir, const std::string& name, std::vector<std::string>* names);

// True when `path` names the very file open in `stream`: the same file, not
// only the same name, so that another spelling, a link, or on Windows and
// DOS another letter case counts. False when `path` does not exist or cannot
// be examined. DOS has no identity but the name: there it is the fully
// qualified path that each resolves to.
bool is_same_file(std::FILE* stream, const char* path);

// True when `name` (one level of a path, no separator in it) names a device
// rather than a file or directory. The system reads a device name in what
// comes before the first '.', with trailing spaces dropped, in any letter
// case: "nul", "Con.bsp", "aux." and "prn .x" alike. On Windows the devices
// are nul, con, aux, prn, com0-com9, lpt0-lpt9 (also with the superscript
// digits one to three of the ANSI code page), conin$, conout$ and clock$; on
// DOS nul, con, aux, prn, com1-com9, lpt1-lpt9 and clock$. On POSIX these
// are ordinary names.
bool is_device_name(const char* name);

// True when the last level of `path` (last_level()) would reach a file or
// directory under a name other than the one written, so that writing to it
// could replace another file. On DOS that is a name that DOS changes on its
// way to the disk, whether or not such a file exists: a base name of more
// than 8 characters or none, an extension of more than 3 or a dot with none
// after it, a second dot, or a character that DOS does not keep in a name
// (only letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~ count). On
// Windows it is a level that names an existing file or directory whose own
// long name differs from it ignoring letter case: a short 8.3 name such as
// LONG~TCD.BSP for longfilename.bsp, or a name with the trailing dots or
// blanks that Windows drops. On POSIX every name is its own. "." and ".."
// are never aliases.
bool is_alias(const char* path);

// True when `stream` is open on a character device rather than a file. On
// DOS any name can open one that a driver installed (EMMXXXX0 with EMS,
// a CD-ROM's MSCD001), beyond the fixed names of is_device_name(), so a
// file just opened for writing is asked. False on POSIX and Windows, where
// the programs reach a device only by the names is_device_name() knows or
// by a link that the user made on purpose.
bool is_device(std::FILE* stream);

// ASCII letters in lower case, every other character as it is: names
// compared as MS-DOS compares them, and device names on Windows, whose
// names are read in UTF-16 there.
template <typename Char>
inline Char fold_case(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

inline bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  return true;
}

// A byte of a name from a file, as shown where it must neither act on a
// terminal nor break a line: printable ASCII (0x20 to 0x7E) as it is,
// anything else as '?'.
inline char printable(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x20 && value <= 0x7E ? byte : '?';
}

}  // namespace platform
