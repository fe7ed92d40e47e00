// What the DOS runtime does for all three programs, in DOSBox against the
// Linux programs: standard handles that the parent left closed, a large
// environment, Ctrl-C and critical errors.
#include <gtest/gtest.h>
#include <x86emu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox.h"
#include "fixture_bsp.h"
#include "fixture_pack.h"
#include "quoted_arguments.h"

namespace {

using fx::DosCase;
using fx::DosResult;
using Files = std::map<std::string, std::string>;

std::string map_of(int number) {
  fx::MapSpec layout;
  for (int i = 0; i < 2 + number; ++i)
    layout.slots.push_back(fx::texture("tex" + std::to_string(number) + "_" + std::to_string(i),
                                       16 << (i % 4), 16 << ((i + number) % 3)));
  return fx::make_map(layout).bytes;
}

std::string map_name(int number) { return "maps/e1m" + std::to_string(number) + ".bsp"; }

// A game directory whose maps numbered up to `loose` are loose files and
// the others only in PAK0.PAK, with a member beyond the maps.
Files id1(int loose) {
  Files files;
  std::vector<fx::PackMember> members{{"default.cfg", "bind ESCAPE togglemenu\n"}};
  for (int n = 1; n <= 8; ++n) {
    if (n <= loose)
      files["MAPS/E1M" + std::to_string(n) + ".BSP"] = map_of(n);
    else
      members.push_back({map_name(n), map_of(n)});
  }
  files["PAK0.PAK"] = fx::make_pack(members);
  return files;
}

// Each program with each standard handle closed at its start: what it
// writes goes nowhere, and its files are those of Linux, where the handle
// is closed the same way.
TEST(DosRuntime, ClosedStandardHandles) {
  std::vector<DosCase> cases;
  for (int handle = 0; handle <= 2; ++handle) {
    const std::string closed = " with handle " + std::to_string(handle) + " closed";
    DosCase loose{"texglean, every map loose" + closed, id1(8), "texglean", {}};
    DosCase packed{"texglean, maps unpacked" + closed, id1(5), "texglean", {}};
    packed.unpacker_here = true;
    DosCase member{"pakpeel -x" + closed, id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}};
    DosCase map{"lumpgrab -e" + closed, id1(0), "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m2.bsp"}};
    for (DosCase c : {loose, packed, member, map}) {
      c.closed_handle = handle;
      cases.push_back(c);
    }
  }
  fx::expect_as_on_linux(cases);
}

// Arguments typed with double quotes reach the program as the Linux run
// gets them from its shell: a pair of quotes groups an argument, blanks
// included, and is dropped; a quote left open runs to the end of the line;
// a backslash before a quote makes it a plain one, and a pair of
// backslashes there gives one backslash.
TEST(DosRuntime, QuotedArguments) {
  std::vector<DosCase> cases;
  for (const fx::TypedArguments& row : fx::quoted_arguments()) {
    DosCase c{row.what, id1(0), row.program, row.args};
    c.typed_args = row.typed;
    cases.push_back(c);
  }
  fx::expect_as_on_linux(cases);
}

// The output of a Linux run up to and with `last`.
std::string output_through(const DosResult& linux_result, const std::string& last) {
  const std::size_t at = linux_result.out.find(last);
  return at == std::string::npos ? "" : linux_result.out.substr(0, at + last.size());
}

// An environment of 30,000 bytes more, before COMSPEC and PATH: the
// programs read it where DOS keeps it, and find both, and TEXGLEAN.EXE its
// own path after it.
TEST(DosRuntime, LargeEnvironment) {
  DosCase packed{"texglean, maps unpacked", id1(5), "texglean", {}};
  packed.unpacker_here = true;
  DosCase stripped{"texglean without its palette", id1(8), "texglean", {}};
  stripped.texglean_at = fx::TexgleanAt::WITHOUT_PALETTE;
  std::vector<DosCase> cases{
      packed,
      stripped,
      {"pakpeel -x", id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}},
      {"lumpgrab -e", id1(0), "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m2.bsp"}},
  };
  for (DosCase& c : cases) c.environment_padding = 30000;
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    DosResult expected = fx::run_on_linux(cases[i]);
    if (i == 1) {
      const std::string message = "ERROR: No palette at the end of '";
      expected.out = expected.out.substr(0, expected.out.find(message)) + message +
                     "C:\\TGS\\TEXGLEAN.EXE'\n";
    }
    fx::expect_same(expected, dos[i]);
  }
}

