/*
 * Works out what pakpeel and lumpgrab must print, return and leave on disk when a member, a
 * directory or the archive itself bears a device's name. A table marks which names are devices on
 * Windows and on DOS; device_name_runs turns one row and a platform into expected runs, and
 * device_archive_runs does the same for a device given as the archive. Nothing is executed here:
 * the functions only return descriptions.
 */
#include "device_names.h"

#include "fixture_pack.h"

namespace fx {

const std::vector<DeviceName>& device_names() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The two flags are Windows first, then DOS.
  static const std::vector<DeviceName> names = {
      // Devices: the stem before the first '.', trailing spaces dropped, in
      // any letter case.
      {"Nul", "nul", true, true},
      {"NulUpperCase", "NUL", true, true},
      {"Extension", "nul.txt", true, true},
      {"MixedCaseExtension", "Con.bsp", true, true},
      {"Aux", "aux", true, true},
      {"TrailingDot", "aux.", true, true},
      {"Prn", "prn", true, true},
      {"TrailingSpaces", "PRN  ", true, true},
      {"SpaceBeforeExtension", "lpt9 .txt", true, true},
      {"Com1", "com1", true, true},
      {"Com9", "COM9.dat", true, true},
      {"Lpt1", "Lpt1", true, true},
      {"Clock", "clock$", true, true},
      {"ClockWithExtension", "Clock$.bsp", true, true},
      // Devices on Windows only: port 0 and the console's two halves.
      {"Com0", "com0", true, false},
      {"Lpt0", "LPT0.dat", true, false},
      {"ConsoleOutput", "conout$", true, false},
      {"ConsoleInput", "CONIN$", true, false},
      {"ConsoleInputWithExtension", "conin$.txt", true, false},
      // Look-alikes: files everywhere.
      {"LongerStem", "nulx", false, false},
      {"ShorterStem", "nu.l", false, false},
      {"DeviceAsPrefix", "console.bsp", false, false},
      {"PortTen", "com10", false, false},
      {"PortZeroZero", "lpt00", false, false},
      {"NoPortNumber", "lpt", false, false},
      {"Underscore", "prn_.txt", false, false},
      {"LongName", "auxiliary", false, false},
      {"ConsoleWithoutDollar", "conout", false, false},
      {"ClockWithoutDollar", "clock.bsp", false, false},
      {"ConsoleInputLonger", "conin$x", false, false},
  };
  return names;
}

bool fits_dos(const std::string& name) {
  // A space anywhere disqualifies the name. Otherwise it needs at most 8 characters before a
  // single optional dot and 3 after: "auxiliary" fails with 9, while "aux." passes with an empty
  // extension.
  if (name.find(' ') != std::string::npos) return false;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return name.size() <= 8;
  return dot <= 8 && name.find('.', dot + 1) == std::string::npos && name.size() - dot - 1 <= 3;
}

std::vector<DeviceNameRun> device_name_runs(const DeviceName& name, Platform platform) {
  // On POSIX no name counts as a device, so each row there expects plain extraction.
  const bool device = platform == Platform::WINDOWS ? name.windows_device
                      : platform == Platform::DOS   ? name.dos_device
                                                    : false;
  const std::string n = name.name;
  std::vector<DeviceNameRun> runs;

  // The request and the output file use the bare name, without "dir/", so the device name itself
  // is what pakpeel would open.
  const std::string member = "dir/" + n;
  const std::map<std::string, std::string> archive{
      {"PAK0.PAK", make_pack({{member, "bytes of " + member}})}};
  DeviceNameRun pakpeel{n + " for pakpeel", archive, "pakpeel", {"-x" + n, "PAK0.PAK"}};
  pakpeel.out = "PAKPEEL 1.01.\n";
  // The archive must survive both outcomes; success adds one file to it.
  pakpeel.left = archive;
  if (device) {
    pakpeel.status = 1;
    pakpeel.err = "Cannot open packfile '" + n + "'!\n";
  } else {
    pakpeel.out += "File '" + member + "' extracted to '" + n + "'\n";
    pakpeel.left[n] = "bytes of " + member;
  }
  runs.push_back(pakpeel);

  // The name is tried as the last component and as a directory, since lumpgrab must refuse a
  // device in either place.
  const std::string as_file = "maps/" + n;
  const std::string as_directory = n + "/e1m1.bsp";
  const std::map<std::string, std::string> pack{
      {"PAK0.PAK", make_pack({{as_file, "bytes of " + as_file},
                              {as_directory, "bytes of " + as_directory}})}};
  for (const std::string& path : {as_file, as_directory}) {
    DeviceNameRun lumpgrab{n + " for lumpgrab in " + path, pack, "lumpgrab",
                           {"PAK0.PAK", "-e", path}};
    lumpgrab.left = pack;
    if (device) {
      lumpgrab.status = 1;
      lumpgrab.err = "lumpgrab: refused '" + path + "': '" + n + "' names a device\n";
    } else {
      const std::string bytes = "bytes of " + path;
      lumpgrab.out = "Extracted '" + path + "' (" + std::to_string(bytes.size()) + " bytes)\n";
      // lumpgrab keeps the member's path, so its directory is expected too: "maps/nulx" leaves
      // "maps" and an 18-byte file.
      lumpgrab.left[path.substr(0, path.find('/'))] = "<dir>";
      lumpgrab.left[path] = bytes;
    }
    runs.push_back(lumpgrab);
  }
  return runs;
}

std::vector<DeviceNameRun> device_archive_runs(Platform platform) {
  // Windows and DOS share "NUL". No files are set up, as the device stands in for the archive.
  const std::string device = platform == Platform::POSIX ? "/dev/null" : "NUL";
  DeviceNameRun pakpeel{"pakpeel lists " + device, {}, "pakpeel", {"-l", device}};
  pakpeel.status = 1;
  pakpeel.out = "PAKPEEL 1.01.\n";
  pakpeel.err = "'" + device + "' is not a Quake packfile!\n";
  DeviceNameRun lumpgrab{"lumpgrab unpacks from " + device, {}, "lumpgrab",
                         {device, "-e", "maps/e1m1.bsp"}};
  lumpgrab.status = 1;
  lumpgrab.err = "lumpgrab: cannot read '" + device + "'\n";
  return {pakpeel, lumpgrab};
}

}  // namespace fx
