// Doors react to the player, staff and guests only.
#include "ui/Door.h"

#include "core/Tags.h"
#include "platform/Animator.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics.h"

namespace orbit {

// Plays the open or close animation when an accepted body enters or leaves the trigger. Both
// handlers use the same tag filter, so a body that cannot open the door cannot close it either.
void Door::Describe(TypeBuilder<Door>& t) { t.Field("myAnim", &Door::myAnim).Field("myPS", &Door::myPS); }
ORBIT_REGISTER(Door);

static bool Opens(const Collider& c) {
  const Object& o = c.gameObject();
  return o.CompareTag(tags::helper) || o.CompareTag(tags::player) || o.CompareTag(tags::client);
}

void Door::OnTriggerEnter(Collider& other) {
  if (!Opens(other)) return;
  // Animator and particles are checked separately, so either may be unset.
  if (Animator* a = myAnim.Get()) a->Play("door");
  if (ParticleSystem* ps = myPS.Get()) ps->Play();
}

void Door::OnTriggerExit(Collider& other) {
  if (!Opens(other)) return;
  if (Animator* a = myAnim.Get()) a->Play("door_close");
  if (ParticleSystem* ps = myPS.Get()) ps->Stop();
}

}  // namespace orbit
