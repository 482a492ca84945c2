// Fuzzes the preference store's file: load, then save what was kept and load that again.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

using namespace orbit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ClearScratch();
  const std::string path = fuzz::ScratchDir() + "/preferences.json";
  fuzz::WriteFile(path, reinterpret_cast<const char*>(data), size);
  Preferences prefs(path);
  const auto kept = prefs.values();
  prefs.Save();
  Preferences again(path);
  if (again.values() != kept) __builtin_trap();  // what loads must round-trip
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetQuiet(true);
  return 0;
}
