#include "freedos.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace fx {

namespace {

// A boot takes a second or two, a case a fraction of one under TCG; a hang
// fails the test in this time, and qemu is killed.
constexpr int BOOT_TIME_LIMIT_SECONDS = 180;
// How long the monitor may take to answer.
constexpr int MONITOR_WAIT_MS = 2000;

// Drive C:: a hard disk of 256 cylinders of 16 heads and 63 sectors (126
// MiB, room for the large cases of a boot), one FAT16 partition from the second track to the last cylinder's
// end, so that the kernel finds it as DOS would have made it.
constexpr unsigned HEADS = 16;
constexpr unsigned SECTORS = 63;
constexpr unsigned CYLINDERS = 256;
constexpr unsigned SECTOR_SIZE = 512;
constexpr unsigned DISK_SECTORS = CYLINDERS * HEADS * SECTORS;
constexpr unsigned PARTITION_START = SECTORS;

// What FreeDOS's floppy holds: the shell, and the path of its tools.
constexpr char FREEDOS_COMSPEC[] = "A:\\COMMAND.COM";
constexpr char FREEDOS_PATH[] = "A:\\FDOS;A:\\";

// The statuses that the shell's IF ERRORLEVEL tells apart for a case, each
// the least of those it holds; a status between them comes out as -1.
const char* const STATUSES[] = {"0", "1", "2", "3",  "4",     "5",  "6",
                                "7", "8", "9", "10", "11:-1", "255"};

// What ends the preparation of a boot at once: a host tool that failed,
// with what it said.
struct HostFailure {
  std::string message;
};

// Runs a tool of the host (mkfs.fat, mcopy); one that fails ends the boot
// before it starts.
void host_tool(const std::vector<std::string>& argv) {
  const RunResult result = run(".", argv, {{"MTOOLS_SKIP_CHECK", "1"}});
  if (result.status == 127)
    throw HostFailure{argv[0] + " could not be run: it is not installed\n" + result.err};
  if (result.status != 0)
    throw HostFailure{argv[0] + " failed with status " + std::to_string(result.status) + "\n" +
                      result.out + result.err};
}

// The program that runs the guest.
constexpr char QEMU[] = "qemu-system-i386";

// True when `name` is an executable file in a directory of PATH.
bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The cylinder, head and sector bytes of a partition entry for `lba`.
std::string chs(unsigned lba) {
  const unsigned cylinder = lba / (HEADS * SECTORS);
  const unsigned head = lba / SECTORS % HEADS;
  const unsigned sector = lba % SECTORS + 1;
  return {static_cast<char>(head), static_cast<char>(sector | (cylinder >> 2 & 0xC0)),
          static_cast<char>(cylinder & 0xFF)};
}

std::string le32(unsigned value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// "IMAGE@@OFFSET", mtools' name of the partition on drive C:'s image.
std::string partition_of(const std::string& image) {
  return image + "@@" + std::to_string(PARTITION_START * SECTOR_SIZE);
}

// Copies every entry of the host directory `from` into the root of the FAT
// volume `volume` (mtools' -i argument).
void copy_into(const std::string& from, const std::string& volume) {
  std::vector<std::string> argv{"mcopy", "-s", "-D", "o", "-i", volume};
  for (const auto& [path, contents] : snapshot(from))
    if (path.find('/') == std::string::npos) argv.push_back(from + "/" + path);
  argv.push_back("::/");
  host_tool(argv);
}

// Drive C:'s image, its partition formatted FAT16 (one reserved sector, as
// the kernel needs) and holding the files of `from`.
void make_hard_disk(const std::string& image, const std::string& from) {
  const unsigned size = DISK_SECTORS - PARTITION_START;
  std::string mbr(SECTOR_SIZE, '\0');
  const std::string entry = std::string(1, '\x80') + chs(PARTITION_START) + '\x04' +
                            chs(DISK_SECTORS - 1) + le32(PARTITION_START) + le32(size);
  mbr.replace(446, entry.size(), entry);
  mbr[510] = '\x55';
  mbr[511] = '\xAA';
  write_file(image, mbr);
  if (truncate(image.c_str(), off_t{DISK_SECTORS} * SECTOR_SIZE) != 0)
    throw HostFailure{"cannot size " + image + ": " + std::strerror(errno)};
  host_tool({"mkfs.fat", "-F", "16", "-R", "1", "--offset", std::to_string(PARTITION_START), "-h",
             std::to_string(PARTITION_START), "-g", "16/63", image, std::to_string(size / 2)});
  copy_into(from, partition_of(image));
}

// A 1.44 MB floppy image holding the files of `from`.
void make_floppy(const std::string& image, const std::string& from) {
  host_tool({"mkfs.fat", "-C", image, "1440"});
  copy_into(from, image);
}

// Every entry of the FAT volume into the host directory `to`.
void copy_out(const std::string& volume, const std::string& to) {
  mkdir(to.c_str(), 0755);
  host_tool({"mcopy", "-s", "-n", "-m", "-i", volume, "::/*", to});
}

// A few bytes of machine code that power qemu off where ENDBOOT.EXE
// cannot run: mov al,0; out 0F4h,al; int 20h.
const char POWER_OFF[] = "\xB0\x00\xE6\xF4\xCD\x20";

// The line of TESTS.BAT that runs a case, with its paths on drive C:,
// through RUN.EXE or, for `direct`, on its own. The redirection comes
// first: FreeCOM takes a `>` within a quote left open as part of the
// argument.
std::string run_line(std::size_t index, const FreedosCase& fc, bool direct) {
  const DosRun& c = fc.dos;
  const std::string dir = case_dir(index);
  const std::string program = program_path(c, "C:");
  std::string line = fc.key_on_output.empty() ? ">C:\\OUT\\" + dir + ".OUT " : ">AUX ";
  if (direct) {
    line += program;
    for (const std::string& arg : c.args) line += " " + arg;
    return line + "\r\n";
  }
  line += "C:\\RUN.EXE /K ";
  if (c.closed_handle >= 0) line += "/" + std::to_string(c.closed_handle) + " ";
  if (c.environment_padding > 0)
    line += "/P:" + std::to_string(c.environment_padding) + ":" + c.padding_name +
            (c.padding_end.empty() ? "" : ":" + c.padding_end) + " ";
  if (fc.free_kb > 0) line += "/M:" + std::to_string(fc.free_kb) + " ";
  line += "C:\\OUT\\" + dir + " " + program;
  if (c.typed_args)
    line += " " + *c.typed_args;
  else
    for (const std::string& arg : c.args) line += " " + arg;
  return line + "\r\n";
}

// Under `direct` each case's standard error goes to the serial port, after
// a line "ERR Cnnnn" and before a line "END Cnnnn".
std::string batch_for(const std::vector<FreedosCase>& cases, bool direct) {
  // BREAK OFF: DOS looks for Ctrl-C only at console input and output, as
  // it does by default.
  std::string batch = "@ECHO OFF\r\nBREAK OFF\r\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FreedosCase& fc = cases[i];
    const std::string dir = case_dir(i);
    batch += fc.write_protected ? "B:\r\n" : "C:\r\n";
    batch += "CD \\" + dir + "\r\n";
    if (!fc.dos.directory.empty()) {
      std::string below = fc.dos.directory;
      std::replace(below.begin(), below.end(), '/', '\\');
      batch += "CD " + below + "\r\n";
    }
    if (fc.dos.comspec) batch += "SET COMSPEC=" + *fc.dos.comspec + "\r\n";
    if (fc.key != Key::NONE) batch += ">AUX ECHO GO " + dir + "\r\n";
    if (direct) batch += "CTTY AUX\r\nECHO ERR " + dir + "\r\n";
    batch += run_line(i, fc, direct);
    // FreeCOM opens a line's redirection before it tests the line's IF, so
    // the ladder sets a variable and one ECHO writes it.
    for (const char* statuses : STATUSES) {
      const std::string level = statuses;
      const std::size_t colon = level.find(':');
      batch += "IF ERRORLEVEL " + level.substr(0, colon) +
               " SET ST=" + level.substr(colon == std::string::npos ? 0 : colon + 1) + "\r\n";
    }
    batch += "ECHO %ST% >C:\\OUT\\" + dir + ".ST\r\nSET ST=\r\n";
    if (direct) batch += "ECHO END " + dir + "\r\nCTTY CON\r\n";
    if (fc.dos.comspec) batch += std::string("SET COMSPEC=") + FREEDOS_COMSPEC + "\r\n";
    if (fc.key != Key::NONE) batch += ">AUX ECHO END " + dir + "\r\n";
  }
  return batch + "C:\r\nCD \\\r\n" +
         (direct ? "C:\\OFF.COM\r\n" : "C:\\ENDBOOT.EXE C:\\OUT\\SCREEN.TXT\r\n");
}

// Sends one command to qemu's monitor at the socket `path` and returns what
// the monitor answered, up to its next prompt; empty when it cannot be
// reached.
std::string monitor(const std::string& path, const std::string& command) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return "";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  std::string said;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // The monitor greets with a prompt, then prompts again after the answer.
    const std::string prompt = "(qemu) ";
    bool sent = false;
    pollfd ready{fd, POLLIN, 0};
    char buffer[512];
    while (poll(&ready, 1, MONITOR_WAIT_MS) == 1) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      said.append(buffer, static_cast<std::size_t>(got));
      if (said.find(prompt) == std::string::npos) continue;
      if (sent && said.rfind(prompt) > said.find(prompt)) break;
      if (!sent) {
        const std::string line = command + "\n";
        if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
        sent = true;
      }
    }
  }
  close(fd);
  return said;
}

