// Behaviour types by name, each declaring its scene-set fields once: that declaration loads scenes and dumps state.
#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"
#include "platform/WorldService.h"

namespace orbit {

class World;
struct Template;

// A bad scene or template file; the message names the file, the object and the field.
class SceneError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a field needs while it is read from a scene: where it is, and how to find other objects.
class LoadContext {
public:
  World* world = nullptr;
  std::string file;
  std::string objectPath;
  std::string field;
  Object* root = nullptr;  // paths resolve below this object when set (templates, instances), else from the scene roots
  std::string within;      // the instances being expanded, for messages
  std::vector<Object*>* sceneRoots = nullptr;       // roots of the scene being loaded: searched first
  std::vector<Object*>* persistentRoots = nullptr;  // objects that survived earlier scenes: searched next
  std::vector<std::function<void()>>* fixups = nullptr;
  size_t objectsBuilt = 0;  // by this load or copy, against World's cap

  [[noreturn]] void Fail(const std::string& message) const;
  // Fails on a missing or ambiguous path. A path that starts with '/' resolves from the scene roots even under root.
  Object* FindObject(const std::string& path) const;
  const Template* FindTemplate(const std::string& name) const;
  // References are resolved once every object of the scene or copy exists.
  void Later(std::function<void()> f) const;
};

struct FieldInfo {
  std::string name;
  std::function<void(Behaviour&, const Json&, LoadContext&)> load;
  std::function<Json(const Behaviour&)> dump;
  bool presentation = false;  // how it looks, not what the game does: left out of the simulation dump
};

struct TypeInfo {
  std::string name;
  bool presentation = false;  // the whole type only draws: its behaviours are left out of the simulation dump
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Behaviour>()> create;
  std::vector<FieldInfo> fields;
  std::vector<std::pair<std::string, std::function<void(Behaviour&)>>> methods;
  const FieldInfo* FindField(std::string_view n) const;
  const std::function<void(Behaviour&)>* FindMethod(std::string_view n) const;
};

class TypeRegistry {
public:
  static TypeRegistry& Get();
  void Add(std::unique_ptr<TypeInfo> info);
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index t) const;
  const std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& all() const { return byName_; }

private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class B>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F, class C>
    requires std::is_base_of_v<C, B>
  TypeBuilder& Field(const char* name, F C::*member) {
    info_.fields.push_back(FieldInfo{
        name,
        [member](Behaviour& b, const Json& j, LoadContext& c) {
          FieldTraits<F>::Load(j, static_cast<B&>(b).*member, c);
        },
        [member](const Behaviour& b) { return FieldTraits<F>::Dump(static_cast<const B&>(b).*member); }});
    return *this;
  }
  // A field shown in the dump only (derived state, engine-owned state).
  TypeBuilder& Computed(const char* name, std::function<Json(const B&)> dump) {
    info_.fields.push_back(FieldInfo{
        name, [n = std::string(name)](Behaviour&, const Json&, LoadContext& c) { c.Fail("field is read-only"); },
        [dump](const Behaviour& b) { return dump(static_cast<const B&>(b)); }});
    return *this;
  }
  TypeBuilder& Custom(const char* name, std::function<void(B&, const Json&, LoadContext&)> load,
                      std::function<Json(const B&)> dump) {
    info_.fields.push_back(FieldInfo{
        name, [load](Behaviour& b, const Json& j, LoadContext& c) { load(static_cast<B&>(b), j, c); },
        [dump](const Behaviour& b) { return dump(static_cast<const B&>(b)); }});
    return *this;
  }
  // The type only draws or animates what the game decided: no game rule may read what it writes.
  TypeBuilder& Presentation() {
    info_.presentation = true;
    return *this;
  }
  // Marks fields declared so far as looks only (colours, layout, poses).
  TypeBuilder& PresentationFields(std::initializer_list<std::string_view> names) {
    for (auto n : names) {
      bool found = false;
      for (auto& f : info_.fields)
        if (f.name == n) f.presentation = found = true;
      if (!found) throw std::logic_error(info_.name + ": no field " + std::string(n) + " to mark as presentation");
    }
    return *this;
  }
  // An operation that delayed calls can name.
  template <class C>
    requires std::is_base_of_v<C, B>
  TypeBuilder& Method(const char* name, void (C::*m)()) {
    info_.methods.emplace_back(name, [m](Behaviour& b) { (static_cast<B&>(b).*m)(); });
    return *this;
  }

private:
  TypeInfo& info_;
};

template <class B>
struct TypeRegistrar {
  explicit TypeRegistrar(const char* name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = typeid(B);
    info->create = [] { return std::unique_ptr<Behaviour>(new B()); };
    TypeBuilder<B> builder(*info);
    B::Describe(builder);
    TypeRegistry::Get().Add(std::move(info));
  }
};

}  // namespace orbit

// In the type's source file: registers it by name.
#define ORBIT_REGISTER(T) static ::orbit::TypeRegistrar<T> orbitRegistrar_##T(#T)

#include "platform/FieldTraits.h"
