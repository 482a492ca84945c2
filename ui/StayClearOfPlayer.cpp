// Moving a spot's tag clear of the player who stands on the spot.
#include "ui/StayClearOfPlayer.h"

#include <cmath>

#include "platform/Camera.h"
#include "platform/Transform.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/Player.h"

namespace orbit {

void StayClearOfPlayer::Describe(TypeBuilder<StayClearOfPlayer>& t) {
  t.Field("halfSize", &StayClearOfPlayer::halfSize)
      .Field("clearance", &StayClearOfPlayer::clearance)
      .Field("player", &StayClearOfPlayer::player)
      .Field("rest", &StayClearOfPlayer::rest);
}
ORBIT_REGISTER(StayClearOfPlayer);

void StayClearOfPlayer::Start() {
  player = world().FindObjectOfType<Player>();
  rest = transform().localPosition();
}

void StayClearOfPlayer::LateUpdate() {
  Transform& me = transform();
  const Transform* parent = me.parent();
  Player* p = player.Get();
  const Camera* cam = Camera::Main(world());
  // Each frame starts from the rest position, not the current one, so shifts do not add up and the
  // tag returns once the player leaves.
  Vec3 local = rest;
  if (p && cam && parent) {
    const Vec3 middle = parent->position();
    const Vec3 restWorld = parent->TransformPoint(rest);
    Vec3 d = p->transform().position() - middle;
    d.y = 0;
    Vec3 toward = -cam->transform().forward();
    toward.y = 0;
    const float len = glm::length(toward);
    // A camera looking straight down has no direction along the floor, and dividing by that length
    // would give no usable vector.
    if (len > 1e-5f && std::abs(d.x) <= halfSize && std::abs(d.z) <= halfSize) {
      toward /= len;
      // Both distances run from the middle toward the camera. A player at 0.4 needs 1.7, so a tag
      // resting at 1.5 moves 0.2; a player at -0.4 needs 0.9 and the tag stays.
      const float needed = glm::dot(d, toward) + clearance;
      const float has = glm::dot(restWorld - middle, toward);
      if (needed > has) local = parent->InverseTransformPoint(restWorld + toward * (needed - has));
    }
  }
  me.SetLocalPosition(local);
}

}  // namespace orbit
