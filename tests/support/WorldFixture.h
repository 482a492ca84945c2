// A small world for tests: load a scene from a JSON snippet, step the real loop, read the result.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit::test {

class WorldTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void Reset(WorldOptions o = {}) {
    world_.reset();
    world_ = std::make_unique<World>(o);
  }
  World& world() { return *world_; }
  // Loads a scene given as JSON text under the name "Test" (or the given name) and makes it live.
  void Load(const std::string& json, const std::string& name = "Test") {
    world_->RegisterSceneSource(name, json);
    world_->LoadSceneNow(name);
  }
  void Step(int frames = 1, double dt = 1.0 / 60.0) { world_->Step(frames, dt); }
  void RunFor(double s, double dt = 1.0 / 60.0) { world_->RunFor(s, dt); }
  bool RunUntil(const std::function<bool()>& f, double limit, double dt = 1.0 / 60.0) {
    return world_->RunUntil(f, limit, dt);
  }
  Object* Find(const std::string& path) { return world_->Find(path); }
  template <class T>
  T* Get(const std::string& path) {
    Object* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  std::unique_ptr<World> world_;
};

}  // namespace orbit::test
