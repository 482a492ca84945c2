// Shared by the physics tests: a spy that checks the trigger contract while it records, and a stepping fixture.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "support/WorldFixture.h"

namespace orbit::test {

enum class TriggerKind { enter, stay, leave };

struct TriggerRecord {
  int64_t step;  // 1-based physics step
  TriggerKind kind;
  uint64_t volume;  // object ids
  uint64_t body;
  bool operator==(const TriggerRecord&) const = default;
};

// Every spy of a world appends here too, so tests can read the order across volumes.
inline std::vector<TriggerRecord>* sharedTriggerLog = nullptr;

// Records what its volume reports and fails the test on a broken contract: stay or leave without an enter,
// a second enter while inside. Holds no more than its reserved buffers, so it allocates nothing while it runs.
class TriggerSpy : public Behaviour {
  ORBIT_TYPE(TriggerSpy)
  TriggerSpy() {
    records.reserve(4096);
    inside.reserve(256);
  }
  void OnTriggerEnter(Collider& body) override {
    if (Inside(body)) ADD_FAILURE() << gameObject().name << ": enter while inside: " << body.gameObject().name;
    else inside.push_back(body.gameObject().id());
    Record(TriggerKind::enter, body);
  }
  void OnTriggerStay(Collider& body) override {
    if (!Inside(body)) ADD_FAILURE() << gameObject().name << ": stay before enter: " << body.gameObject().name;
    Record(TriggerKind::stay, body);
  }
  void OnTriggerExit(Collider& body) override {
    if (!Inside(body)) ADD_FAILURE() << gameObject().name << ": leave without enter: " << body.gameObject().name;
    std::erase(inside, body.gameObject().id());
    Record(TriggerKind::leave, body);
  }
  // A volume switched off forgets its contents without reports; tests that switch only the collider say so.
  void OnDisable() override { Forget(); }
  void Forget() { inside.clear(); }

  int Count(TriggerKind k, uint64_t body = 0) const {
    int n = 0;
    for (auto& r : records)
      if (r.kind == k && (body == 0 || r.body == body)) ++n;
    return n;
  }
  std::vector<int64_t> Steps(TriggerKind k) const {
    std::vector<int64_t> s;
    for (auto& r : records)
      if (r.kind == k) s.push_back(r.step);
    return s;
  }

  std::vector<TriggerRecord> records;
  std::vector<uint64_t> inside;

private:
  bool Inside(Collider& body) const {
    for (uint64_t id : inside)
      if (id == body.gameObject().id()) return true;
    return false;
  }
  void Record(TriggerKind k, Collider& body) {
    const Time& t = world().time();
    TriggerRecord r{std::llround(t.fixedTime / double(t.fixedDeltaTime)) + 1, k, gameObject().id(),
                    body.gameObject().id()};
    records.push_back(r);
    if (sharedTriggerLog) sharedTriggerLog->push_back(r);
  }
};

class PhysicsTest : public WorldTest {
protected:
  // Runs n frames of exactly one physics step each.
  void Physics(int n = 1) { Step(n, double(world().time().fixedDeltaTime)); }
  PhysicsWorld& physics() { return world().Service<PhysicsWorld>(); }
  TriggerSpy* Spy(const std::string& path) { return Get<TriggerSpy>(path); }
  uint64_t Id(const std::string& path) { return Find(path)->id(); }
};

// A one-object scene entry: name, position, a collider and any extra behaviours (JSON text).
inline std::string ObjectJson(const std::string& name, const std::string& position, const std::string& collider,
                              const std::string& extra = "", const std::string& more = "") {
  std::string s = "{\"name\":\"" + name + "\",\"position\":" + position + more +
                  ",\"behaviours\":[{\"type\":\"Collider\",\"fields\":" + collider + "}";
  if (!extra.empty()) s += "," + extra;
  return s + "]}";
}

inline std::string SceneJson(const std::vector<std::string>& objects) {
  std::string s = "{\"objects\":[";
  for (size_t i = 0; i < objects.size(); ++i) s += (i ? "," : "") + objects[i];
  return s + "]}";
}

}  // namespace orbit::test
