// Fuzzes --input scripts: parse, then ask for the entry in force at a few times.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/InputScript.h"

using namespace orbit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    InputScript s = InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    for (double t : {-1.0, 0.0, 0.5, 1e9}) (void)s.At(t);
  } catch (const std::runtime_error&) {
    // A message naming the entry is the expected outcome for a bad script.
  }
  return 0;
}