// `count` (at most 8) bytes of the guest's memory at `address`, from the
// monitor's line "ADDRESS: 0xNN 0xNN ..."; fewer when it cannot be read.
std::string guest_bytes(const std::string& path, unsigned address, unsigned count) {
  char command[48];
  std::snprintf(command, sizeof command, "xp /%ubx 0x%x", count, address);
  char label[32];
  std::snprintf(label, sizeof label, "%016x: ", address);
  const std::string said = monitor(path, command);
  std::size_t at = said.find(label);
  std::string bytes;
  if (at == std::string::npos) return bytes;
  const char* next = said.c_str() + at + std::strlen(label);
  while (bytes.size() < count) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(next, &end, 16);
    if (end == next) break;
    bytes += static_cast<char>(value);
    next = end;
  }
  return bytes;
}

// The name of the program whose Ctrl-C handler (INT 23h) DOS holds now:
// the programs' code stands on their PSP, so the vector's segment is the
// PSP's, and the memory block before it is named after the program.
std::string ctrl_c_owner(const std::string& path) {
  const std::string vector = guest_bytes(path, 0x23 * 4, 4);
  if (vector.size() != 4) return "";
  const unsigned segment = static_cast<unsigned char>(vector[2]) |
                           static_cast<unsigned>(static_cast<unsigned char>(vector[3])) << 8;
  if (segment == 0) return "";
  std::string name = guest_bytes(path, (segment - 1) * 16 + 8, 8);
  return name.substr(0, name.find('\0'));
}

