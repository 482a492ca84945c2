// Determinism guards: a scripted run of the first level pinned to one hash, and two worlds stepped side by side.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CoreTestSupport.h"
#include "app/Session.h"

namespace orbit::test {
namespace {

// FNV-1a, 64 bits, over the dump text of the scripted run below.
// Update it ONLY on purpose: when a change is meant to change what the scripted run does, set the new value
// in the same commit and say why in its message. A change you did not expect is a determinism fault: find it.
constexpr uint64_t kGoldenDumpHash = 0xab0bdfbace7eddcdull;

constexpr double kRunSeconds = 60;

std::string ScriptFile() { return (std::filesystem::path(__FILE__).parent_path() / "golden_input.json").string(); }

uint64_t Fnv1a64(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016" PRIx64, v);
  return buf;
}

// Where two dumps first differ: the object path (or top-level key) and both values.
std::string FirstDifference(const Json& a, const Json& b) {
  for (auto& [k, v] : a.items())
    if (k != "objects" && (!b.contains(k) || b[k] != v)) return k + ": " + v.dump() + " vs " + b.value(k, Json()).dump();
  const Json &oa = a["objects"], &ob = b["objects"];
  for (size_t i = 0; i < oa.size() && i < ob.size(); ++i)
    if (oa[i] != ob[i]) return oa[i]["path"].dump() + ":\n  " + oa[i].dump() + "\n  " + ob[i].dump();
  return "object count " + std::to_string(oa.size()) + " vs " + std::to_string(ob.size());
}

// The first level from empty saves, the checked-in joystick script, 60 s of game time, exactly as a player's
// machine would run it headless. The script walks onto the first place (built), pays into the second, answers the
// rating question that the pod room opens (it holds the player while open), then walks on.
TEST(GoldenRun, TheScriptedFirstLevelRunDumpsThePinnedHash) {
  ScratchDir data, out;
  const std::string dump = out / "dump.json";
  // The language is pinned: localized texts are part of the dump.
  std::string cmd = std::string("env LC_ALL=C LC_MESSAGES=C LANG=C '") + ORBIT_BINARY + "' --headless --data-dir '" + data.path() + "' --input '" +
                    ScriptFile() + "' --run-for " + std::to_string(kRunSeconds) + " --dump '" + dump +
                    "' >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  const std::string text = ReadText(dump);
  ASSERT_FALSE(text.empty());

  const uint64_t hash = Fnv1a64(text);
  if (hash != kGoldenDumpHash) {
    // Kept for a look at what changed: diff it against a dump of the previous build.
    const auto kept = std::filesystem::temp_directory_path() / "orbit-golden-dump.json";
    std::error_code ec;
    std::filesystem::copy_file(dump, kept, std::filesystem::copy_options::overwrite_existing, ec);
    ADD_FAILURE() << "The scripted 60 s run of Level_1 no longer dumps the pinned state.\n"
                  << "  pinned kGoldenDumpHash = " << Hex(kGoldenDumpHash) << "\n"
                  << "  this build dumps       = " << Hex(hash) << "\n"
                  << "  dump kept at " << kept.string() << "\n"
                  << "If (and only if) the change is meant to alter this run, set kGoldenDumpHash in "
                  << __FILE__ << " to " << Hex(hash) << " in the same commit and say why in its message.";
  }
}

// Two worlds in one process, each its own session on its own data directory, stepped frame by frame with the
// same script, must stay identical: nothing may leak from one world into the other.
TEST(GoldenRun, TwoWorldsSteppedSideBySideDumpTheSameStateEverySecond) {
  ScratchDir dataA, dataB;
  AppOptions a;
  a.headless = true;
  a.inputFile = ScriptFile();
  AppOptions b = a;
  a.dataDir = dataA.path();
  b.dataDir = dataB.path();
  Session first(a), second(b);
  first.Start();
  second.Start();
  const int frames = int(kRunSeconds * 60);
  for (int f = 1; f <= frames; ++f) {
    first.Frame(a.frameTime);
    second.Frame(b.frameTime);
    if (f % 60 == 0) {
      const Json da = first.world().Dump(), db = second.world().Dump();
      if (da != db) FAIL() << "the worlds part at frame " << f << ": " << FirstDifference(da, db);
    }
  }
  EXPECT_EQ(first.world().activeScene(), "Level_1");
}

}  // namespace
}  // namespace orbit::test
