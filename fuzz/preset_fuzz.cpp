// Feeds arbitrary bytes to the preset checker and decoder: it must return a config or an
// error, never crash, hang or run out of memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "preset/preset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  auto config = relvet::preset::ParsePresets(content);
  if (!config) return 0;
  for (const auto& [name, category] : config->Rules) {
    auto rules = config->GetRulesForCategory(name);
    if (!rules || rules->size() != category.Rules.size()) __builtin_trap();
    (void)config->GetDenyUnexpected(name);
  }
  return 0;
}