// A COMSPEC of 30,000 bytes, which texglean copies to run the unpacker,
// does not fit in its memory: texglean says so in its own way, on standard
// output with status 8, before it runs anything. (The PATH it reads where
// DOS keeps it: see HeapRoomInTheWorstCases.)
TEST(DosRuntime, OutOfMemory) {
  DosCase c{"texglean, a COMSPEC larger than its memory", id1(5), "texglean", {}};
  c.unpacker_here = true;
  c.comspec = "";
  c.environment_padding = 30000;
  c.padding_name = "COMSPEC";
  const std::vector<DosResult> dos = fx::run_in_dosbox({c});
  ASSERT_EQ(dos.size(), 1u);
  DosResult expected = fx::run_on_linux(c);
  expected.out = output_through(expected, "E1M6 ") + "ERROR: Out of memory\n";
  expected.status = 8;
  expected.files = c.files;
  expected.files["MAPS"] = "<dir>";
  fx::expect_same(expected, dos[0]);
}

// `files` in the directory `below` the case's.
Files placed_in(const std::string& below, const Files& files) {
  Files placed;
  for (const auto& [path, contents] : files) placed[below + "/" + path] = contents;
  return placed;
}

// Each program keeps at least 4 KiB of the heap's room untouched, as it
// reports at its end, where it needs the most heap: in a game directory
// eight levels deep (every file's full name is long), texglean with a
// PATH of 1,000 characters and COMSPEC unset (the PATH is walked where DOS
// keeps it) and with a COMSPEC of 64 characters. Each run is as on Linux.
TEST(DosRuntime, HeapRoomInTheWorstCases) {
  const std::string deep = "GAME1/GAME2/GAME3/GAME4/GAME5/GAME6/GAME7/GAME8";
  std::vector<DosCase> cases{
      {"texglean, eight levels deep", placed_in(deep, id1(5)), "texglean", {}},
      {"pakpeel -x, eight levels deep", placed_in(deep, id1(0)), "pakpeel",
       {"-xe1m3.bsp", "PAK0.PAK"}},
      {"lumpgrab -e, eight levels deep", placed_in(deep, id1(0)), "lumpgrab",
       {"PAK0.PAK", "-e", "maps/e1m2.bsp"}},
  };
  for (DosCase& c : cases) c.directory = deep;
  cases[0].texglean_at = fx::TexgleanAt::WITH_UNPACKER;

  DosCase long_path{"texglean, a PATH of 1,000 characters, no COMSPEC", id1(5), "texglean", {}};
  long_path.texglean_at = fx::TexgleanAt::WITH_UNPACKER;
  long_path.comspec = "";
  long_path.environment_padding = 1000;
  long_path.padding_name = "PATH";
  // DOSBox's COMMAND.COM, at the PATH's end.
  long_path.padding_end = ";Z:\\";
  cases.push_back(long_path);

  // A copy of COMMAND.COM that COMSPEC names by a path of 64 characters.
  const std::string shells = "SHELL1/SHELL2/SHELL3/SHELL4/SHELL5/SHELL6/A";
  DosCase long_comspec{"texglean, a COMSPEC of 64 characters", placed_in(shells, id1(5)),
                       "texglean", {}};
  long_comspec.texglean_at = fx::TexgleanAt::WITH_UNPACKER;
  long_comspec.directory = shells;
  long_comspec.interpreter_here = true;
  std::string comspec = "C:\\" + fx::case_dir(cases.size()) + "\\" + shells + "\\COMMAND.COM";
  std::replace(comspec.begin(), comspec.end(), '/', '\\');
  ASSERT_EQ(comspec.size(), 64u) << comspec;
  long_comspec.comspec = comspec;
  cases.push_back(long_comspec);

  const std::vector<DosResult> dos = fx::expect_as_on_linux(cases);
  ASSERT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_GE(dos[i].heap_used, 0) << "no heap report";
    EXPECT_GE(dos[i].heap_untouched, 4 * 1024) << dos[i].heap_used << " bytes of heap used";
  }
}