// The text screen (80 by 25 at B800:0000), read through the monitor into
// the file `scratch`: a line per row, trailing blanks cut; empty when it
// cannot be read.
std::string guest_screen(const std::string& monitor_path, const std::string& scratch) {
  std::remove(scratch.c_str());
  monitor(monitor_path, "pmemsave 0xb8000 4000 \"" + scratch + "\"");
  if (!path_exists(scratch)) return "";
  const std::string cells = read_file(scratch);
  std::string screen;
  for (std::size_t row = 0; row < 25 && (row + 1) * 160 <= cells.size(); ++row) {
    std::string line;
    for (std::size_t column = 0; column < 80; ++column) line += cells[row * 160 + column * 2];
    line.erase(line.find_last_not_of(' ') + 1);
    screen += line + "\n";
  }
  return screen;
}

// What a shell asks when it found a Ctrl-C between a batch's lines.
constexpr char BATCH_PROMPT[] = "Terminate batch";

// The last lines that the serial port got, for a boot that failed.
std::string serial_tail(const std::string& serial) {
  const std::string said = path_exists(serial) ? read_file(serial) : "";
  return said.substr(said.size() > 2000 ? said.size() - 2000 : 0);
}

struct Boot {
  bool ended = false;  // qemu powered off within the time limit
  bool failed = false;  // ended at once on a failure that the test reported
  std::string log;     // what qemu itself said
  std::string screen;  // the screen when qemu was ended at the time limit
};

