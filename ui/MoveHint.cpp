// The drag-to-move hint: shown at the level's start until the player's first move, then never again.
#include "ui/MoveHint.h"

#include "core/GlobalControl.h"
#include "core/LevelState.h"
#include "platform/Screen.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/Player.h"

namespace orbit {

void MoveHint::Describe(TypeBuilder<MoveHint>& t) {
  t.Field("hint", &MoveHint::hint)
      .Field("keysHint", &MoveHint::keysHint)
      .Field("moveSpeed", &MoveHint::moveSpeed)
      .Field("player", &MoveHint::player)
      .Field("levelManager", &MoveHint::levelManager)
      .Field("showing", &MoveHint::showing);
}
ORBIT_REGISTER(MoveHint);

void MoveHint::Show(bool on) {
  showing = on;
  const Screen* screen = world().FindService<Screen>();
  Object* keys = keysHint.Get();
  const bool desktop = keys && screen && screen->keyboard;
  if (Object* h = hint.Get()) h->SetActive(on && !desktop);
  if (keys) keys->SetActive(on && desktop);
}

void MoveHint::Start() {
  levelManager = LevelState::instance(world());
  player = world().FindObjectOfType<Player>();
  LevelState* lm = levelManager.Get();
  // Creative mode shows no guidance; a player who has moved once knows how, and so does one whose save (perhaps
  // from before the hint existed) holds a place built.
  bool built = false;
  if (const GlobalControl* gc = GlobalControl::instance.Get(&world()); gc && gc->places)
    for (const SavedPlace& p : *gc->places) built = built || p.activated == 1;
  Show(!(lm && lm->isCreative) && !built && !world().preferences().HasKey(kKey));
}

// Physics steps, where the player's speed is measured.
void MoveHint::FixedUpdate() {
  if (!showing) return;
  Player* p = player.Get();
  if (!p || p->playerCurrentSpeed <= moveSpeed) return;
  Show(false);
  Preferences& prefs = world().preferences();
  prefs.SetInt(kKey, 1);
  prefs.Save();
}

}  // namespace orbit