// Ctrl-C, raised as DOS raises it when a DOS call finds it typed: texglean
// deletes the unpacker's NULL and ends with status 9, lumpgrab deletes its
// .$$$ file and ends with 1, pakpeel ends with 1. An unpacker's run that
// DOS reports as ended by Ctrl-C or by Abort stops texglean the same way.
TEST(DosRuntime, CtrlC) {
  DosCase unpacking{"texglean, Ctrl-C after its first unpacker run", id1(5), "texglean", {}};
  unpacking.unpacker_here = true;
  // When texglean asks for the status of the run for E1M6.
  unpacking.dos_event = "/B:4D:1";
  DosCase aborted = unpacking;
  aborted.what = "texglean, its first unpacker run ended by Ctrl-C";
  aborted.dos_event = "/T:1";
  DosCase failed = unpacking;
  failed.what = "texglean, its first unpacker run ended by Abort";
  failed.dos_event = "/T:2";
  DosCase lumpgrab{"lumpgrab, Ctrl-C at its first write", id1(0), "lumpgrab",
                   {"PAK0.PAK", "-e", "maps/e1m2.bsp"}};
  lumpgrab.dos_event = "/B:40:1";
  DosCase pakpeel{"pakpeel, Ctrl-C at its first write", id1(0), "pakpeel",
                  {"-xe1m3.bsp", "PAK0.PAK"}};
  pakpeel.dos_event = "/B:40:1";
  const std::vector<DosCase> cases{unpacking, aborted, failed, lumpgrab, pakpeel};
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), cases.size());

  const DosResult linux_texglean = fx::run_on_linux(unpacking);
  const std::vector<std::string> outputs{output_through(linux_texglean, "E1M6 "),
                                         output_through(linux_texglean, "E1M6 "),
                                         output_through(linux_texglean, "E1M6 "), "", ""};
  const std::vector<int> statuses{9, 9, 9, 1, 1};
  std::vector<Files> left(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) left[i] = cases[i].files;
  for (std::size_t i = 0; i < 3; ++i) {
    left[i]["MAPS"] = "<dir>";
    left[i]["MAPS/E1M6.BSP"] = linux_texglean.files.at("MAPS/E1M6.BSP");
  }
  // lumpgrab's directory stays: only the temporary file goes. pakpeel's
  // first write is its banner, before the member's file is made.
  left[3]["MAPS"] = "<dir>";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(dos[i].out, outputs[i]);
    EXPECT_EQ(dos[i].err, "");
    EXPECT_EQ(dos[i].status, statuses[i]);
    EXPECT_EQ(fx::compare(left[i], dos[i].files), "");
    EXPECT_EQ(dos[i].critical_answer, -1);
  }
}

