// Writes a sample game directory: PAK0.PAK holding eight small maps.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_bsp.h"
#include "fixture_pack.h"

namespace {

fx::MapSpec sample_map(int number) {
  const char* names[] = {"city1_4", "tech04_1", "+0slime", "sky1", "door02_2",
                         "wbrick1_5", "metal1_1", "*water0", "light1_2", "uwall1_2"};
  fx::MapSpec layout;
  for (int i = 0; i < 3 + number; ++i) {
    // Sizes cycle through 16, 32, 64 and 128: map 1 starts at 32, map 4 at 16.
    const int size = 16 << ((number + i) % 4);
    // Even slots are half as large in the second dimension. Map 8 has eleven slots, so i = 10
    // wraps round to door02_2 again, at 64 by 32 after 16 by 8.
    layout.slots.push_back(fx::texture(names[(number * 3 + i) % 10], size, i % 2 ? size : size / 2));
  }
  return layout;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample DIRECTORY\n");
    return 2;
  }
  std::vector<fx::PackMember> members;
  members.push_back({"default.cfg", "bind ESCAPE togglemenu\n"});
  for (int n = 1; n <= 8; ++n)
    members.push_back({"maps/e1m" + std::to_string(n) + ".bsp", fx::make_map(sample_map(n)).bytes});
  const std::string pack = fx::make_pack(members);
  // Binary mode keeps Windows from expanding newline bytes, which would shift the pack's contents.
  // A missing directory is not created: the open fails, the write does nothing and the status is
  // 1.
  std::ofstream out(std::string(argv[1]) + "/PAK0.PAK", std::ios::binary);
  out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
  return out ? 0 : 1;
}
