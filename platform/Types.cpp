// The behaviour type registry and the scene-loading context.
#include "platform/Types.h"

#include "platform/World.h"

namespace orbit {

// Looks up behaviour types, their fields and their methods, and resolves the paths and template
// names met while a scene loads. Registry lookups return null when nothing matches, whereas a bad
// object path ends in Fail, which throws a SceneError that says where loading stood. Work that
// needs other objects to exist first is queued through Later.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const std::function<void(Behaviour&)>* TypeInfo::FindMethod(std::string_view n) const {
  for (auto& m : methods)
    if (m.first == n) return &m.second;
  return nullptr;
}

// Built on first use, so registrars running during static initialisation in other source files can
// call it in any order.
TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry r;
  return r;
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  // byType_ borrows the pointer that byName_ owns, so it must be taken before the move empties
  // info.
  byType_[info->type] = info.get();
  byName_[info->name] = std::move(info);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

void LoadContext::Fail(const std::string& message) const {
  // Empty parts are left out; with all set, the text reads like: a.json: object "Ship": field
  // "speed": message.
  std::string where = file;
  if (!objectPath.empty()) where += ": object \"" + objectPath + "\"";
  if (!field.empty()) where += ": field \"" + field + "\"";
  throw SceneError(where + ": " + message + (within.empty() ? "" : " (" + within + ")"));
}

// Follows every sibling with a matching name, not just the first, so that the caller can detect an
// ambiguous path. A used-up path means from itself is a match.
static void FindMatches(Transform* from, const std::string& path, size_t start, std::vector<Transform*>& out) {
  if (start >= path.size()) {
    out.push_back(from);
    return;
  }
  size_t slash = path.find('/', start);
  std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  size_t next = slash == std::string::npos ? path.size() : slash + 1;
  if (part.empty() || part == ".") {
    FindMatches(from, path, next, out);
    return;
  }
  for (Transform* c : from->children())
    if (c->gameObject().name == part) FindMatches(c, path, next, out);
}

Object* LoadContext::FindObject(const std::string& path) const {
  std::vector<Transform*> matches;
  const bool fromScene = !path.empty() && path[0] == '/';
  if (root && !fromScene) {
    FindMatches(&root->transform(), path, 0, matches);
  } else {
    // For "/Ship/Gun" start is 1, first becomes "Ship" and next is 6, where "Gun" begins.
    const size_t start = fromScene ? 1 : 0;
    size_t slash = path.find('/', start);
    std::string first = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    size_t next = slash == std::string::npos ? path.size() : slash + 1;
    // A copy made at run time has no scene being loaded: the live roots stand in.
    std::vector<Object*> live;
    if (!sceneRoots && !persistentRoots && world) live = world->roots();
    for (auto* roots : {sceneRoots, persistentRoots, &live}) {
      // A later list is searched only if the earlier ones gave nothing, so an object of the scene
      // hides a persistent one at the same path instead of clashing with it.
      if (!roots || !matches.empty()) continue;
      for (Object* r : *roots)
        if (r->name == first) FindMatches(&r->transform(), path, next, matches);
    }
  }
  if (matches.empty()) Fail("no object at path \"" + path + "\"");
  if (matches.size() > 1) Fail("path \"" + path + "\" names more than one object");
  return &matches[0]->gameObject();
}

const Template* LoadContext::FindTemplate(const std::string& name) const {
  // The leading '@' is optional here: "@Bullet" and "Bullet" name the same template.
  std::string n = (!name.empty() && name[0] == '@') ? name.substr(1) : name;
  return world->ResolveTemplate(n, const_cast<LoadContext&>(*this));
}

// f is stored, not run, so whatever it captures must live until the queue is run; fixups must be
// set.
void LoadContext::Later(std::function<void()> f) const { fixups->push_back(std::move(f)); }

}  // namespace orbit
