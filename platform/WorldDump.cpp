// The dump: every live object, its transform and its behaviours' fields, as JSON.
#include "platform/Types.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"

namespace orbit {

namespace {

bool Kept(const FieldInfo& f, const TypeInfo& t, DumpPart part) {
  if (part == DumpPart::all) return true;
  const bool look = t.presentation || f.presentation;
  return part == DumpPart::presentation ? look : !look;
}

bool AnyLook(const TypeInfo& t) {
  if (t.presentation) return true;
  for (auto& f : t.fields)
    if (f.presentation) return true;
  return false;
}

// A part only draws when it and everything below it hold behaviours, all of them presentation: a model, an
// effect, the boxes of a look. Empty objects stay, as they may be points the game walks to.
bool OnlyDraws(const Object& o) {
  if (o.behaviours().empty()) return false;
  for (auto& b : o.behaviours())
    if (!b->type().presentation) return false;
  for (auto* c : o.transform().children())
    if (!OnlyDraws(c->gameObject())) return false;
  return true;
}

// The presentation part lists the objects that hold anything of the looks.
bool HoldsLooks(const Object& o) {
  for (auto& b : o.behaviours())
    if (AnyLook(b->type())) return true;
  return false;
}

}  // namespace

Json World::DumpObject(const Object& o, DumpPart part) const {
  Json j = Json::object();
  j["path"] = o.Path();
  j["active"] = o.activeSelf();
  j["tag"] = o.tag;
  j["position"] = FieldTraits<Vec3>::Dump(o.transform().position());
  Json bs = Json::array();
  for (auto& b : o.behaviours()) {
    const TypeInfo& t = b->type();
    if (part == DumpPart::simulation && t.presentation) continue;
    if (part == DumpPart::presentation && !AnyLook(t)) continue;
    Json bj = Json::object();
    bj["type"] = t.name;
    bj["enabled"] = b->enabled();
    Json fields = Json::object();
    for (auto& f : t.fields)
      if (Kept(f, t, part)) fields[f.name] = f.dump(*b);
    bj["fields"] = std::move(fields);
    bs.push_back(std::move(bj));
  }
  j["behaviours"] = std::move(bs);
  return j;
}

Json World::Dump(DumpPart part) const {
  Json j = Json::object();
  j["time"] = DoubleJson(time_.time);
  j["scenes"] = activeScene_.empty() ? Json::array() : Json::array({activeScene_});
  Json prefs = Json::object();
  for (auto& [k, v] : preferences_->values()) prefs[k] = v;
  j["preferences"] = std::move(prefs);
  // Present once a link was asked for, so runs that open none keep their shape.
  if (const auto* links = FindService<UrlOpener>(); links && !links->opened().empty()) {
    Json opened = Json::array();
    for (const auto& o : links->opened())
      opened.push_back(Json{{"time", DoubleJson(o.time)}, {"url", o.url}, {"launched", o.launched}});
    j["linksOpened"] = std::move(opened);
  }
  Json objs = Json::array();
  std::vector<const Object*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    // A part that only draws is left out whole, with everything below it.
    if (part == DumpPart::simulation && OnlyDraws(*o)) continue;
    if (part != DumpPart::presentation || HoldsLooks(*o)) objs.push_back(DumpObject(*o, part));
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  j["objects"] = std::move(objs);
  return j;
}

}  // namespace orbit