// Ends qemu at once.
void end_qemu(pid_t pid) {
  int status = 0;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// Boots qemu with `argv` and types each case's key on its event, once the
// serial port has said that the case starts. A case whose end the serial
// port shows before its key went, and a shell's prompt on the screen once a
// key went, fail the test and end qemu at once; so does the time limit.
Boot boot(const std::vector<std::string>& argv, const std::string& work,
          const std::vector<FreedosCase>& cases) {
  const std::string serial = work + "/serial.log", monitor_path = work + "/monitor",
                    log = work + "/qemu.log";
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (out) dup2(fileno(out), 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "%s could not be run: %s\n", args[0], std::strerror(errno));
    _exit(127);
  }
  Boot result;
  const auto start = std::chrono::steady_clock::now();
  auto screen_read = start;
  std::vector<std::size_t> keyed;
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (cases[i].key != Key::NONE) keyed.push_back(i);
  std::size_t next_key = 0;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // isa-debug-exit ends qemu with (value << 1) | 1, ENDBOOT's value 0.
      result.ended = WIFEXITED(status) && WEXITSTATUS(status) == 1;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - start > std::chrono::seconds(BOOT_TIME_LIMIT_SECONDS)) {
      result.screen = guest_screen(monitor_path, work + "/screen.bin");
      end_qemu(pid);
      break;
    }
    if (next_key < keyed.size()) {
      const FreedosCase& c = cases[keyed[next_key]];
      const std::string dir = case_dir(keyed[next_key]);
      const std::string said = path_exists(serial) ? read_file(serial) : "";
      const std::size_t go = said.find("GO " + dir + "\r\n");
      if (go != std::string::npos && said.find("END " + dir + "\r\n", go) != std::string::npos) {
        ADD_FAILURE() << c.dos.what << ": the run ended before its key was typed";
        result.failed = true;
        end_qemu(pid);
        break;
      }
      const bool due =
          go != std::string::npos &&
          (c.key_on_output.empty()
               ? ctrl_c_owner(monitor_path) == upper(c.key_in.empty() ? c.dos.program : c.key_in)
               : said.find(c.key_on_output, go) != std::string::npos);
      if (due) {
        const bool sent =
            monitor(monitor_path, c.key == Key::CTRL_C ? "sendkey ctrl-c" : "sendkey ctrl-pause") !=
            "";
        EXPECT_TRUE(sent) << c.dos.what << ": qemu's monitor did not take the key";
        ++next_key;
      }
    }
    if (next_key > 0 && now - screen_read > std::chrono::milliseconds(250)) {
      screen_read = now;
      const std::string screen = guest_screen(monitor_path, work + "/screen.bin");
      if (screen.find(BATCH_PROMPT) != std::string::npos) {
        ADD_FAILURE() << "a key left the shell's prompt on the screen:\n" << screen;
        result.failed = true;
        end_qemu(pid);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (path_exists(log)) result.log = read_file(log);
  return result;
}

// The status that the batch's ECHO wrote ("9 \r\n"); -1 for any other text.
int status_in(const std::string& text) {
  int status = -1;
  char after = 0;
  return std::sscanf(text.c_str(), "%d%c", &status, &after) >= 1 ? status : -1;
}

// The text that the serial port got between "WORD Cnnnn" (ERR, or GO for
// a case whose output goes there) and "END Cnnnn".
std::string serial_text(const std::string& serial, const std::string& word,
                        const std::string& dir) {
  const std::string from = word + " " + dir + "\r\n";
  const std::size_t start = serial.find(from);
  const std::size_t end = serial.find("END " + dir + "\r\n");
  if (start == std::string::npos || end == std::string::npos || end < start) return "";
  return serial.substr(start + from.size(), end - start - from.size());
}

}  // namespace

