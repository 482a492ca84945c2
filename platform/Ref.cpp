// Object tables of the worlds behind Ref, and the per-world `instance` lookups.
#include "platform/Ref.h"

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/World.h"

namespace orbit {

// The directory starts with one null entry, so the first table gets index 1; the index must be
// read before the push below.
ObjectTable::ObjectTable() : index_(uint32_t(directory().size())), slots_(1) {  // slot 0 is never used
  directory().push_back(this);
}

// The entry is nulled, not erased, because erasing would shift the indices that live references
// hold.
ObjectTable::~ObjectTable() { directory()[index_] = nullptr; }

uint32_t ObjectTable::Acquire(Object* obj, uint32_t* generation) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = uint32_t(slots_.size());
    slots_.push_back(Slot{});
  }
  slots_[slot].object = obj;
  *generation = slots_[slot].generation;
  return slot;
}

void ObjectTable::Release(uint32_t slot) {
  slots_[slot].object = nullptr;
  // Alive compares generations and ignores the object pointer, so this step is what makes old
  // references read null: a Ref taken at generation 1 fails once the slot holds 2, even after
  // Acquire reuses it.
  slots_[slot].generation++;
  freeSlots_.push_back(slot);
}

Object* OwnerOf(Object* o) { return o; }
Object* OwnerOf(Transform* t) { return &t->gameObject(); }
Object* OwnerOf(Behaviour* b) { return &b->gameObject(); }
uint32_t WorldIndexOf(Object* o) { return o->world().objectTable().worldIndex(); }
uint32_t SlotOf(Object* o) { return o->slot(); }
uint32_t GenerationOf(Object* o) { return o->generation(); }

uint32_t NewInstanceKey() {
  static uint32_t next = 0;
  // Keys start at 1, as Instance::Key takes 0 to mean not yet assigned.
  return ++next;
}

Behaviour* InstanceIn(const World* w, uint32_t key) { return w ? w->InstanceOf(key) : nullptr; }
void SetInstanceIn(World& w, uint32_t key, Behaviour* b) { w.SetInstance(key, b); }
World* CurrentWorld() { return World::Current(); }

}  // namespace orbit
