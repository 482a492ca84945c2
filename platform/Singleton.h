// The two rules for static `instance` fields: persistent singletons and per-level ones.
#pragma once
#include "platform/Ref.h"
#include "platform/World.h"

namespace orbit {

// Persistent: the first instance survives scene changes and registers; a later one destroys its own object.
// Returns false when this one is the extra copy.
template <class T>
bool ClaimPersistentInstance(T& self, Ref<T>& instance) {
  if (!instance) {
    instance = &self;
    self.world().DontDestroyOnLoad(&self.gameObject());
    return true;
  }
  if (instance.Get() != &self) {
    self.world().Destroy(&self.gameObject());
    return false;
  }
  return true;
}

// Per level: registers when no live instance is registered; ends with its scene.
template <class T>
bool ClaimLevelInstance(T& self, Ref<T>& instance) {
  if (!instance) {
    instance = &self;
    return true;
  }
  return instance.Get() == &self;
}

}  // namespace orbit
