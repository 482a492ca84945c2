// Scene-set calls of registered operations: checked at load, resolved by type at each call.
#include "platform/MethodCall.h"

#include "platform/Object.h"
#include "platform/Types.h"

namespace orbit {

// Binds a call to an object, a type and an operation, and runs it later on whatever behaviour the
// object then carries. Load and Bind look the type and operation up once and keep pointers to
// them, while Target searches the object anew at each Invoke. The search compares type addresses
// and returns the first match, so the order of the object's behaviours decides between two of one
// type.
static Behaviour* FindByType(Object* o, const TypeInfo* t) {
  if (!o || !t) return nullptr;
  for (auto& b : o->behaviours())
    if (&b->type() == t) return b.get();
  return nullptr;
}

Behaviour* MethodCall::Target() const { return FindByType(object.Get(), typeInfo); }

bool MethodCall::Invoke() const {
  Behaviour* b = Target();
  if (!b || !function) return false;
  (*function)(*b);
  return true;
}

bool MethodCall::Bind(Object* target, std::string behaviourType, std::string methodName) {
  object = target;
  behaviour = std::move(behaviourType);
  method = std::move(methodName);
  typeInfo = TypeRegistry::Get().Find(behaviour);
  function = typeInfo ? typeInfo->FindMethod(method) : nullptr;
  // Both pointers are set or both are null. A failed Bind still keeps the object and the names,
  // but Target then finds nothing.
  if (!function) typeInfo = nullptr;
  return function != nullptr;
}

void FieldTraits<MethodCall>::Load(const Json& j, MethodCall& v, LoadContext& c) {
  if (!j.is_object()) c.Fail("expected {\"object\", \"behaviour\", \"method\"}");
  for (auto& [k, val] : j.items())
    if (k != "object" && k != "behaviour" && k != "method") c.Fail("unknown key \"" + k + "\" in a call");
  auto str = [&](const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
      c.Fail(std::string("a call needs a \"") + key + "\" string");
    return it->get<std::string>();
  };
  const std::string path = str("object");
  v.behaviour = str("behaviour");
  v.method = str("method");
  v.typeInfo = TypeRegistry::Get().Find(v.behaviour);
  // The lines below use the pointer without a test, so they rely on Fail not returning.
  if (!v.typeInfo) c.Fail("unknown behaviour type \"" + v.behaviour + "\"");
  v.function = v.typeInfo->FindMethod(v.method);
  if (!v.function) c.Fail("behaviour " + v.behaviour + " has no operation \"" + v.method + "\"");
  LoadContext* ctx = &c;  // outlives the fixups: they run before loading returns
  // The object is looked up later, so the path may name one read after this field. The fixup holds
  // v by reference, so v must not move until it has run.
  c.Later([&v, path, ctx, file = c.file, obj = c.objectPath, fld = c.field, root = c.root, within = c.within] {
    // The context has moved on by now; putting back the saved place makes an error name the right
    // field.
    ctx->file = file;
    ctx->objectPath = obj;
    ctx->field = fld;
    ctx->root = root;
    ctx->within = within;
    Object* o = ctx->FindObject(path);
    v.object = o;
    if (!v.Target()) ctx->Fail("object \"" + o->Path() + "\" has no behaviour " + v.behaviour);
  });
}

Json FieldTraits<MethodCall>::Dump(const MethodCall& v) {
  Json j = Json::object();
  Object* o = v.object.Get();
  j["object"] = o ? Json(o->Path()) : Json(nullptr);
  j["behaviour"] = v.behaviour;
  j["method"] = v.method;
  return j;
}

}  // namespace orbit
