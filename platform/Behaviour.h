// The base of every behaviour: the moments the engine calls, and access to the world.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Coroutine.h"
#include "platform/Object.h"

namespace orbit {

class Collider;
class World;
struct TypeInfo;

class Behaviour {
public:
  virtual ~Behaviour() = default;

  // Moments, in the order one frame calls them (see World.cpp for the whole frame).
  virtual void Awake() {}  // when created (first activation)
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions of the three per-step moments tell the world this type has none, so later steps skip it.
  virtual void FixedUpdate() { Unhandled(kFixedUpdate); }  // every physics step
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void Update() { Unhandled(kUpdate); }          // every frame
  virtual void LateUpdate() { Unhandled(kLateUpdate); }  // after every frame
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  Object& gameObject() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }
  const std::string& tag() const { return object_->tag; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

  // Runs the sequence on this behaviour until its first wait; it then resumes on later frames.
  // It stops when this behaviour's object is deactivated or destroyed.
  Sequence StartCoroutine(Coroutine c);
  void StopCoroutine(Sequence s);
  void StopAllCoroutines();
  // Calls the operation registered under this name after delay seconds of game time.
  void Invoke(std::string_view method, float delay);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;

  const TypeInfo& type() const;

private:
  friend class Object;
  friend class World;
  enum : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
  void Unhandled(uint8_t moment);
  Object* object_ = nullptr;
  uint8_t unhandled_ = 0;  // per-step moments found not overridden
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  size_t index_ = 0;            // place in the world's behaviour list
};

}  // namespace orbit
