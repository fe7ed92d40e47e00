// Game directories as the DOS tests build them: the eight maps of the first
// episode, some loose in MAPS and the others in PAK0.PAK.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fx {

// Map N's name in the pack and in the game, "maps/e1mN.bsp".
std::string map_name(int number);
// Map N's loose file, as a DOS directory lists it, "MAPS/E1MN.BSP".
std::string loose_name(int number);

// The sample episode: map N holds 2 + N textures of several sizes, names
// with '+' and '*' among them, and an empty slot.
std::vector<std::string> sample_episode();

// A game directory: the maps (eight, map N at N - 1) whose numbers `loose`
// lists as loose files, the others only in PAK0.PAK beside default.cfg;
// the map `left_out` is in neither.
std::map<std::string, std::string> game_dir(const std::vector<std::string>& maps,
                                            const std::vector<int>& loose, int left_out = 0);

}  // namespace fx
