// Fuzzes recordings: read one, then restore its bundled files the way a replay does.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/Recording.h"
#include "app/Replay.h"

using namespace orbit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const Recording r = Recording::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.jsonl");
    // The files go into a fresh private directory, removed again; nothing may land anywhere else.
    ReplayDataDir dir(r.header);
  } catch (const std::runtime_error&) {
    // A message naming the line is the expected outcome for a bad recording.
  }
  return 0;
}
