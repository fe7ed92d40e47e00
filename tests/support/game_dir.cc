/*
 * Builds game data in memory: generated maps, then a table from file name to contents that divides
 * them between loose files and one pack. Both steps number maps from 1, so map N is element N - 1.
 */
#include "game_dir.h"

#include <algorithm>

#include "fixture_bsp.h"
#include "fixture_pack.h"

namespace fx {

std::string map_name(int number) { return "maps/e1m" + std::to_string(number) + ".bsp"; }

std::string loose_name(int number) { return "MAPS/E1M" + std::to_string(number) + ".BSP"; }

std::vector<std::string> sample_episode() {
  const char* names[] = {"city1_4", "tech04_1", "+0slime", "sky1", "door02_2", "*water0"};
  std::vector<std::string> maps;
  for (int n = 1; n <= 8; ++n) {
    MapSpec layout;
    for (int i = 0; i < 2 + n; ++i) {
      // Even map 1 has three textures, so each map gets this gap, after its second.
      if (i == 2) layout.slots.push_back(std::nullopt);
      // Map 1 begins with tech04_1 at 32 by 16, then +0slime at 64 by 64; from map 5 on, names
      // recur at another size.
      const int size = 16 << ((n + i) % 4);
      layout.slots.push_back(texture(names[(n + i) % 6], size, i % 2 ? size : size / 2));
    }
    maps.push_back(make_map(layout).bytes);
  }
  return maps;
}

std::map<std::string, std::string> game_dir(const std::vector<std::string>& maps,
                                            const std::vector<int>& loose, int left_out) {
  std::map<std::string, std::string> files;
  std::vector<PackMember> members{{"default.cfg", "bind ESCAPE togglemenu\n"}};
  for (int n = 1; n <= 8; ++n) {
    // Comes before the `loose` test, so a number in both is dropped; 0 matches no map.
    if (n == left_out) continue;
    const std::string& map = maps[static_cast<std::size_t>(n - 1)];
    if (std::find(loose.begin(), loose.end(), n) != loose.end())
      files[loose_name(n)] = map;
    else
      members.push_back({map_name(n), map});
  }
  files["PAK0.PAK"] = make_pack(members);
  return files;
}

}  // namespace fx
