#include <windows.h>

#include <direct.h>
#include <io.h>

#include <string>

#include "host.h"

namespace host {

// Windows file names ignore letter case: the exact open has found any match.
bool other_case(const std::string&, std::string* found) {
  found->clear();
  return true;
}

std::string temporary_path(const std::string& path) { return path + ".lumpgrab-part"; }

namespace {

// The names that Windows reserves for devices, in lower case; '#' stands
// for a port's number: a digit, or a superscript one, two or three.
const wchar_t* const DEVICE_NAMES[] = {L"nul",  L"con",    L"aux",     L"prn",   L"com#",
                                       L"lpt#", L"conin$", L"conout$", L"clock$"};

bool is_port_number(wchar_t c) {
  return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

// True when `stem` is the device name `device` in any letter case.
bool names_device(const std::wstring& stem, const wchar_t* device) {
  std::size_t i = 0;
  for (; i < stem.size() && device[i] != L'\0'; ++i) {
    const wchar_t c = stem[i] >= L'A' && stem[i] <= L'Z'
                          ? static_cast<wchar_t>(stem[i] - L'A' + L'a')
                          : stem[i];
    if (device[i] == L'#' ? !is_port_number(c) : c != device[i]) return false;
  }
  return i == stem.size() && device[i] == L'\0';
}

// The volume and file index that identify an open file.
bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

}  // namespace

bool is_device_name(const std::string& level) {
  // Windows reads a device name in what comes before the first '.', with
  // trailing spaces dropped: "nul", "Con.bsp", "aux." and "prn .x" alike.
  std::string stem = level.substr(0, level.find('.'));
  stem.erase(stem.find_last_not_of(' ') + 1);
  if (stem.empty()) return false;
  // Read as the file functions read it, in the ANSI code page, where the
  // superscript digits of "COM\u00B9" have their place.
  const int size = static_cast<int>(stem.size());
  std::wstring wide(stem.size(), L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, stem.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(length));
  for (const wchar_t* device : DEVICE_NAMES)
    if (names_device(wide, device)) return true;
  return false;
}

// The file system finds a directory by any letter case of its name.
bool existing_directory(const std::string&, const std::string&, std::string* found) {
  found->clear();
  return true;
}

bool is_same_file(std::FILE* stream, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION open_file;
  if (!identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &open_file))
    return false;

  // Opened for its attributes only, sharing everything, so that nothing is
  // locked or changed; a directory needs the backup-semantics flag to open.
  const HANDLE named = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION named_file;
  const bool identified = identify(named, &named_file);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return identified && open_file.dwVolumeSerialNumber == named_file.dwVolumeSerialNumber &&
         open_file.nFileIndexHigh == named_file.nFileIndexHigh &&
         open_file.nFileIndexLow == named_file.nFileIndexLow;
}

std::int64_t file_size(std::FILE* stream) {
  return static_cast<std::int64_t>(_filelengthi64(_fileno(stream)));
}

bool make_directory(const std::string& path, bool* created) {
  *created = false;
  if (_mkdir(path.c_str()) == 0) {
    *created = true;
    return true;
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool remove_directory(const std::string& path) { return _rmdir(path.c_str()) == 0; }

// rename() will not replace an existing file on Windows.
bool replace_file(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void guard_standard_descriptors() {}

}  // namespace host
