#include "design/presets.h"

#include <nlohmann/json.hpp>

namespace zolvo {

const Preset *FindPreset(std::string_view name) {
  for (const Preset &preset : BuiltInPresets())
    if (preset.name == name)
      return &preset;
  return nullptr;
}

std::string PresetList() {
  size_t width = 0;
  for (const Preset &preset : BuiltInPresets())
    width = std::max(width, preset.name.size());
  std::string out;
  for (const Preset &preset : BuiltInPresets()) {
    const auto json = nlohmann::json::parse(preset.text, nullptr, false);
    const std::string description =
        json.is_object() && json.contains("description") && json["description"].is_string()
            ? json["description"].get<std::string>()
            : "";
    out += std::string(preset.name) + std::string(width + 2 - preset.name.size(), ' ') + description + "\n";
  }
  return out;
}

} // namespace zolvo
