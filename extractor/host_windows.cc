#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <io.h>

#include <cstdio>

#include "host.h"

namespace host {

namespace {

// The volume and file index that identify an open file.
bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

}  // namespace

const char* local_file_name(const char* base_name) {
  const char* name = base_name;
  for (const char* at = base_name; *at != '\0'; ++at)
    if (*at == '\\' || *at == ':') name = at + 1;
  return name;
}

bool is_same_file(std::FILE* stream, const char* path) {
  BY_HANDLE_FILE_INFORMATION open_file;
  if (!identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &open_file))
    return false;

  // Opened for its attributes only, sharing everything, so that nothing is
  // locked or changed; directories need the backup-semantics flag to open.
  const HANDLE named = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION named_file;
  const bool identified = identify(named, &named_file);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return identified && open_file.dwVolumeSerialNumber == named_file.dwVolumeSerialNumber &&
         open_file.nFileIndexHigh == named_file.nFileIndexHigh &&
         open_file.nFileIndexLow == named_file.nFileIndexLow;
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::int64_t file_size(std::FILE* stream) {
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileSizeEx(file, &size) == 0) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

void guard_standard_descriptors() {}

}  // namespace host
