// A room: stations serviced together; its main station goes back into service once all of them are ready.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class GuestLevelState;
class UseObject;

class Room : public Behaviour {
  ORBIT_TYPE(Room)
  std::vector<Ref<UseObject>> myUseObjects;
  Ref<UseObject> myMainUseObject;  ///< Normally the room's pod.

private:
  bool isRoomReady = false;
  Ref<GuestLevelState> levelManager;

public:
  Prefab<Object> createVFX;  ///< Optional effect created when the room is built during play.
  Ref<Transform> center;
  Ref<Object> tutCreate;     ///< Optional.
  Ref<Object> tutArrow;      ///< Optional; shown only with tutCreate.

  void Start() override;
  void CheckedIfReady();
  void VFX(const Prefab<Object>& vfxgo);
};

}  // namespace orbit