// A critical error (a write-protected disk) at a write: each program's
// handler answers Fail, the write fails, and the program reports it as any
// failed write, with its status: texglean's first write is the WAD's,
// pakpeel's its banner and then the member's, lumpgrab's its temporary
// file's, which it deletes.
TEST(DosRuntime, CriticalErrorFails) {
  std::vector<DosCase> cases{
      {"texglean", id1(8), "texglean", {}},
      {"pakpeel -x, its banner", id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}},
      {"pakpeel -x, the member", id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}},
      {"lumpgrab -e", id1(0), "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m2.bsp"}},
  };
  for (DosCase& c : cases) c.dos_event = "/E:40:1";
  cases[2].dos_event = "/E:40:2";
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), cases.size());

  const DosResult linux_texglean = fx::run_on_linux(cases[0]);
  const std::vector<std::string> outputs{
      output_through(linux_texglean, "  tex1_1 (32x64)\n") + "ERROR: Could not write 'QUAKETEX.WAD'\n",
      "", "PAKPEEL 1.01.\n", ""};
  const std::vector<std::string> errors{"", "Cannot write to standard output!\n",
                                        "Cannot write file 'e1m3.bsp'!\n",
                                        "lumpgrab: cannot write 'maps/e1m2.bsp'\n"};
  const std::vector<int> statuses{8, 1, 1, 1};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(dos[i].critical_answer, 3) << "Fail";
    EXPECT_EQ(dos[i].out, outputs[i]);
    EXPECT_EQ(dos[i].err, errors[i]);
    EXPECT_EQ(dos[i].status, statuses[i]);
  }
  // texglean leaves what its failed write leaves elsewhere: the WAD as far
  // as the disk took it (nothing) and ~TEMP.HDR.
  Files texglean_left = cases[0].files;
  texglean_left["MAPS"] = "<dir>";
  texglean_left["QUAKETEX.WAD"] = "";
  texglean_left["~TEMP.HDR"] = dos[0].files.count("~TEMP.HDR") ? dos[0].files.at("~TEMP.HDR") : "";
  EXPECT_EQ(fx::compare(texglean_left, dos[0].files), "");
  EXPECT_EQ(fx::compare(cases[1].files, dos[1].files), "");
  EXPECT_EQ(fx::compare(cases[3].files, dos[3].files), "");
  Files member_left = cases[2].files;
  member_left["E1M3.BSP"] = "";
  EXPECT_EQ(fx::compare(member_left, dos[2].files), "");
}

// Under a DOS before 3.0 each program refuses to run, before anything
// else: on standard error with status 1, or on DOS 1, which has neither
// handles nor statuses, on the screen (standard output) with the status
// that DOS 1 gives, 0. DOS 3.0 is enough.
TEST(DosRuntime, DosBeforeThreeRefused) {
  const std::string message = "This program needs MS-DOS 3.0 or later\n";
  std::vector<DosCase> cases{
      {"texglean", id1(5), "texglean", {}},
      {"pakpeel", id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}},
      {"lumpgrab", id1(0), "lumpgrab", {"PAK0.PAK", "-e", "maps/e1m2.bsp"}},
      {"pakpeel on DOS 1", id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}},
  };
  cases[0].unpacker_here = true;
  for (DosCase& c : cases) c.dos_version = "2.11";
  cases[3].dos_version = "1.0";
  DosCase three{"pakpeel on DOS 3.0", id1(0), "pakpeel", {"-xe1m3.bsp", "PAK0.PAK"}};
  three.dos_version = "3.0";
  cases.push_back(three);
  const std::vector<DosResult> dos = fx::run_in_dosbox(cases);
  ASSERT_EQ(dos.size(), cases.size());
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].what);
    const bool dos1 = i == 3;
    EXPECT_EQ(dos[i].out, dos1 ? message : "");
    EXPECT_EQ(dos[i].err, dos1 ? "" : message);
    EXPECT_EQ(dos[i].status, dos1 ? 0 : 1);
    Files left = cases[i].files;
    if (i == 0) left["MAPS"] = "<dir>";
    EXPECT_EQ(fx::compare(left, dos[i].files), "");
    EXPECT_EQ(dos[i].bare_line_ends, 0);
  }
  SCOPED_TRACE(three.what);
  fx::expect_same(fx::run_on_linux(three), dos[4]);
}

