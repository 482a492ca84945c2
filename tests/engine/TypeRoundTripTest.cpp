// Every registered type: what the dump writes of a fresh one, loaded into another, dumps the same again.
#include <gtest/gtest.h>

#include <string>

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit::test {
namespace {

// The fields of the one behaviour of a one-object scene, as the dump writes them after loading.
Json FieldsAfterLoad(const std::string& type, const Json& fields) {
  Json behaviour = {{"type", type}};
  if (!fields.empty()) behaviour["fields"] = fields;
  Json scene = {{"objects", Json::array({Json{{"name", "Probe"}, {"behaviours", Json::array({behaviour})}}})}};
  World world;
  world.RegisterSceneSource("Probe", scene.dump());
  world.LoadSceneNow("Probe");
  const Object* probe = world.Find("Probe");
  if (!probe) return Json();
  const Json dumped = world.DumpObject(*probe)["behaviours"];
  return dumped.empty() ? Json() : dumped[0]["fields"];
}

// Fields shown in the dump only (derived or engine-owned state) refuse to load: the one a message names, or empty.
std::string ReadOnlyField(const std::string& message) {
  const size_t end = message.find("\": field is read-only");
  if (end == std::string::npos) return "";
  const size_t start = message.rfind("field \"", end);
  return start == std::string::npos ? "" : message.substr(start + 7, end - start - 7);
}

std::string Differences(const Json& a, const Json& b) {
  std::string out;
  for (auto& [k, v] : a.items())
    if (!b.is_object() || !b.contains(k) || b[k] != v)
      out += "\n  " + k + ": " + v.dump() + " then " + (b.is_object() ? b.value(k, Json()).dump() : "?");
  return out;
}

TEST(TypeRoundTrip, EveryRegisteredTypeReadsBackWhatItsDumpWrites) {
  ASSERT_FALSE(TypeRegistry::Get().all().empty());
  for (auto& [name, info] : TypeRegistry::Get().all()) {
    Json first, second;
    try {
      first = FieldsAfterLoad(name, Json::object());
      Json loadable = first;
      for (size_t tries = 0;; ++tries) {
        try {
          second = FieldsAfterLoad(name, loadable);
          break;
        } catch (const SceneError& e) {
          const std::string field = ReadOnlyField(e.what());
          if (field.empty() || !loadable.contains(field) || tries > info->fields.size()) throw;
          loadable.erase(field);
        }
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
      continue;
    }
    EXPECT_EQ(first, second) << name << " does not read back its own dump:" << Differences(first, second);
  }
}

}  // namespace
}  // namespace orbit::test
