// The device-name rule of PAKPEEL.EXE and LUMPGRAB.EXE in DOSBox, from the
// one table that the Windows tests also run (tests/support/device_names.h).
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "device_names.h"
#include "dosbox.h"

namespace {

// DOS shows every name in upper case.
std::map<std::string, std::string> in_upper_case(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> upper;
  for (const auto& [path, contents] : files) {
    std::string name = path;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper[name] = contents;
  }
  return upper;
}

// Every run of the table in one DOSBox start. A name that a DOS command
// line cannot carry (see fx::fits_dos) runs only on the other platforms.
TEST(DosDeviceNames, AreRefusedOrExtractedAlikeByPakpeelAndLumpgrab) {
  std::vector<fx::DeviceNameRun> runs = fx::device_archive_runs(fx::Platform::DOS);
  for (const fx::DeviceName& name : fx::device_names()) {
    if (!fx::fits_dos(name.name)) continue;
    for (const fx::DeviceNameRun& run : fx::device_name_runs(name, fx::Platform::DOS))
      runs.push_back(run);
  }
  std::vector<fx::DosCase> cases;
  for (const fx::DeviceNameRun& run : runs)
    cases.push_back({run.what, run.files, run.program, run.args});
  const std::vector<fx::DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].what);
    EXPECT_EQ(dos[i].status, runs[i].status);
    EXPECT_EQ(dos[i].out, runs[i].out);
    EXPECT_EQ(dos[i].err, runs[i].err);
    EXPECT_EQ(fx::compare(in_upper_case(runs[i].left), dos[i].files), "");
    EXPECT_EQ(dos[i].bare_line_ends, 0);
  }
}

}  // namespace