// Each program's entry as objdump decodes it for the 8086 (`-m i8086`),
// from the address that its .EXE header names up to the `cli` that begins
// the 386 code, which first sets the segments and the stack: every
// instruction there is one that an 8086 has (no operand-size or
// address-size prefix, no two-byte opcode, nothing that came with the 186
// or later), and every jump lands within that code, so that whatever the
// processor, nothing runs of the 386 code until it has been checked for.
// The entry is the same code at the same address in every program, and
// each text it hands DOS to write (the offset in DX, then the length in
// CX) is one of the refusals, ended by the '$' that INT 21h 09h needs. No
// emulator at hand runs an 8086, so the code is checked as it stands in
// each .EXE.
TEST(DosRuntime, EntryChecksIn8086Code) {
  // The image is loaded at 0x100, behind the 32 bytes of the header.
  constexpr std::size_t HEADER_SIZE = 32;
  constexpr std::size_t ORIGIN = 0x100;
  // First bytes of instructions that the 8086 lacks: the two-byte opcodes,
  // 0x60 to 0x6F (the 186's pusha, push of an immediate, imul, ins, outs,
  // and the 386's FS, GS and size prefixes), the 186's shifts by an
  // immediate, enter and leave.
  const auto not_8086 = [](unsigned op) {
    return op == 0x0F || (op >= 0x60 && op <= 0x6F) || op == 0xC0 || op == 0xC1 ||
           op == 0xC8 || op == 0xC9;
  };
  const std::set<std::string> refusals{"This program needs a 386 or later\r\n",
                                        "This program needs MS-DOS 3.0 or later\r\n"};
  std::string first_code;
  unsigned first_entry = 0;
  for (const char* program : {"texglean", "pakpeel", "lumpgrab"}) {
    SCOPED_TRACE(program);
    const std::string exe = fx::dos_program(program);
    const std::string bytes = fx::read_file(exe);
    ASSERT_GT(bytes.size(), 0x200u);
    const unsigned entry =
        static_cast<unsigned char>(bytes[0x14]) | static_cast<unsigned char>(bytes[0x15]) << 8;
    const auto text_at = [&](std::size_t address, std::size_t size) {
      return address < ORIGIN ? "" : bytes.substr(address - ORIGIN + HEADER_SIZE, size);
    };
    char start[16], stop[16];
    std::snprintf(start, sizeof start, "0x%x", entry);
    std::snprintf(stop, sizeof stop, "0x%x", entry + 0x100);
    const fx::RunResult objdump =
        fx::run(".", {"objdump", "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0xe0",
                      std::string("--start-address=") + start,
                      std::string("--stop-address=") + stop, exe});
    ASSERT_EQ(objdump.status, 0) << objdump.err;

    // Lines "   addr:\tbytes\tinstruction".
    std::istringstream lines(objdump.out);
    std::vector<unsigned> targets;
    std::set<std::string> written;
    unsigned text = 0;
    unsigned switch_at = 0;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t colon = line.find(":\t");
      const std::size_t tab = colon == std::string::npos ? colon : line.find('\t', colon + 2);
      if (tab == std::string::npos) continue;
      const unsigned address = static_cast<unsigned>(std::stoul(line.substr(0, colon), nullptr, 16));
      std::istringstream code(line.substr(colon + 2, tab - colon - 2));
      std::string instruction = line.substr(tab + 1);
      SCOPED_TRACE(line);
      unsigned op = 0;
      code >> std::hex >> op;
      EXPECT_FALSE(not_8086(op));
      EXPECT_EQ(instruction.find("(bad)"), std::string::npos);
      if (instruction.rfind("cli", 0) == 0) {
        switch_at = address;
        break;
      }
      std::istringstream words(instruction);
      std::string mnemonic, operands;
      words >> mnemonic >> operands;
      if (mnemonic[0] == 'j' || mnemonic == "call" || mnemonic.rfind("loop", 0) == 0) {
        EXPECT_EQ(operands.rfind("0x", 0), 0u) << "a jump whose target is not in the code";
        targets.push_back(static_cast<unsigned>(std::stoul(operands, nullptr, 16)));
      }
      if (mnemonic == "mov" && operands.rfind("$0x", 0) == 0) {
        const unsigned value = static_cast<unsigned>(std::stoul(operands.substr(1), nullptr, 16));
        if (operands.size() > 4 && operands.substr(operands.size() - 4) == ",%dx") text = value;
        if (operands.size() > 4 && operands.substr(operands.size() - 4) == ",%cx" && text != 0) {
          EXPECT_EQ(refusals.count(text_at(text, value)), 1u) << text_at(text, value);
          EXPECT_EQ(text_at(text + value, 1), "$");
          written.insert(text_at(text, value));
          text = 0;
        }
      }
    }
    ASSERT_NE(switch_at, 0u) << "no cli in\n" << objdump.out;
    for (unsigned target : targets) {
      EXPECT_GT(target, entry);
      EXPECT_LE(target, switch_at);
    }
    EXPECT_EQ(written, refusals);
    const std::string code = text_at(entry, switch_at - entry);
    if (first_code.empty()) {
      first_code = code;
      first_entry = entry;
    }
    EXPECT_EQ(entry, first_entry);
    EXPECT_EQ(code, first_code);
  }
}

