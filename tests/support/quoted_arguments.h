// Command lines typed with double quotes on DOS, each with the arguments
// that the Linux run gets from its shell: the DOSBox and FreeDOS tests run
// the same table on the files of a game directory with PAK0.PAK.
#pragma once

#include <string>
#include <vector>

namespace fx {

struct TypedArguments {
  std::string what;
  std::string program;
  std::string typed;  // as typed after the program's name
  std::vector<std::string> args;
};

inline std::vector<TypedArguments> quoted_arguments() {
  return {
      {"a quoted pack", "pakpeel", "-lv \"PAK0.PAK\"", {"-lv", "PAK0.PAK"}},
      {"a quoted option", "pakpeel", "\"-xe1m2.bsp\" PAK0.PAK", {"-xe1m2.bsp", "PAK0.PAK"}},
      {"a quoted member",
       "lumpgrab",
       "PAK0.PAK -e \"maps/e1m2.bsp\"",
       {"PAK0.PAK", "-e", "maps/e1m2.bsp"}},
      {"quotes within an argument",
       "lumpgrab",
       "\"PAK0\".PAK -e maps/\"e1m3\".bsp",
       {"PAK0.PAK", "-e", "maps/e1m3.bsp"}},
      {"a quoted pack with a blank", "pakpeel", "-l \"MY PAK.PAK\"", {"-l", "MY PAK.PAK"}},
      {"a quoted member with blanks",
       "lumpgrab",
       "PAK0.PAK -e \"maps/e1m2 .bsp\"",
       {"PAK0.PAK", "-e", "maps/e1m2 .bsp"}},
      {"an empty pair of quotes", "lumpgrab", "PAK0.PAK -e \"\"", {"PAK0.PAK", "-e", ""}},
      {"an empty pair of quotes first", "pakpeel", "\"\" PAK0.PAK", {"", "PAK0.PAK"}},
      {"an unbalanced quote at the end",
       "lumpgrab",
       "PAK0.PAK -e \"maps/e1m4.bsp",
       {"PAK0.PAK", "-e", "maps/e1m4.bsp"}},
      {"an unbalanced quote that takes the rest",
       "lumpgrab",
       "\"PAK0.PAK -e maps/e1m2.bsp",
       {"PAK0.PAK -e maps/e1m2.bsp"}},
      {"an escaped quote", "pakpeel", "-l \\\"PAK0.PAK\\\"", {"-l", "\"PAK0.PAK\""}},
      {"a pair of backslashes before a quote", "pakpeel", "-l \"ID1\\\\\"", {"-l", "ID1\\"}},
      {"a backslash before no quote", "pakpeel", "-l ID1\\", {"-l", "ID1\\"}},
  };
}

}  // namespace fx
