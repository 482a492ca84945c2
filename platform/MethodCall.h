// A scene-set call of a registered operation on a behaviour of another object (button clicks, animation events).
#pragma once
#include <functional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Scene form: {"object": "Canvas/Hud", "behaviour": "UI_Manager", "method": "ShowSettingsUI"}.
// Loading checks that the object exists, carries a behaviour of that type, and that the type registered the
// operation with .Method(...), so a typo fails at load instead of at the first click.
struct MethodCall {
  Ref<Object> object;
  std::string behaviour;  ///< Type name as registered.
  std::string method;     ///< Operation name as registered with .Method(...).

  // The first behaviour of the named type on the object; null when the object is gone.
  Behaviour* Target() const;
  // Calls the operation; false when the object is gone or no longer carries the behaviour.
  bool Invoke() const;

  // Resolved at load (or by Bind in code); the registry lives for the whole run.
  const TypeInfo* typeInfo = nullptr;
  const std::function<void(Behaviour&)>* function = nullptr;
  // For calls made in code: resolves the type and operation by name; false when either is unknown.
  bool Bind(Object* target, std::string behaviourType, std::string methodName);
};

template <>
struct FieldTraits<MethodCall> {
  static void Load(const Json& j, MethodCall& v, LoadContext& c);
  static Json Dump(const MethodCall& v);
};

}  // namespace orbit