// The same entry run by libx86emu, an x86 emulator whose FLAGS keep bits
// 12 to 15 clear in real mode, as a 286's do: each program, loaded as DOS
// loads it (CS, DS and SS on the PSP, the image at 0x100, IP and SP from
// its header) under a DOS 5 that the test answers for, writes that it
// needs a 386 to handle 2 and ends with status 1, before any instruction
// of its 386 code.
struct EmulatedRun {
  std::string handle2;
  int status = -1;
  std::vector<std::string> calls;  // "INT nn AH=xx" for each interrupt
};

int on_interrupt(x86emu_t* emu, u8 number, unsigned) {
  auto* run = static_cast<EmulatedRun*>(emu->_private);
  const unsigned ah = emu->x86.R_AX >> 8 & 0xFF;
  char call[24];
  std::snprintf(call, sizeof call, "INT %02X AH=%02X", number, ah);
  run->calls.push_back(call);
  if (number == 0x21 && ah == 0x30) {
    emu->x86.R_AX = 0x0005;
  } else if (number == 0x21 && ah == 0x40 && emu->x86.R_BX == 2) {
    const unsigned text = emu->x86.R_DS_BASE + emu->x86.R_DX;
    for (unsigned i = 0; i < emu->x86.R_CX; ++i)
      run->handle2 += static_cast<char>(x86emu_read_byte(emu, text + i));
    emu->x86.R_AX = emu->x86.R_CX;
  } else {
    if (number == 0x21 && ah == 0x4C) run->status = emu->x86.R_AX & 0xFF;
    x86emu_stop(emu);
  }
  return 1;
}

TEST(DosRuntime, EntryRefusesA286) {
  constexpr unsigned PSP_SEGMENT = 0x1000;
  for (const char* program : {"texglean", "pakpeel", "lumpgrab"}) {
    SCOPED_TRACE(program);
    const std::string exe = fx::read_file(fx::dos_program(program));
    ASSERT_GT(exe.size(), 0x200u);
    const auto word_at = [&](std::size_t at) {
      return static_cast<unsigned>(static_cast<unsigned char>(exe[at]) |
                                   static_cast<unsigned char>(exe[at + 1]) << 8);
    };
    x86emu_t* const emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
    // The image behind the 32 bytes of the header, at 0x100 of the PSP.
    for (std::size_t i = 32; i < exe.size(); ++i)
      x86emu_write_byte(emu, PSP_SEGMENT * 16 + 0x100 + static_cast<unsigned>(i) - 32,
                        static_cast<unsigned char>(exe[i]));
    for (sel_t* segment :
         {emu->x86.R_CS_SEL, emu->x86.R_DS_SEL, emu->x86.R_ES_SEL, emu->x86.R_SS_SEL})
      x86emu_set_seg_register(emu, segment, PSP_SEGMENT);
    emu->x86.R_IP = word_at(0x14);
    emu->x86.R_SP = word_at(0x10);
    EmulatedRun run;
    emu->_private = &run;
    x86emu_set_intr_handler(emu, on_interrupt);
    emu->max_instr = 1000;
    x86emu_run(emu, X86EMU_RUN_MAX_INSTR);
    EXPECT_EQ(run.handle2, "This program needs a 386 or later\r\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.calls,
              (std::vector<std::string>{"INT 21 AH=30", "INT 21 AH=40", "INT 21 AH=4C"}));
    x86emu_done(emu);
  }
}

