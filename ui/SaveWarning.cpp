// A failed save is told to the player at once and stays told until a save gets through: every later loss of the
// window or quit would otherwise go unnoticed too.
#include "ui/SaveWarning.h"

#include "core/GlobalControl.h"
#include "platform/Localization.h"
#include "platform/Types.h"
#include "platform/UiText.h"
#include "platform/World.h"

namespace orbit {

void SaveWarning::Describe(TypeBuilder<SaveWarning>& t) {
  t.Field("notice", &SaveWarning::notice).Field("text", &SaveWarning::text);
}
ORBIT_REGISTER(SaveWarning);

void SaveWarning::Start() { Refresh(); }

void SaveWarning::Update() { Refresh(); }

void SaveWarning::Refresh() {
  const GlobalControl* gc = GlobalControl::instance.Get(&world());
  const int kind = gc ? int(gc->saveProblem()) : 0;
  const Localization* l10n = world().FindService<Localization>();
  const int language = l10n ? l10n->currentLanguage() : -1;
  if (kind == shownKind && language == shownLanguage) return;
  shownKind = kind;
  shownLanguage = language;
  if (Object* n = notice.Get()) n->SetActive(kind != 0);
  UiText* t = text.Get();
  if (!kind || !t) return;
  // English where the player's language lacks a text.
  auto say = [&](const char* key, const char* english) {
    auto s = l10n ? l10n->Text(key) : std::nullopt;
    return s ? *s : std::string(english);
  };
  std::string why;
  switch (GlobalControl::SaveProblem(kind)) {
    case GlobalControl::SaveProblem::diskFull: why = say("cannot_save_full", "the disk is full"); break;
    case GlobalControl::SaveProblem::notAllowed: why = say("cannot_save_denied", "the save folder cannot be written to"); break;
    default: why = say("cannot_save_other", "the save files cannot be written"); break;
  }
  t->text = say("cannot_save", "Progress cannot be saved") + ": " + why;
}

}  // namespace orbit
