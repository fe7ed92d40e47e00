// One table of the names that Windows and DOS reserve for devices, and of
// names that only look like them, with what pakpeel and lumpgrab must do
// with each on each platform: the Windows tests (device_names_test.cc) and
// the DOSBox tests (dos_device_names_test.cc) run the same runs, so that the
// two programs cannot come to disagree about a name.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fx {

enum class Platform { POSIX, WINDOWS, DOS };

struct DeviceName {
  const char* label;  // names the case in test names
  const char* name;
  bool windows_device;
  bool dos_device;
};

const std::vector<DeviceName>& device_names();

// Whether a DOS command line can carry `name` as it is: no space (DOS
// splits arguments at every one) and a base of at most eight characters
// with an extension of at most three (DOS cuts longer names).
bool fits_dos(const std::string& name);

// One run of a program in a fresh directory, and all that it must give.
struct DeviceNameRun {
  std::string what;
  std::map<std::string, std::string> files;  // written into the directory first
  std::string program;                       // "pakpeel" or "lumpgrab"
  std::vector<std::string> args;
  int status = 0;
  std::string out{};
  std::string err{};
  std::map<std::string, std::string> left{};  // every entry afterwards ("<dir>" for one)
};

// The runs of one name: pakpeel extracts it as a base name, lumpgrab as the
// last level of a path and as a directory. On `platform` a device name is
// refused by both, before anything is written; any other name is a file.
std::vector<DeviceNameRun> device_name_runs(const DeviceName& name, Platform platform);

// A device as the archive itself (on POSIX /dev/null, elsewhere NUL): no
// regular file, so neither program can read a directory from it.
std::vector<DeviceNameRun> device_archive_runs(Platform platform);

}  // namespace fx
