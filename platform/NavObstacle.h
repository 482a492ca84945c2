// Something built that walkers go round: carves the navigation mesh while its object is active.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

enum class NavObstacleKind { box, cylinder };

// An upright box (turned with the object about +Y) or cylinder on the floor. Switching it on carves the
// mesh over the next physics steps by rebuilding only the tiles it touches, so walkers keep their paths and
// speed; walkers keep their radius from it as from a wall. It is placed where its object stands when it is
// switched on; moving it afterwards takes effect only when it is switched off and on again.
class NavObstacle : public Behaviour {
  ORBIT_TYPE(NavObstacle)
  NavObstacleKind shape = NavObstacleKind::box;
  Vec3 center{0, 0.5f, 0};  ///< In the object's axes.
  Vec3 size{1, 1, 1};       ///< Full extents; a cylinder's diameter is size.x, its height size.y.

  void OnEnable() override;
  void OnDisable() override;

  int meshId = -1;  // engine-owned: the mesh's obstacle, -1 while not placed
};

}  // namespace orbit
