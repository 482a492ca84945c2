// Fuzzes the localization text resources: parse a table and prepare every text for display.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Localization.h"

using namespace orbit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto table = Localization::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [key, text] : table) (void)Localization::Display(text);
  return 0;
}
