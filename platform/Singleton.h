// The two rules for static `instance` fields: persistent singletons and per-level ones, each within its world.
#pragma once
#include "platform/Ref.h"
#include "platform/World.h"

namespace orbit {

// Persistent: the first instance survives scene changes and registers; a later one in the same world destroys
// its own object. Returns false when this one is the extra copy.
template <class T>
bool ClaimPersistentInstance(T& self, Instance<T>& instance) {
  World& w = self.world();
  T* current = instance.Get(&w);
  if (!current) {
    instance.Set(w, &self);
    w.DontDestroyOnLoad(&self.gameObject());
    return true;
  }
  if (current != &self) {
    w.Destroy(&self.gameObject());
    return false;
  }
  return true;
}

// Per level: registers when no live instance of its world is registered; ends with its scene.
template <class T>
bool ClaimLevelInstance(T& self, Instance<T>& instance) {
  World& w = self.world();
  T* current = instance.Get(&w);
  if (!current) {
    instance.Set(w, &self);
    return true;
  }
  return current == &self;
}

}  // namespace orbit
