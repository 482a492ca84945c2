// A room: its creation effect when built during play, and the readiness check after each cleaning.
#include "guests/Room.h"

#include "guests/GuestLevelState.h"
#include "guests/UseObject.h"
#include "platform/EffectPool.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Spawns an optional effect when the room starts in a level whose readyToStart is already set, and
// decides when the room's main station may take guests again. CheckedIfReady reads the isReady
// flag of the listed stations and, once none is false, has the main one register itself through
// AddToList. It only reads those flags, so it has to be called again after one changes.
void Room::Describe(TypeBuilder<Room>& t) {
  t.Field("myUseObjects", &Room::myUseObjects)
      .Field("myMainUseObject", &Room::myMainUseObject)
      .Field("isRoomReady", &Room::isRoomReady)
      .Field("levelManager", &Room::levelManager)
      .Field("createVFX", &Room::createVFX)
      .Field("center", &Room::center)
      .Field("tutCreate", &Room::tutCreate)
      .Field("tutArrow", &Room::tutArrow)
      .Method("CheckedIfReady", &Room::CheckedIfReady);
}
ORBIT_REGISTER(Room);

void Room::Start() {
  levelManager = GuestLevelState::instance(world());
  if (GuestLevelState* lm = levelManager.Get(); lm && lm->readyToStart) VFX(createVFX);
}

void Room::VFX(const Prefab<Object>& vfxgo) {
  if (!vfxgo) return;
  const Vec3 at = center ? center->position() : transform().position();
  world().Service<EffectPool>().Spawn(*vfxgo.tmpl, at);
}

// The first unready station ends the check. Unset references are skipped, so an empty list counts
// as ready.
void Room::CheckedIfReady() {
  isRoomReady = true;
  for (const Ref<UseObject>& r : myUseObjects) {
    UseObject* u = r.Get();
    if (u && !u->isReady) {
      isRoomReady = false;
      return;
    }
  }
  if (UseObject* main = myMainUseObject.Get()) main->AddToList();
  if (Object* t = tutCreate.Get()) {
    t->SetActive(true);
    if (Object* a = tutArrow.Get()) a->SetActive(true);
  }
}

}  // namespace orbit
