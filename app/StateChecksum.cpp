// The per-field state checksum that recordings carry and replays compare.
#include "app/StateChecksum.h"

#include <cstring>

#include "platform/Types.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"

namespace orbit {

namespace {

// Folds a world's simulation state into one running hash per named slot, then folds those slots
// into a total. Compute resets the hashes, walks the objects depth first, mixes each value into
// the slot of its field, and at the end publishes the slots in the order the walk first touched
// them. The mixing helpers chain a hash from call to call, so the order of values counts as much
// as the values do. Slot names and the type cache outlive a call, so later runs reuse their
// indices.
constexpr uint64_t kSeed = 0xcbf29ce484222325ull;

inline uint64_t Mix(uint64_t h, uint64_t v) {
  // One splitmix round per word: far fewer steps than byte-wise FNV, and every input bit reaches every output bit.
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

// The length goes in first, so moving a character from one string to the next changes what is
// mixed, and so does a trailing zero byte that the padded tail word would hide. An 11-byte string
// mixes 11, one full word and a word holding the last 3 bytes.
uint64_t MixBytes(uint64_t h, const char* p, size_t n) {
  h = Mix(h, n);
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = Mix(h, w);
  }
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  return Mix(h, w);
}

uint64_t MixString(uint64_t h, const std::string& s) { return MixBytes(h, s.data(), s.size()); }

// The bit pattern is hashed, not the value, so 0.0 and -0.0 differ.
uint64_t MixDouble(uint64_t h, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return Mix(h, bits);
}

// The type is mixed ahead of the value, so true, a signed 1 and an unsigned 1 feed in different
// words; null adds nothing beyond its type. Arrays and objects add their size too, which keeps
// [[1],2] and [[1,2]] distinct.
uint64_t MixJson(uint64_t h, const Json& j) {
  h = Mix(h, uint64_t(j.type()));
  switch (j.type()) {
    case Json::value_t::boolean: return Mix(h, j.get<bool>());
    case Json::value_t::number_integer: return Mix(h, uint64_t(j.get<int64_t>()));
    case Json::value_t::number_unsigned: return Mix(h, j.get<uint64_t>());
    case Json::value_t::number_float: return MixDouble(h, j.get<double>());
    case Json::value_t::string: return MixString(h, j.get_ref<const std::string&>());
    case Json::value_t::array:
      h = Mix(h, j.size());
      for (const Json& e : j) h = MixJson(h, e);
      return h;
    case Json::value_t::object:
      h = Mix(h, j.size());
      for (auto& [k, v] : j.items()) h = MixJson(MixString(h, k), v);
      return h;
    default: return h;
  }
}

// What only draws, as the dump's simulation part leaves it out: an object whose behaviours, and those of
// everything below it, are all presentation.
bool OnlyDraws(const Object& o) {
  // A bare object counts as simulation, so its name and position are still hashed.
  if (o.behaviours().empty()) return false;
  for (const auto& b : o.behaviours())
    if (!b->type().presentation) return false;
  for (const Transform* c : o.transform().children())
    if (!OnlyDraws(c->gameObject())) return false;
  return true;
}

// Slots the walk always has, in this order.
enum FixedSlot : size_t { kTime, kScene, kPreferences, kLinks, kPath, kActive, kTag, kPosition, kFixedSlots };

}  // namespace

// Fills from the right, so 0x1af in 4 digits gives 01af, and bits beyond the requested digits are
// dropped.
std::string HashHex(uint64_t h, int digits) {
  static const char hex[] = "0123456789abcdef";
  std::string s(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i, h >>= 4) s[size_t(i)] = hex[h & 15];
  return s;
}

bool ParseHashHex(const std::string& text, uint64_t& out, size_t digits) {
  if (text.size() != digits) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | uint64_t(d);
  }
  out = v;
  return true;
}

size_t StateChecksum::Slot(const std::string& name) {
  names_.push_back(name);
  hashes_.push_back(kSeed);
  seen_.push_back(false);
  return names_.size() - 1;
}

// Reserves a run of consecutive slots when a type is first met: with first = 8 and three fields, 8
// is the enabled flag and 9 to 11 are the fields. Presentation fields get a slot as well, which
// keeps first + 1 + i valid in Compute.
size_t StateChecksum::TypeSlots(const TypeInfo& type) {
  if (auto it = typeSlots_.find(&type); it != typeSlots_.end()) return it->second;
  const size_t first = Slot(type.name + ".enabled");
  for (const FieldInfo& f : type.fields) Slot(type.name + "." + f.name);
  typeSlots_.emplace(&type, first);
  return first;
}

void StateChecksum::Compute(World& world) {
  if (names_.empty())
    for (const char* n : {"time", "scene", "preferences", "linksOpened", "Object.path", "Object.active", "Object.tag",
                          "Object.position"})
      Slot(n);
  std::fill(hashes_.begin(), hashes_.end(), kSeed);
  std::fill(seen_.begin(), seen_.end(), false);
  // The order the walk first touches a slot in; fixed slots come first, as the dump has them.
  std::vector<size_t> order;
  order.reserve(names_.size());
  // Slot indices depend on which types earlier calls met, so the total follows the order of first
  // touch instead; a reused checksum and a fresh one then agree on the same world.
  auto touch = [&](size_t s) -> uint64_t& {
    if (!seen_[s]) {
      seen_[s] = true;
      order.push_back(s);
    }
    return hashes_[s];
  };
  touch(kTime) = MixDouble(kSeed, world.time().time);
  touch(kScene) = MixString(kSeed, world.activeScene());
  uint64_t& prefs = touch(kPreferences);
  for (auto& [k, v] : world.preferences().values()) prefs = Mix(MixString(prefs, k), uint64_t(int64_t(v)));
  // Whether a desktop handler was started is the machine's business, not the game's: a replay never starts one.
  if (const auto* links = world.FindService<UrlOpener>(); links && !links->opened().empty()) {
    uint64_t& l = touch(kLinks);
    for (const auto& o : links->opened()) l = MixString(MixDouble(l, o.time), o.url);
  }
  std::vector<const Object*> stack;
  // Pushed in reverse, so the stack pops the first root first; children get the same treatment
  // below.
  for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    if (OnlyDraws(*o)) continue;  // and so does everything below it
    uint64_t& path = touch(kPath);
    path = MixString(path, o->name);
    path = Mix(path, o->transform().childCount());
    uint64_t& active = touch(kActive);
    active = Mix(active, o->activeSelf());
    uint64_t& tag = touch(kTag);
    tag = MixString(tag, o->tag);
    uint64_t& pos = touch(kPosition);
    const Vec3 p = o->transform().position();
    pos = MixDouble(MixDouble(MixDouble(pos, p.x), p.y), p.z);
    for (const auto& b : o->behaviours()) {
      const TypeInfo& t = b->type();
      if (t.presentation) continue;
      // May append slots and move hashes_, so it has to run before touch hands out a reference;
      // path, active, tag and pos are no longer used by now.
      const size_t first = TypeSlots(t);
      uint64_t& en = touch(first);
      en = Mix(en, b->enabled());
      for (size_t i = 0; i < t.fields.size(); ++i) {
        if (t.fields[i].presentation) continue;
        uint64_t& f = touch(first + 1 + i);
        f = MixJson(f, t.fields[i].dump(*b));
      }
    }
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  fields.clear();
  total = kSeed;
  for (size_t s : order) {
    fields.push_back(Field{names_[s], FieldHash(hashes_[s])});
    total = Mix(MixString(total, names_[s]), hashes_[s]);
  }
}

}  // namespace orbit
