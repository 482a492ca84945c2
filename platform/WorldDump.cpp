// The dump: every live object, its transform and its behaviours' fields, as JSON.
#include "platform/Types.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"

namespace orbit {

Json World::DumpObject(const Object& o) const {
  Json j = Json::object();
  j["path"] = o.Path();
  j["active"] = o.activeSelf();
  j["tag"] = o.tag;
  j["position"] = FieldTraits<Vec3>::Dump(o.transform().position());
  Json bs = Json::array();
  for (auto& b : o.behaviours()) {
    Json bj = Json::object();
    const TypeInfo& t = b->type();
    bj["type"] = t.name;
    bj["enabled"] = b->enabled();
    Json fields = Json::object();
    for (auto& f : t.fields) fields[f.name] = f.dump(*b);
    bj["fields"] = std::move(fields);
    bs.push_back(std::move(bj));
  }
  j["behaviours"] = std::move(bs);
  return j;
}

Json World::Dump() const {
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
    objs.push_back(DumpObject(*o));
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  j["objects"] = std::move(objs);
  return j;
}

}  // namespace orbit
