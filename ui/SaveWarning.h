// The notice that progress cannot be saved, and why: shown while the last save failed, in the player's language.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class UiText;

class SaveWarning : public Behaviour {
  ORBIT_TYPE(SaveWarning)

  Ref<Object> notice;  ///< The group shown while saving fails.
  Ref<UiText> text;    ///< Says that progress cannot be saved, and why.

  void Start() override;
  void Update() override;

private:
  int shownKind = -1;      // the reason on show (GlobalControl::SaveProblem), -1 before the first look
  int shownLanguage = -1;  // the language it was written in
  void Refresh();
};

}  // namespace orbit
