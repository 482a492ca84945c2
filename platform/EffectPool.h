// Copies of short-lived templates (effect bursts) parked when they end and shown again by the next spawn.
#pragma once
#include <utility>
#include <vector>

#include "platform/Ref.h"
#include "platform/Types.h"
#include "platform/WorldService.h"

namespace orbit {

class Object;
class World;
struct Template;

// Building a copy from its template's JSON allocates dozens of times, so effects made all through play come
// from here: a parked copy is switched on again where it is asked for, and its behaviours' OnEnable (a
// particle system playing on awake, a self-removal timer) start it over. A copy may be asked for under a parent
// (a burst that goes with whoever it greets): it is parked there, and goes with that parent if it is destroyed.
class EffectPool : public WorldService {
public:
  explicit EffectPool(World& w) : world_(w) {}
  // `at` is in world space, whatever the parent.
  Object* Spawn(const Template& t, Vec3 at, Transform* parent = nullptr);
  // Whether o is a copy Spawn made, which Park takes back instead of the world destroying it.
  bool Pooled(const Object& o) const;
  // Switches o off and keeps it for its template's next Spawn.
  void Park(Object& o);
  size_t parked() const;

private:
  struct Copy {
    Ref<Object> object;
    const Template* from;
    bool parked;
  };
  World& world_;
  std::vector<Copy> copies_;  // every live copy Spawn made, in the order it made them
};

}  // namespace orbit
