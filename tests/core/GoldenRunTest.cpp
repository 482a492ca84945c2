// Determinism guards: a scripted run of the first level pinned to one hash, and two worlds stepped side by side.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "app/Session.h"
#include "economy/ObjectsToCreate.h"
#include "platform/Model.h"

namespace orbit::test {
namespace {

// FNV-1a, 64 bits, over the simulation part of the dump of the scripted run below (--dump-part simulation): models,
// effects, layout, colours and poses are left out, so a change of looks leaves it alone.
// Update it ONLY on purpose: when a change is meant to change what the scripted run does, set the new value and
// golden_objects.txt (the failing test writes both) in the same commit and say why in its message. A change you
// did not expect is a determinism fault: find it.
constexpr uint64_t kGoldenDumpHash = 0x50cf96531c7f2c92ull;

constexpr double kRunSeconds = 60;

std::filesystem::path Here() { return std::filesystem::path(__FILE__).parent_path(); }
std::string ScriptFile() { return (Here() / "golden_input.json").string(); }
// One line per object of the pinned dump, "<hash> <path>", and "<hash> ." for the rest: names what moved.
std::string DigestFile() { return (Here() / "golden_objects.txt").string(); }
// The dump of the last run that matched the pin, when one ran on this machine: names the fields that moved.
std::filesystem::path PassingDump() { return std::filesystem::temp_directory_path() / "orbit-golden-pass.json"; }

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

using Digest = std::vector<std::pair<std::string, std::string>>;  // (path, hash)

// Each object under its path; a path seen before gets " #2", " #3"... (copies of a template share one).
std::vector<std::pair<std::string, const Json*>> Keyed(const Json& dump) {
  std::vector<std::pair<std::string, const Json*>> out;
  if (!dump.is_object() || !dump.contains("objects")) return out;
  std::map<std::string, int> seen;
  for (auto& o : dump["objects"]) {
    const std::string path = o["path"].get<std::string>();
    const int n = ++seen[path];
    out.emplace_back(n == 1 ? path : path + " #" + std::to_string(n), &o);
  }
  return out;
}

Digest DigestOf(const Json& dump) {
  Digest d;
  Json rest = dump;
  rest.erase("objects");
  d.emplace_back(".", Hex(Fnv1a64(rest.dump())));
  for (auto& [key, o] : Keyed(dump)) d.emplace_back(key, Hex(Fnv1a64(o->dump())));
  return d;
}

std::string DigestText(const Digest& d) {
  std::string t;
  for (auto& [path, hash] : d) t += hash + " " + path + "\n";
  return t;
}

Digest ParseDigest(const std::string& text) {
  Digest d;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (auto sp = line.find(' '); sp != std::string::npos) d.emplace_back(line.substr(sp + 1), line.substr(0, sp));
  return d;
}

// The fields of one object that differ between two dumps of it, as "Type.field: old -> new".
std::vector<std::string> FieldChanges(const Json& was, const Json& now) {
  std::vector<std::string> out;
  for (const char* k : {"active", "tag", "position"})
    if (was.value(k, Json()) != now.value(k, Json())) out.push_back(std::string(k) + ": " + was.value(k, Json()).dump() + " -> " + now.value(k, Json()).dump());
  const Json &bw = was["behaviours"], &bn = now["behaviours"];
  for (size_t i = 0; i < bw.size() || i < bn.size(); ++i) {
    if (i >= bw.size() || i >= bn.size() || bw[i]["type"] != bn[i]["type"]) {
      out.push_back("behaviours differ from #" + std::to_string(i));
      break;
    }
    const std::string type = bn[i]["type"];
    if (bw[i]["enabled"] != bn[i]["enabled"]) out.push_back(type + ".enabled: " + bw[i]["enabled"].dump() + " -> " + bn[i]["enabled"].dump());
    for (auto& [name, v] : bn[i]["fields"].items()) {
      const Json old = bw[i]["fields"].value(name, Json());
      if (old != v) out.push_back(type + "." + name + ": " + old.dump().substr(0, 160) + " -> " + v.dump().substr(0, 160));
    }
  }
  return out;
}

// What moved against the pinned digest: the first objects that differ, and their fields where a passing dump of
// the same objects is at hand.
std::string Differences(const Json& now) {
  const Digest pinned = ParseDigest(ReadText(DigestFile())), current = DigestOf(now);
  std::map<std::string, std::string> was(pinned.begin(), pinned.end()), is(current.begin(), current.end());
  Json passing;
  if (std::filesystem::exists(PassingDump())) passing = Json::parse(ReadText(PassingDump().string()), nullptr, false);
  std::map<std::string, const Json*> nowByKey, passingByKey;
  for (auto& [k, o] : Keyed(now)) nowByKey[k] = o;
  for (auto& [k, o] : Keyed(passing)) passingByKey[k] = o;
  auto find = [](const std::map<std::string, const Json*>& m, const std::string& key) -> const Json* {
    auto i = m.find(key);
    return i == m.end() ? nullptr : i->second;
  };
  std::ostringstream out;
  int shown = 0;
  for (auto& [path, hash] : current) {
    if (shown == 12) break;
    auto w = was.find(path);
    if (w != was.end() && w->second == hash) continue;
    ++shown;
    if (path == ".") {
      out << "  time, scenes, preferences or links differ\n";
      continue;
    }
    if (w == was.end()) {
      out << "  new object " << path << "\n";
      continue;
    }
    out << "  " << path << "\n";
    const Json* o = find(nowByKey, path);
    const Json* p = find(passingByKey, path);
    if (o && p && Hex(Fnv1a64(p->dump())) == w->second)
      for (auto& c : FieldChanges(*p, *o)) out << "      " << c << "\n";
  }
  for (auto& [path, hash] : pinned)
    if (shown < 12 && !is.count(path)) {
      ++shown;
      out << "  object gone: " << path << "\n";
    }
  if (shown == 0) out << "  no object differs from golden_objects.txt: only the constant is out of date\n";
  return out.str();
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
                    "' --dump-part simulation >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  const std::string text = ReadText(dump);
  ASSERT_FALSE(text.empty());

  const uint64_t hash = Fnv1a64(text);
  const Json now = Json::parse(text);
  std::error_code ec;
  if (hash == kGoldenDumpHash) {
    // Kept for the next mismatch on this machine, to name the fields that moved; renamed into place, as other
    // checkouts may run this test at the same time.
    const auto tmp = PassingDump().string() + "." + std::to_string(::getpid());
    std::filesystem::copy_file(dump, tmp, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(tmp, PassingDump(), ec);
    return;
  }
  const auto kept = std::filesystem::temp_directory_path() / "orbit-golden-dump.json";
  const auto digest = std::filesystem::temp_directory_path() / "orbit-golden-objects.txt";
  std::filesystem::copy_file(dump, kept, std::filesystem::copy_options::overwrite_existing, ec);
  {
    std::ofstream d(digest, std::ios::trunc);
    d << DigestText(DigestOf(now));
  }
  ADD_FAILURE() << "The scripted 60 s run of Level_1 no longer dumps the pinned simulation state.\n"
                << "  pinned kGoldenDumpHash = " << Hex(kGoldenDumpHash) << "\n"
                << "  this build dumps       = " << Hex(hash) << "\n"
                << "What differs from tests/core/golden_objects.txt:\n"
                << Differences(now) << "The dump is kept at " << kept.string() << ".\n"
                << "If (and only if) the change is meant to alter this run, set kGoldenDumpHash in " << __FILE__
                << " to " << Hex(hash) << " and copy " << digest.string() << " over " << DigestFile()
                << " in the same commit, and say why in its message.";
}

// Looks are not behaviour: a model's colour is left out of the pinned part, a place's price is in it.
TEST(GoldenRun, TheSimulationPartLeavesLooksOutAndKeepsPrices) {
  ScratchDir data;
  AppOptions o;
  o.headless = true;
  o.dataDir = data.path();
  Session s(o);
  s.Start();
  for (int f = 0; f < 180; ++f) s.Frame(o.frameTime);
  ASSERT_EQ(s.world().activeScene(), "Level_1");
  const Json before = s.world().Dump(DumpPart::simulation);
  const Json looksBefore = s.world().Dump(DumpPart::presentation);

  Model* model = s.world().FindObjectOfType<Model>(true);
  ASSERT_NE(model, nullptr);
  model->color = {0.1f, 0.9f, 0.2f, 1.0f};
  EXPECT_EQ(s.world().Dump(DumpPart::simulation), before) << "a model's colour moved the simulation part";
  EXPECT_NE(s.world().Dump(DumpPart::presentation), looksBefore) << "the presentation part missed a colour";

  ObjectsToCreate* place = s.world().FindObjectOfType<ObjectsToCreate>(true);
  ASSERT_NE(place, nullptr);
  place->startPrice += 1;
  EXPECT_NE(s.world().Dump(DumpPart::simulation), before) << "a place's price is missing from the simulation part";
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
