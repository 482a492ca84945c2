// Test scenes as values: objects, behaviours and fields are built and changed as JSON, never spliced as text, so
// a test can reach into a stock scene ("the HUD's UI_Manager gets a stageText") without knowing how it is written.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "WorldFixture.h"
#include "platform/Types.h"

namespace orbit::test {

constexpr double kStep = 0.02;  // frames of exactly one physics step

inline Json V(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// One object definition of a scene or a template.
class Obj {
public:
  explicit Obj(std::string name) : name_(std::move(name)) {}

  Obj& Tag(const std::string& tag) { return Set("tag", tag); }
  Obj& Active(bool active) { return Set("active", active); }
  Obj& At(Vec3 position) { return Set("position", V(position)); }
  Obj& Turned(Vec3 eulerDegrees) { return Set("rotation", V(eulerDegrees)); }
  // A behaviour of `type`; fields left out keep the type's defaults.
  Obj& With(const std::string& type, Json fields = nullptr, bool enabled = true) {
    behaviours_.push_back({type, std::move(fields), enabled});
    return *this;
  }
  Obj& Child(Obj child) {
    children_.push_back(std::move(child));
    return *this;
  }
  // Where the order behaviours or children start in matters: ahead of the named one.
  Obj& WithBefore(const std::string& before, const std::string& type, Json fields = nullptr) {
    auto it = std::find_if(behaviours_.begin(), behaviours_.end(), [&](const Behaviour& b) { return b.type == before; });
    if (it == behaviours_.end()) throw std::logic_error(name_ + " has no " + before);
    behaviours_.insert(it, {type, std::move(fields), true});
    return *this;
  }
  Obj& ChildBefore(const std::string& before, Obj child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Obj& c) { return c.name_ == before; });
    if (it == children_.end()) throw std::logic_error(name_ + " has no child " + before);
    children_.insert(it, std::move(child));
    return *this;
  }

  const std::string& name() const { return name_; }
  // The fields of its one `type` behaviour, to change after the object is built.
  Json& Fields(const std::string& type) {
    Behaviour* found = nullptr;
    for (Behaviour& b : behaviours_)
      if (b.type == type) {
        if (found) throw std::logic_error(name_ + " has more than one " + type);
        found = &b;
      }
    if (!found) throw std::logic_error(name_ + " has no " + type);
    if (found->fields.is_null()) found->fields = Json::object();
    return found->fields;
  }
  // A descendant by path below this object ("Body/Head").
  Obj& Find(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (Obj& c : children_)
      if (c.name_ == first) return slash == std::string::npos ? c : c.Find(path.substr(slash + 1));
    throw std::logic_error(name_ + " has no child " + path);
  }

  Json ToJson() const {
    Json j = {{"name", name_}};
    for (auto& [k, v] : props_.items()) j[k] = v;
    if (!behaviours_.empty()) {
      Json bs = Json::array();
      for (const Behaviour& b : behaviours_) {
        Json bj = {{"type", b.type}};
        if (!b.enabled) bj["enabled"] = false;
        if (!b.fields.is_null()) bj["fields"] = b.fields;
        bs.push_back(std::move(bj));
      }
      j["behaviours"] = std::move(bs);
    }
    if (!children_.empty()) {
      Json cs = Json::array();
      for (const Obj& c : children_) cs.push_back(c.ToJson());
      j["children"] = std::move(cs);
    }
    return j;
  }

private:
  struct Behaviour {
    std::string type;
    Json fields;
    bool enabled;
  };
  Obj& Set(const char* key, Json value) {
    props_[key] = std::move(value);
    return *this;
  }
  std::string name_;
  Json props_ = Json::object();
  std::vector<Behaviour> behaviours_;
  std::vector<Obj> children_;
};

// Scene roots and templates, in load order.
class Scene {
public:
  Scene() = default;
  Scene(std::initializer_list<Obj> objects, std::initializer_list<Obj> templates = {})
      : objects_(objects), templates_(templates) {}

  Obj& Add(Obj o) { return objects_.emplace_back(std::move(o)); }
  // Ahead of every other root, for tests where the order objects start in matters.
  Obj& AddFirst(Obj o) { return *objects_.insert(objects_.begin(), std::move(o)); }
  Obj& Template(Obj t) { return templates_.emplace_back(std::move(t)); }
  // A root or a descendant by path ("Hud/Right/Coins").
  Obj& Find(const std::string& path) { return FindIn(objects_, path); }
  Obj& FindTemplate(const std::string& path) { return FindIn(templates_, path); }

  Json ToJson() const {
    Json j = {{"objects", Json::array()}};
    for (const Obj& o : objects_) j["objects"].push_back(o.ToJson());
    if (!templates_.empty()) {
      j["templates"] = Json::array();
      for (const Obj& t : templates_) j["templates"].push_back(t.ToJson());
    }
    return j;
  }
  std::string Text() const { return ToJson().dump(); }

private:
  static Obj& FindIn(std::vector<Obj>& roots, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (Obj& o : roots)
      if (o.name() == first) return slash == std::string::npos ? o : o.Find(path.substr(slash + 1));
    throw std::logic_error("the scene has no object " + path);
  }
  std::vector<Obj> objects_, templates_;
};

// A world fixture that loads built scenes as well as JSON text.
class SceneWorld : public WorldTest {
protected:
  using WorldTest::Load;
  void Load(const Scene& scene, const std::string& name = "Test") { WorldTest::Load(scene.Text(), name); }
};

}  // namespace orbit::test
