// The presets: seal specs of the seals people make, shipped as
// data/presets/NAME.json and built into the program from those files.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zolvo {

struct Preset {
  std::string_view name; // the file's name without ".json"
  std::string_view text; // the file's JSON
};

// In name order.
std::span<const Preset> BuiltInPresets();
// The preset of that name, or null.
const Preset *FindPreset(std::string_view name);
// "NAME  description" lines, one a preset (the description its
// "description" field), ending in a line end.
std::string PresetList();

} // namespace zolvo