std::string freedos_missing() {
  if (!path_exists(FREEDOS_IMAGE)) return std::string("no FreeDOS boot floppy at ") + FREEDOS_IMAGE;
  if (!on_path(QEMU)) return std::string("no ") + QEMU + " on the PATH";
  return "";
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

namespace {

std::vector<FreedosResult> boot_and_run(const std::vector<FreedosCase>& cases,
                                        const BootOptions& options) {
  const std::string& dos_version = options.dos_version;
  const Memory memory = options.memory;
  TempDir work;
  const std::string c_files = work / "c";
  const std::string b_files = work / "b";
  put_programs(c_files);
  write_file(c_files + "/ENDBOOT.EXE", read_file(DOS_ENDBOOT_PATH));
  mkdir((c_files + "/OUT").c_str(), 0755);
  bool any_protected = false;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FreedosCase& fc = cases[i];
    const std::string dir = (fc.write_protected ? b_files : c_files) + "/" + case_dir(i);
    mkdir((fc.write_protected ? b_files : c_files).c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    for (const auto& [path, contents] : fc.dos.files) write_file(dir + "/" + path, contents);
    if (fc.dos.unpacker_here) write_file(dir + "/LUMPGRAB.EXE", read_file(dos_program("lumpgrab")));
    any_protected = any_protected || fc.write_protected;
  }
  const bool direct = !dos_version.empty();
  write_file(c_files + "/TESTS.BAT", batch_for(cases, direct));
  if (direct) write_file(c_files + "/OFF.COM", std::string(POWER_OFF, sizeof POWER_OFF - 1));

  // The boot floppy is a scratch copy whose AUTOEXEC.BAT runs the batch.
  const std::string floppy = work / "freedos.img";
  write_file(floppy, read_file(FREEDOS_IMAGE));
  write_file(work / "AUTOEXEC.BAT", std::string("@ECHO OFF\r\nSET PATH=") + FREEDOS_PATH +
                                        "\r\nC:\r\nCD \\\r\nCALL TESTS.BAT\r\n");
  host_tool({"mcopy", "-o", "-i", floppy, work / "AUTOEXEC.BAT", "::/AUTOEXEC.BAT"});
  if (direct || memory == Memory::LOW) {
    host_tool({"mcopy", "-n", "-i", floppy, "::/CONFIG.SYS", work / "CONFIG.SYS"});
    std::string config = direct ? "VERSION=" + dos_version + "\r\n" : "";
    const std::string floppy_config = read_file(work / "CONFIG.SYS");
    for (std::size_t start = 0, end = 0; start < floppy_config.size(); start = end) {
      end = floppy_config.find('\n', start);
      end = end == std::string::npos ? floppy_config.size() : end + 1;
      const std::string line = upper(floppy_config.substr(start, end - start));
      if (memory == Memory::HIGH ||
          (line.rfind("DOS=HIGH", 0) != 0 && line.find("HIMEM") == std::string::npos))
        config += floppy_config.substr(start, end - start);
    }
    write_file(work / "CONFIG.SYS", config);
    host_tool({"mcopy", "-o", "-i", floppy, work / "CONFIG.SYS", "::/CONFIG.SYS"});
  }
  const std::string disk = work / "c.img";
  make_hard_disk(disk, c_files);
  const std::string protected_disk = work / "b.img";
  if (any_protected) make_floppy(protected_disk, b_files);

  std::vector<std::string> argv{QEMU,
                                "-accel",
                                "tcg",
                                "-cpu",
                                "486",
                                "-m",
                                "16",
                                "-display",
                                "none",
                                "-no-reboot",
                                "-nodefaults",
                                "-vga",
                                "std",
                                "-device",
                                "isa-debug-exit,iobase=0xf4,iosize=1",
                                "-serial",
                                "file:" + (work / "serial.log"),
                                "-monitor",
                                "unix:" + (work / "monitor") + ",server,nowait",
                                "-drive",
                                "file=" + floppy + ",if=floppy,index=0,format=raw",
                                "-drive",
                                "file=" + disk + ",if=ide,index=0,format=raw",
                                "-boot",
                                "a"};
  if (options.keyboard_throttled) {
    argv.push_back("-global");
    argv.push_back("i8042.kbd-throttle=on");
  }
  if (any_protected) {
    argv.push_back("-drive");
    argv.push_back("file=" + protected_disk + ",if=floppy,index=1,format=raw,readonly=on");
  }
  const Boot booted = boot(argv, work.path(), cases);
  EXPECT_TRUE(booted.ended || booted.failed) << "FreeDOS did not end in time\n"
                            << booted.log << "The screen then:\n"
                            << booted.screen << "The serial port's last words:\n"
                            << serial_tail(work / "serial.log");

  const std::string c_back = work / "c-back";
  copy_out(partition_of(disk), c_back);
  const std::string b_back = work / "b-back";
  if (any_protected) copy_out(protected_disk, b_back);
  const std::string screen_file = c_back + "/OUT/SCREEN.TXT";
  const std::string screen = path_exists(screen_file) ? read_file(screen_file) : "";
  const std::string serial = path_exists(work / "serial.log") ? read_file(work / "serial.log") : "";

  std::vector<FreedosResult> results;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string base = c_back + "/OUT/" + case_dir(i);
    FreedosResult fr;
    DosResult& r = fr.result;
    if (path_exists(base + ".ST")) r.status = status_in(read_file(base + ".ST"));
    read_heap_report(base, &r);
    if (path_exists(base + ".OUT"))
      r.out = from_dos_text(read_file(base + ".OUT"), &r.bare_line_ends);
    if (path_exists(base + ".ERR"))
      r.err = from_dos_text(read_file(base + ".ERR"), &r.bare_line_ends);
    if (direct) r.err = from_dos_text(serial_text(serial, "ERR", case_dir(i)), &r.bare_line_ends);
    if (!cases[i].key_on_output.empty())
      r.out = from_dos_text(serial_text(serial, "GO", case_dir(i)), &r.bare_line_ends);
    r.files = files_left((cases[i].write_protected ? b_back : c_back) + "/" + case_dir(i),
                         cases[i].dos.unpacker_here);
    fr.screen = screen;
    results.push_back(fr);
  }
  return results;
}

}  // namespace

std::vector<FreedosResult> run_in_freedos(const std::vector<FreedosCase>& cases,
                                          const BootOptions& options) {
  try {
    return boot_and_run(cases, options);
  } catch (const HostFailure& failure) {
    ADD_FAILURE() << failure.message;
    return {};
  }
}

DosResult run_on_linux(const FreedosCase& c) { return run_on_linux(c.dos); }

std::vector<FreedosResult> expect_as_on_linux(const std::vector<FreedosCase>& cases) {
  const std::vector<FreedosResult> dos = run_in_freedos(cases);
  EXPECT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < cases.size() && i < dos.size(); ++i) {
    SCOPED_TRACE(cases[i].dos.what);
    expect_same(run_on_linux(cases[i]), dos[i].result);
  }
  return dos;
}

}  // namespace fx