// The runtime's checks of itself, run in DOSBox.
TEST(DosRuntime, SelfTest) {
  const std::vector<DosResult> dos = fx::run_in_dosbox({
      {"the checks", {}, "selftest", {}},
      {"out of memory", {}, "selftest", {"MEMORY"}},
      {"out of memory, the runtime's own report", {}, "selftest", {"HEAP"}},
      {"Ctrl-C", {}, "selftest", {"CTRLC"}},
      {"Ctrl-C again during the cleanup", {}, "selftest", {"AGAIN"}},
      {"a stack deeper than its room", {}, "selftest", {"STACK"}},
  });
  ASSERT_EQ(dos.size(), 6u);
  const std::vector<std::string> outputs{
      "memcpy ok\nmemmove ok\nmemset ok\nO_EXCL ok\nO_TRUNC ok\nINT 24h ok\n",
      "memory reported\n", "", "cleaned up\n", "cleaned up\n", ""};
  const std::vector<std::string> errors{"", "", "Out of memory\n", "", "", "Stack overflow\n"};
  const std::vector<int> statuses{0, 3, 1, 4, 4, 255};
  for (std::size_t i = 0; i < dos.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dos[i].out, outputs[i]);
    EXPECT_EQ(dos[i].err, errors[i]);
    EXPECT_EQ(dos[i].status, statuses[i]);
    EXPECT_EQ(dos[i].files, Files{});
  }
}

// Data that leave the stack less than its 8 KiB room do not link; linked
// past that refusal, such a program gets nothing from sbrk or malloc, as
// its heap starts above its limit.
TEST(DosRuntime, DataIntoTheStackRoom) {
  const fx::RunResult link =
      fx::run(DOS_TREE, {"cmake", "--build", DOS_TREE, "--target", "overheap"});
  EXPECT_NE(link.status, 0);
  EXPECT_NE((link.out + link.err).find("the program's data leave the stack less than its 8 KiB"),
            std::string::npos)
      << link.out << link.err;

  const std::vector<DosResult> dos = fx::run_in_dosbox({{"sbrk", {}, "overheap", {}}});
  ASSERT_EQ(dos.size(), 1u);
  EXPECT_EQ(dos[0].out, "sbrk refused\n");
  EXPECT_EQ(dos[0].err, "");
  EXPECT_EQ(dos[0].status, 0);
  EXPECT_EQ(dos[0].files, Files{});
}

// Data that end below the stack's room but leave the heap less than its
// 6 KiB do not link either, and the linker names the program and the bytes
// that it lacks.
TEST(DosRuntime, DataIntoTheHeapRoom) {
  const fx::RunResult link =
      fx::run(DOS_TREE, {"cmake", "--build", DOS_TREE, "--target", "noheap"});
  const std::string said = link.out + link.err;
  EXPECT_NE(link.status, 0);
  EXPECT_EQ(said.find("the program's data leave the stack"), std::string::npos) << said;
  EXPECT_NE(said.find("the program's data leave the heap less than its 6 KiB"), std::string::npos)
      << said;
  EXPECT_NE(said.find("NOHEAP.EXE.elf section `.heap_room' will not fit in region `data_and_heap'"),
            std::string::npos)
      << said;
  const std::string overflow = "region `data_and_heap' overflowed by ";
  const std::size_t at = said.find(overflow);
  ASSERT_NE(at, std::string::npos) << said;
  const int lacking = std::atoi(said.c_str() + at + overflow.size());
  EXPECT_GT(lacking, 0);
  EXPECT_LT(lacking, 6 * 1024);
  EXPECT_EQ(said.compare(at + overflow.size() + std::to_string(lacking).size(), 7, " bytes\n"), 0)
      << said;
}

}  // namespace
