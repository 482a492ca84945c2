// The table of live object slots behind Ref.
#include "platform/Ref.h"

#include "platform/Behaviour.h"
#include "platform/Object.h"

namespace orbit {

std::vector<ObjectTable::Slot>& ObjectTable::slots() {
  static std::vector<Slot> s(1);  // slot 0 is never used, so a default Ref never matches
  return s;
}
std::vector<uint32_t>& ObjectTable::freeSlots() {
  static std::vector<uint32_t> f;
  return f;
}

uint32_t ObjectTable::Acquire(Object* obj, uint32_t* generation) {
  auto& s = slots();
  auto& f = freeSlots();
  uint32_t slot;
  if (!f.empty()) {
    slot = f.back();
    f.pop_back();
  } else {
    slot = uint32_t(s.size());
    s.push_back(Slot{});
  }
  s[slot].object = obj;
  *generation = s[slot].generation;
  return slot;
}

void ObjectTable::Release(uint32_t slot) {
  auto& s = slots();
  s[slot].object = nullptr;
  s[slot].generation++;
  freeSlots().push_back(slot);
}

size_t ObjectTable::LiveCount() {
  size_t n = 0;
  for (auto& s : slots())
    if (s.object) ++n;
  return n;
}

Object* OwnerOf(Object* o) { return o; }
Object* OwnerOf(Transform* t) { return &t->gameObject(); }
Object* OwnerOf(Behaviour* b) { return &b->gameObject(); }
uint32_t SlotOf(Object* o) { return o->slot(); }
uint32_t GenerationOf(Object* o) { return o->generation(); }

}  // namespace orbit
