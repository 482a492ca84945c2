// Behaviour helpers that reach into the world.
#include "platform/Behaviour.h"

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Switches a behaviour on and off and hands its coroutines, delayed calls and type lookup to the
// world or the type registry, so no timer is kept here. While the object is inactive, SetEnabled
// only stores the flag; OnDisable runs only if enabledCalled_ shows that OnEnable ran before it.
void Behaviour::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!object_->activeInHierarchy()) return;
  if (e) world().ActivateBehaviour(this);
  else if (enabledCalled_) {
    World::TreeLock lock(world());
    // Cleared before the handler, so code that OnDisable calls already finds the behaviour marked
    // as disabled.
    enabledCalled_ = false;
    OnDisable();
  }
}

void Behaviour::Unhandled(uint8_t moment) {
  unhandled_ |= moment;
  if (object_) object_->world().HandlersChanged();
}

Sequence Behaviour::StartCoroutine(Coroutine c) { return world().StartSequence(*this, std::move(c)); }
void Behaviour::StopCoroutine(Sequence s) { world().StopSequence(s); }
void Behaviour::StopAllCoroutines() { world().StopSequencesOf(*this); }
void Behaviour::Invoke(std::string_view method, float delay) { world().InvokeLater(*this, method, delay); }
void Behaviour::CancelInvoke() { world().CancelInvokes(*this); }
bool Behaviour::IsInvoking(std::string_view method) const { return world().IsInvoking(*this, method); }

const TypeInfo& Behaviour::type() const {
  const TypeInfo* t = TypeRegistry::Get().Find(std::type_index(typeid(*this)));
  static const TypeInfo unknown = [] {
    TypeInfo t;
    t.name = "(unregistered)";
    return t;
  }();
  return t ? *t : unknown;
}

}  // namespace orbit
