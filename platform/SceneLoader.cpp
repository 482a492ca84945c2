// Scene loading: scene files and their fragments read and checked, objects and templates built from them.
#include <stdexcept>

#include "platform/Types.h"
#include "platform/World.h"

#include <algorithm>
#include <map>

#include "platform/JsonText.h"

namespace orbit {

// One parsed scene or fragment, with the label that messages show for it. ReadSceneDocument also
// compares these labels to find a file that is included twice.
struct World::SceneDoc {
  std::string file;
  Json doc;
};

// Text registered here wins over a file of the same name, for scenes, prefabs and includes alike,
// since all three look in sceneSources_ first. Registering a name again replaces its text.
void World::RegisterSceneSource(const std::string& name, std::string jsonText) {
  sceneSources_[name] = std::move(jsonText);
}

// Registered names are taken as they are. The other checks apply to names that become part of a
// file path, so a scene on disk has to sit directly in scenes/, while a registered one may have
// '/' in its name.
bool World::SceneExists(const std::string& name) const {
  if (sceneSources_.count(name)) return true;
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  return Files::Exists(options_.assetDir + "/scenes/" + name + ".json");
}

// Returns the scene's JSON text and sets *file to the label for error messages: the path for a
// file, or scene "name" for registered text.
std::string World::SceneText(const std::string& name, std::string* file) const {
  auto it = sceneSources_.find(name);
  if (it != sceneSources_.end()) {
    *file = "scene \"" + name + "\"";
    return it->second;
  }
  if (!SceneExists(name)) throw SceneError("unknown scene \"" + name + "\"");
  *file = options_.assetDir + "/scenes/" + name + ".json";
  auto text = Files::ReadAllText(*file);
  if (!text) throw SceneError(*file + ": cannot be read");
  return *text;
}

// Only notes the request, so it can be called from a running handler. A second call before the
// change happens replaces the first, and an unknown name throws here with the earlier request left
// in place.
void World::LoadScene(const std::string& name) {
  if (!SceneExists(name)) throw SceneError("unknown scene \"" + name + "\"");
  pendingScene_ = name;
}

void World::LoadSceneNow(const std::string& name) {
  // Swapping scenes under a running frame would free objects that handlers are still using.
  if (inFrame_ || treeLocked()) throw std::logic_error("LoadSceneNow called during a frame or a handler; use LoadScene");
  if (!SceneExists(name)) throw SceneError("unknown scene \"" + name + "\"");
  pendingScene_ = name;
  ProcessSceneChange();
}

// Finds scene templates and also prefab files that ResolveTemplate has read before, as both live
// in templates_. Returns null for an unknown name.
const Template* World::FindTemplate(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

// Rejects misspelt keys, which would otherwise be ignored without a word. Like the rest of the
// loader, it relies on Fail not returning.
static void CheckKeys(const Json& def, std::initializer_list<const char*> allowed, LoadContext& ctx) {
  for (auto& [k, v] : def.items()) {
    bool ok = false;
    for (const char* a : allowed)
      if (k == a) ok = true;
    if (!ok) ctx.Fail("unknown key \"" + k + "\"");
  }
}

// ---------------------------------------------------------------- instances
//
// An object definition that names "instance" is a copy of a template or a prefab file, expanded once at load:
//
//   {"instance": "Look_Desk",            a template of the loaded scenes, or, for a name with '/', a prefab file
//                                        under scenes/ ("prefabs/Desk" is scenes/prefabs/Desk.json: one object
//                                        definition, which may carry a "comment")
//    "name": "Desk2",                    these replace the copy's own: "name", "tag", "active", "position",
//    "position": [1, 0, 2],              "rotation", "scale"
//    "set": {"Queue/Point3/position": [0, 0, 1],    any value of the copy, by path: the objects below the
//            "Pile/Payment.maxItemAmount": 400,     instance root by name, then a property: one of the keys
//            "Animator.states": ["door"]},          above, or "Type.field" of that object's Type behaviour
//    "behaviours": [{"type": "Client"}]}  added to the copy's root ahead of the template's own, so a character
//                                        can wear a look written once
//
// References inside an instance (its template's and its "set" values) resolve below the instance root, as in
// a copy made at run time; a path that starts with '/' resolves from the scene roots. A "set" path that goes
// into a nested instance is handed to that instance, so its values resolve below the nested root.
// Templates and prefab files may be instances themselves.

namespace {

constexpr const char* kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale"};

bool IsObjectKey(const std::string& k) {
  for (const char* o : kObjectKeys)
    if (k == o) return true;
  return false;
}

// Keeps the path built from a name below scenes/: "prefabs/Desk" passes, while "/Desk", "../Desk"
// and a name with a space or a backslash do not. Single dots are allowed.
bool SafeSceneName(const std::string& n) {
  return !n.empty() && n.find("..") == std::string::npos && n[0] != '/' &&
         n.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./") == std::string::npos;
}

}  // namespace

// Looks among the known templates first, then in the registered sources, then on disk. A prefab is
// parsed once and kept in templates_ under its full name, so later instances of it skip the file.
// The result is owned by templates_.
const Template* World::ResolveTemplate(const std::string& name, LoadContext& ctx) {
  if (const Template* t = FindTemplate(name)) return t;
  if (name.find('/') == std::string::npos) ctx.Fail("no template named \"" + name + "\"");
  if (!SafeSceneName(name)) ctx.Fail("bad prefab name \"" + name + "\"");
  std::string file = options_.assetDir + "/scenes/" + name + ".json";
  std::string text;
  if (auto src = sceneSources_.find(name); src != sceneSources_.end()) {
    file = "scene \"" + name + "\"";
    text = src->second;
  } else if (auto t = Files::ReadAllText(file)) {
    text = *t;
  } else {
    ctx.Fail("prefab file " + file + " cannot be read");
  }
  // Parsing with exceptions off yields a discarded value on bad input, so the failure can be
  // reported through ctx with the object's path and the file.
  Json def = Json::parse(text, nullptr, false);
  if (def.is_discarded()) ctx.Fail("prefab file " + file + " is not valid JSON");
  if (!def.is_object()) ctx.Fail("prefab file " + file + " must hold one object definition");
  // BuildObject accepts no "comment" key in an object, so it has to go before the definition is
  // stored.
  def.erase("comment");
  // The entry is made only after the checks above, so a broken prefab leaves nothing behind for
  // FindTemplate to return.
  auto& slot = templates_[name];
  slot = std::make_unique<Template>();
  slot->name = name;
  slot->file = file;
  slot->definition = std::move(def);
  return slot.get();
}

Json World::ExpandInstance(const Json& def, LoadContext& ctx, int depth) {
  const std::string parentPath = ctx.objectPath;
  const Json& ref = def["instance"];
  std::string own = def.contains("name") && def["name"].is_string() ? def["name"].get<std::string>() : "";
  const std::string tname = ref.is_string() ? ref.get<std::string>() : "";
  // Until the template gives it a name, messages call an unnamed instance after its template.
  const std::string shown = own.empty() ? tname : own;
  ctx.objectPath = parentPath.empty() ? shown : parentPath + "/" + shown;
  if (tname.empty()) ctx.Fail("\"instance\" must name a template or a prefab file");
  const Template* t = ResolveTemplate(tname, ctx);
  if (depth > 16) ctx.Fail("instances nest too deep (does \"" + tname + "\" name itself?)");
  const std::string here = "instance of \"" + tname + "\" from " + t->file;
  const std::string within = ctx.within.empty() ? here : here + ", in " + ctx.within;
  ctx.within = within;
  // The template may be an instance itself: expand from the inside out.
  Json out = t->definition.contains("instance") ? ExpandInstance(t->definition, ctx, depth + 1) : t->definition;
  ctx.within = within;
  if (own.empty() && out.contains("name") && out["name"].is_string()) own = out["name"].get<std::string>();
  ctx.objectPath = parentPath.empty() ? own : parentPath + "/" + own;

  for (auto& [k, v] : def.items())
    if (k != "instance" && k != "set" && k != "behaviours" && !IsObjectKey(k))
      ctx.Fail("unknown key \"" + k + "\" in an instance");
  for (const char* k : kObjectKeys)
    if (auto it = def.find(k); it != def.end()) out[k] = *it;
  if (auto it = def.find("behaviours"); it != def.end()) {
    if (!it->is_array()) ctx.Fail("\"behaviours\" must be an array");
    Json all = *it;
    if (auto own = out.find("behaviours"); own != out.end() && own->is_array())
      for (const Json& b : *own) all.push_back(b);
    out["behaviours"] = std::move(all);
  }

  if (auto it = def.find("set"); it != def.end()) {
    if (!it->is_object()) ctx.Fail("\"set\" must be an object of paths and values");
    for (auto& [path, value] : it->items()) {
      ctx.field = path;
      const size_t slash = path.rfind('/');
      const std::string prop = slash == std::string::npos ? path : path.substr(slash + 1);
      Json* node = &out;
      std::string rest = slash == std::string::npos ? "" : path.substr(0, slash);
      bool handedOn = false;
      while (!rest.empty()) {
        const size_t s = rest.find('/');
        const std::string part = rest.substr(0, s);
        rest = s == std::string::npos ? "" : rest.substr(s + 1);
        Json* found = nullptr;
        if (auto ch = node->find("children"); ch != node->end() && ch->is_array())
          for (Json& c : *ch) {
            std::string cname = c.is_object() && c.contains("name") && c["name"].is_string()
                                    ? c["name"].get<std::string>()
                                    : "";
            if (cname.empty() && c.is_object() && c.contains("instance") && c["instance"].is_string()) {
              const Template* ct = ResolveTemplate(c["instance"].get<std::string>(), ctx);
              cname = ct->definition.value("name", std::string());
            }
            if (cname != part) continue;
            if (found) ctx.Fail("\"" + part + "\" names more than one child in the template");
            found = &c;
          }
        if (!found) ctx.Fail("the template has no object \"" + path.substr(0, slash) + "\"");
        node = found;
        if (node->contains("instance")) {
          // A nested instance reads the rest of the path itself.
          std::string inner = rest.empty() ? prop : rest + "/" + prop;
          if (rest.empty() && IsObjectKey(prop)) (*node)[prop] = value;
          else (*node)["set"][inner] = value;
          handedOn = true;
          break;
        }
      }
      if (handedOn) continue;
      if (IsObjectKey(prop)) {
        (*node)[prop] = value;
        continue;
      }
      const size_t dot = prop.find('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 == prop.size())
        ctx.Fail("a \"set\" path ends in an object key or \"Type.field\"");
      const std::string type = prop.substr(0, dot), fieldName = prop.substr(dot + 1);
      const TypeInfo* ti = TypeRegistry::Get().Find(type);
      if (!ti) ctx.Fail("unknown behaviour type \"" + type + "\"");
      if (!ti->FindField(fieldName)) ctx.Fail("behaviour " + type + " has no field \"" + fieldName + "\"");
      Json* target = nullptr;
      if (auto bs = node->find("behaviours"); bs != node->end() && bs->is_array())
        for (Json& b : *bs)
          if (b.is_object() && b.value("type", std::string()) == type) {
            if (target) ctx.Fail("the object has more than one " + type + ": the path is ambiguous");
            target = &b;
          }
      if (!target) ctx.Fail("the template's object has no " + type + " behaviour");
      (*target)["fields"][fieldName] = value;
    }
    ctx.field.clear();
  }
  ctx.objectPath = parentPath;
  out.erase("instance");
  return out;
}

// Levels of children under a root object.
constexpr int kMaxObjectDepth = 64;
// Objects one scene (or one copy of a template) may build. Depth alone does not bound it: a template of two copies
// of a template of two copies... doubles at each level. The first level holds a few thousand.
constexpr size_t kMaxSceneObjects = 50000;

// The outermost template of an expansion, from the chain of instances in a message ("instance of "A" from f, in
// instance of "B" from g" gives B): the one whose copies made the scene too big.
static std::string OutermostTemplate(const std::string& within) {
  const size_t at = within.rfind("instance of \"");
  if (at == std::string::npos) return {};
  const size_t from = at + 13, to = within.find('"', from);
  return within.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

Object* World::BuildObject(const Json& def, Transform* parent, LoadContext& ctx, bool scopeRoot) {
  std::vector<std::pair<Behaviour*, const Json*>> fields;
  std::string parentPath = ctx.objectPath;
  if (!def.is_object()) ctx.Fail("an object must be a JSON object");
  if (def.contains("instance")) {
    const std::string within = ctx.within;
    const Json expanded = ExpandInstance(def, ctx, 0);
    Object* o = BuildObject(expanded, parent, ctx, true);
    ctx.within = within;
    return o;
  }
  auto nameIt = def.find("name");
  if (nameIt == def.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
    ctx.Fail("an object needs a non-empty \"name\"");
  std::string name = nameIt->get<std::string>();
  if (name.find('/') != std::string::npos) ctx.Fail("object name \"" + name + "\" may not contain '/'");
  // Deep nesting would overflow the stack of this recursive builder; no real scene comes near the limit.
  if (std::count(parentPath.begin(), parentPath.end(), '/') + 1 >= kMaxObjectDepth)
    ctx.Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels under \"" +
             parentPath.substr(0, parentPath.find('/')) + "\"");
  ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
  ctx.field.clear();
  if (++ctx.objectsBuilt > kMaxSceneObjects) {
    // Not ctx.Fail: the whole chain of instances of a doubling template would make a message kilobytes long.
    const std::string t = OutermostTemplate(ctx.within);
    throw SceneError(ctx.file + ": object \"" + ctx.objectPath + "\": more than " + std::to_string(kMaxSceneObjects) +
                     " objects" + (t.empty() ? std::string() : " (the copies of template \"" + t + "\" go past it)"));
  }
  CheckKeys(def, {"name", "tag", "active", "position", "rotation", "scale", "behaviours", "children"}, ctx);

  Object* raw = NewObject(name, parent);
  Object* outerRoot = ctx.root;
  if (scopeRoot) ctx.root = raw;
  auto field = [&](const char* key, auto& target) {
    auto it = def.find(key);
    if (it == def.end()) return;
    ctx.field = key;
    FieldTraits<std::decay_t<decltype(target)>>::Load(*it, target, ctx);
    ctx.field.clear();
  };
  field("tag", raw->tag);
  field("active", raw->activeSelf_);
  field("position", raw->transform_.localPosition_);
  field("rotation", raw->transform_.localRotation_);
  field("scale", raw->transform_.localScale_);
  raw->transform_.Invalidate();

  if (auto it = def.find("behaviours"); it != def.end()) {
    if (!it->is_array()) ctx.Fail("\"behaviours\" must be an array");
    for (const Json& bdef : *it) {
      if (!bdef.is_object() || !bdef.contains("type") || !bdef["type"].is_string())
        ctx.Fail("a behaviour needs a \"type\"");
      std::string typeName = bdef["type"].get<std::string>();
      const TypeInfo* t = TypeRegistry::Get().Find(typeName);
      if (!t) ctx.Fail("unknown behaviour type \"" + typeName + "\"");
      for (auto& [k, v] : bdef.items())
        if (k != "type" && k != "enabled" && k != "fields")
          ctx.Fail("behaviour " + typeName + ": unknown key \"" + k + "\"");
      std::unique_ptr<Behaviour> b = t->create();
      b->object_ = raw;
      if (auto e = bdef.find("enabled"); e != bdef.end()) {
        if (!e->is_boolean()) ctx.Fail("behaviour " + typeName + ": \"enabled\" must be true or false");
        b->enabled_ = e->get<bool>();
      }
      Behaviour* braw = b.get();
      raw->behaviours_.push_back(std::move(b));
      braw->index_ = behaviours_.size();
      behaviours_.push_back(braw);
      handlersStale_ = true;
      if (auto f = bdef.find("fields"); f != bdef.end()) {
        if (!f->is_object()) ctx.Fail("behaviour " + typeName + ": \"fields\" must be an object");
        fields.emplace_back(braw, &*f);
      }
    }
  }
  // Fields are read once the object's own behaviours exist; references wait for the whole tree.
  for (auto& [b, fdef] : fields) {
    const TypeInfo& t = b->type();
    for (auto& [k, v] : fdef->items()) {
      const FieldInfo* fi = t.FindField(k);
      ctx.field = k;
      if (!fi) ctx.Fail("behaviour " + t.name + " has no field \"" + k + "\"");
      fi->load(*b, v, ctx);
    }
    ctx.field.clear();
  }
  if (auto it = def.find("children"); it != def.end()) {
    if (!it->is_array()) ctx.Fail("\"children\" must be an array");
    for (const Json& c : *it) BuildObject(c, &raw->transform_, ctx);
  }
  ctx.objectPath = parentPath;
  ctx.root = outerRoot;
  return raw;
}

// A document's "set": {"/Places/Place_Room1/ObjectsToCreate.tutArrow": "/Tutorial/Tut3", ...} gives a field of a
// behaviour of an object built by any document of the scene, so a fragment can link its objects into others'
// without editing them. Paths are from the scene roots; the last segment is "Type.field".
void World::ApplySceneSet(const Json& set, LoadContext& ctx) {
  if (!set.is_object()) ctx.Fail("\"set\" must be an object of \"path/Type.field\": value");
  for (auto& [key, value] : set.items()) {
    ctx.objectPath.clear();
    ctx.field = key;
    const size_t slash = key.rfind('/');
    const size_t dot = key.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (slash == std::string::npos || slash == 0 || dot == std::string::npos || dot == slash + 1 || dot + 1 == key.size())
      ctx.Fail("a \"set\" key is an object path, then /Type.field");
    const std::string path = key.substr(0, slash);
    const std::string typeName = key.substr(slash + 1, dot - slash - 1);
    const std::string fieldName = key.substr(dot + 1);
    Object* o = ctx.FindObject(path[0] == '/' ? path : "/" + path);
    ctx.objectPath = o->Path();
    Behaviour* target = nullptr;
    for (auto& b : o->behaviours_)
      if (b && b->type().name == typeName) {
        if (target) ctx.Fail("the object has more than one " + typeName);
        target = b.get();
      }
    if (!target) ctx.Fail("the object has no " + typeName + " behaviour");
    const FieldInfo* fi = target->type().FindField(fieldName);
    if (!fi) ctx.Fail("behaviour " + typeName + " has no field \"" + fieldName + "\"");
    ctx.field = fieldName;
    fi->load(*target, value, ctx);
  }
  ctx.objectPath.clear();
  ctx.field.clear();
}

// A scene file may include fragment files (same format, under scenes/), so parts of a level can live apart.
void World::ReadSceneDocument(const std::string& file, const std::string& text, std::vector<SceneDoc>& out,
                              int depth) const {
  LoadContext ctx;
  ctx.world = const_cast<World*>(this);
  ctx.file = file;
  for (const SceneDoc& earlier : out)
    if (earlier.file == file) ctx.Fail("included twice: the includes form a cycle or name one fragment twice");
  if (depth > 8) ctx.Fail("includes nest deeper than 8 fragments");
  std::string error;
  Json doc = ParseJsonText<Json>(text, &error);
  if (doc.is_discarded()) ctx.Fail(error);
  if (!doc.is_object()) ctx.Fail("a scene must be a JSON object");
  CheckKeys(doc, {"name", "objects", "templates", "comment", "include", "set"}, ctx);
  out.push_back(SceneDoc{file, std::move(doc)});
  const Json& d = out.back().doc;
  if (auto it = d.find("include"); it != d.end()) {
    if (!it->is_array()) ctx.Fail("\"include\" must be an array of fragment names");
    Json includes = *it;  // out may grow and move
    for (const Json& inc : includes) {
      if (!inc.is_string()) ctx.Fail("\"include\" must be an array of fragment names");
      std::string n = inc.get<std::string>();
      bool safe = !n.empty() && n.find("..") == std::string::npos && n[0] != '/' &&
                  n.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./") ==
                      std::string::npos;
      if (!safe) ctx.Fail("bad include name \"" + n + "\"");
      std::string incFile = options_.assetDir + "/scenes/" + n + ".json";
      std::string incText;
      if (auto src = sceneSources_.find(n); src != sceneSources_.end()) {
        incFile = "scene \"" + n + "\"";
        incText = src->second;
      } else if (auto t = Files::ReadAllText(incFile)) {
        incText = *t;
      } else {
        ctx.Fail("included fragment \"" + n + "\" cannot be read");
      }
      ReadSceneDocument(incFile, incText, out, depth + 1);
    }
  }
}

void World::BuildScene(const std::string& name) {
  std::string file;
  std::string text = SceneText(name, &file);
  std::vector<SceneDoc> docs;
  ReadSceneDocument(file, text, docs, 0);

  // Every template is checked before any is stored, so a bad scene leaves the earlier scene's templates as they were.
  // Within one scene a name means one template: a second one would silently replace the first.
  std::map<std::string, std::string> definedIn;
  for (auto& sd : docs) {
    LoadContext ctx;
    ctx.world = this;
    ctx.file = sd.file;
    auto it = sd.doc.find("templates");
    if (it == sd.doc.end()) continue;
    if (!it->is_array()) ctx.Fail("\"templates\" must be an array");
    for (const Json& t : *it) {
      if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) ctx.Fail("a template needs a \"name\"");
      const std::string tname = t["name"].get<std::string>();
      auto [earlier, fresh] = definedIn.emplace(tname, sd.file);
      if (!fresh)
        ctx.Fail("template \"" + tname + "\" is defined twice" +
                 (earlier->second == sd.file ? std::string(" in this file") : " (first in " + earlier->second + ")"));
      // A name with '/' is how instances reach a prefab file: a template of that name would hide the file.
      if (tname.find('/') != std::string::npos &&
          (sceneSources_.count(tname) ||
           (SafeSceneName(tname) && Files::Exists(options_.assetDir + "/scenes/" + tname + ".json"))))
        ctx.Fail("template \"" + tname + "\" has the name of a prefab file, which it would hide");
    }
  }
  for (auto& sd : docs) {
    if (auto it = sd.doc.find("templates"); it != sd.doc.end()) {
      for (const Json& t : *it) {
        std::string tname = t["name"].get<std::string>();
        auto& slot = templates_[tname];
        if (!slot) slot = std::make_unique<Template>();
        // Updated in place: prefabs held by persistent objects keep pointing at it.
        slot->name = tname;
        slot->file = sd.file;
        slot->definition = t;
      }
    }
  }

  std::vector<Object*> sceneRoots;
  std::vector<Object*> persistentRoots = roots_;
  std::vector<std::function<void()>> fixups;
  LoadContext ctx;
  ctx.world = this;
  ctx.sceneRoots = &sceneRoots;
  ctx.persistentRoots = &persistentRoots;
  ctx.fixups = &fixups;
  size_t firstObject = objects_.size();
  size_t firstBehaviour = behaviours_.size();
  try {
    for (auto& sd : docs) {
      ctx.file = sd.file;
      if (auto it = sd.doc.find("objects"); it != sd.doc.end()) {
        if (!it->is_array()) ctx.Fail("\"objects\" must be an array");
        for (const Json& def : *it) sceneRoots.push_back(BuildObject(def, nullptr, ctx));
      }
    }
    // Then each document's values for objects of the others, in include order; their references resolve after
    // the objects' own, so they win.
    for (auto& sd : docs) {
      ctx.file = sd.file;
      if (auto it = sd.doc.find("set"); it != sd.doc.end()) ApplySceneSet(*it, ctx);
    }
    for (auto& f : fixups) f();
  } catch (...) {
    // Leave the world as it was before the bad scene.
    behaviours_.resize(firstBehaviour);
    handlersStale_ = true;
    while (objects_.size() > firstObject) objects_.pop_back();
    throw;
  }
  activeScene_ = name;
  ++scenesLoaded_;
  for (Object* r : sceneRoots) roots_.push_back(r);
  for (auto& [k, s] : services_) s->SceneLoaded();
  for (Object* r : sceneRoots) MakeLive(r);
}

// Builds a copy of the template as a reference scope of its own. The given position and rotation
// are applied after the build, in place of the template's, and before MakeLive, so the copy goes
// live where it belongs.
Object* World::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  MakeCurrent();
  LoadContext ctx;
  ctx.world = this;
  ctx.file = t.file + ": template \"" + t.name + "\"";
  std::vector<std::function<void()>> fixups;
  ctx.fixups = &fixups;
  Object* root = BuildObject(t.definition, parent, ctx, true);
  for (auto& f : fixups) f();
  // roots_ lists top-level objects only; a copy with a parent is reached through that parent.
  if (!parent) roots_.push_back(root);
  root->transform_.SetPosition(position);
  root->transform_.SetRotation(rotation);
  MakeLive(root);
  return root;
}

}  // namespace orbit
