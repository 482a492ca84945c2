// The welcome-back dialog: what the staff earned while the player was away, credited on its OK.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class UiText;

class WelcomeBack : public Behaviour {
  ORBIT_TYPE(WelcomeBack)
  static Instance<WelcomeBack> instance;

  Ref<Object> welcomeUIHolder;  ///< The dialog group; waits inactive.
  Ref<Animator> welcomeUIAnim;  ///< Plays "Icon_pop_up" when it opens.
  Ref<UiText> amountText;       ///< The sum earned.
  float showDelay = 0.6f;       ///< Seconds after the level starts, once its places stand.
  int amount = 0;               ///< The sum shown; credited by Ok.

  void Awake() override;
  void Start() override;
  void Show();
  // Credits the sum once and closes; bound to the button, and to back.
  void Ok();
  bool Shown() const;
};

}  // namespace orbit
