// The device-name rule of pakpeel and lumpgrab, from the one table that the
// DOSBox tests also run: on Windows the names that it reserves are refused
// by both programs, on POSIX every name is a file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "device_names.h"
#include "e2e.h"

namespace fx {
void PrintTo(const DeviceName& name, std::ostream* out) { *out << '"' << name.name << '"'; }
}  // namespace fx

namespace {

fx::Platform platform() { return fx::windows() ? fx::Platform::WINDOWS : fx::Platform::POSIX; }

void expect_run(const fx::DeviceNameRun& run) {
  SCOPED_TRACE(run.what);
  fx::TempDir dir;
  for (const auto& [path, contents] : run.files) fx::write_file(dir / path, contents);
  std::vector<std::string> argv{fx::tool(run.program)};
  argv.insert(argv.end(), run.args.begin(), run.args.end());
  const fx::RunResult r = fx::run(dir.path(), argv);
  EXPECT_EQ(r.status, run.status);
  EXPECT_EQ(r.out, run.out);
  EXPECT_EQ(r.err, run.err);
  EXPECT_EQ(fx::compare(run.left, fx::snapshot(dir.path())), "");
}

class DeviceNames : public testing::TestWithParam<fx::DeviceName> {};

TEST_P(DeviceNames, AreRefusedOrExtractedAlikeByPakpeelAndLumpgrab) {
  for (const fx::DeviceNameRun& run : fx::device_name_runs(GetParam(), platform())) expect_run(run);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceNames, testing::ValuesIn(fx::device_names()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DeviceArchive, IsNoPack) {
  for (const fx::DeviceNameRun& run : fx::device_archive_runs(platform())) expect_run(run);
}

}  // namespace
