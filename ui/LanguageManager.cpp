// The language buttons: switch the localization component's language, save, and rebuild through the boot scene.
#include "ui/LanguageManager.h"

#include "core/GlobalControl.h"
#include "core/LevelState.h"
#include "core/SoundManager.h"
#include "platform/Localization.h"
#include "platform/World.h"
#include "ui/UI_Manager.h"

namespace orbit {

// A settings button calls one of the Set methods by its registered name; that method looks up the
// same name in kChoices and hands the result to ChangeLanguage, which plays the click, switches
// the localization service, saves the level, requests the boot scene and stores a preference. The
// lookup is static, so the language list can ask what a button selects without holding an
// instance. Start has to run first for the click sound and the level save, since both go through
// references it fills.
void LanguageManager::Describe(TypeBuilder<LanguageManager>& t) {
  t.Field("soundManager", &LanguageManager::soundManager)
      .Field("uI_Manager", &LanguageManager::uI_Manager)
      .Field("globalControl", &LanguageManager::globalControl)
      .Field("levelManager", &LanguageManager::levelManager)
      .Method("SetEnglish", &LanguageManager::SetEnglish)
      .Method("SetUkrainian", &LanguageManager::SetUkrainian)
      .Method("SetSpanish", &LanguageManager::SetSpanish)
      .Method("SetPortuguese", &LanguageManager::SetPortuguese)
      .Method("SetGerman", &LanguageManager::SetGerman)
      .Method("SetFrench", &LanguageManager::SetFrench)
      .Method("SetTurkish", &LanguageManager::SetTurkish)
      .Method("SetPolish", &LanguageManager::SetPolish)
      .Method("SetNorwegian", &LanguageManager::SetNorwegian)
      .Method("SetDutch", &LanguageManager::SetDutch)
      .Method("SetItalian", &LanguageManager::SetItalian)
      .Method("SetRussian", &LanguageManager::SetRussian)
      .Method("SetSwedish", &LanguageManager::SetSwedish)
      .Method("SetKorean", &LanguageManager::SetKorean);
}
ORBIT_REGISTER(LanguageManager);

void LanguageManager::Start() {
  soundManager = SoundManager::instance(world());
  uI_Manager = UI_Manager::instance(world());
  globalControl = GlobalControl::instance(world());
  levelManager = LevelState::instance(world());
}

namespace {
// One table for the buttons and for marking the current one, so the two cannot disagree.
struct Choice {
  // Must match, letter for letter, the name registered in Describe and the one the Set method
  // passes, because the lookup compares text.
  std::string_view method;
  SystemLanguage language;
};
// A further language needs a row here besides its method and registration: without one LanguageOf
// gives -1, and the language list skips the button.
constexpr Choice kChoices[] = {
    {"SetEnglish", SystemLanguage::english}, {"SetUkrainian", SystemLanguage::ukrainian},
    {"SetSpanish", SystemLanguage::spanish}, {"SetPortuguese", SystemLanguage::portuguese},
    {"SetGerman", SystemLanguage::dutch},    {"SetFrench", SystemLanguage::french},
    {"SetTurkish", SystemLanguage::turkish}, {"SetPolish", SystemLanguage::polish},
    {"SetNorwegian", SystemLanguage::norwegian}, {"SetDutch", SystemLanguage::german},
    {"SetItalian", SystemLanguage::italian}, {"SetRussian", SystemLanguage::russian},
    {"SetSwedish", SystemLanguage::swedish}, {"SetKorean", SystemLanguage::korean}};
}  // namespace

// Scans the rows in order and returns the enum value as an int, which leaves -1 free to mean that
// no row matched.
int LanguageManager::LanguageOf(std::string_view method) {
  for (const Choice& c : kChoices)
    if (c.method == method) return int(c.language);
  return -1;
}

// Each setter passes its own name, so the table alone decides the language: "SetPolish" finds its
// row and yields int(SystemLanguage::polish).
void LanguageManager::SetEnglish() { ChangeLanguage(LanguageOf("SetEnglish"), 0); }
void LanguageManager::SetUkrainian() { ChangeLanguage(LanguageOf("SetUkrainian"), 0); }
void LanguageManager::SetSpanish() { ChangeLanguage(LanguageOf("SetSpanish"), 0); }
void LanguageManager::SetPortuguese() { ChangeLanguage(LanguageOf("SetPortuguese"), 0); }
void LanguageManager::SetGerman() { ChangeLanguage(LanguageOf("SetGerman"), 0); }
void LanguageManager::SetFrench() { ChangeLanguage(LanguageOf("SetFrench"), 0); }
void LanguageManager::SetTurkish() { ChangeLanguage(LanguageOf("SetTurkish"), 0); }
void LanguageManager::SetPolish() { ChangeLanguage(LanguageOf("SetPolish"), 0); }
void LanguageManager::SetNorwegian() { ChangeLanguage(LanguageOf("SetNorwegian"), 0); }
void LanguageManager::SetDutch() { ChangeLanguage(LanguageOf("SetDutch"), 0); }
void LanguageManager::SetItalian() { ChangeLanguage(LanguageOf("SetItalian"), 0); }
void LanguageManager::SetRussian() { ChangeLanguage(LanguageOf("SetRussian"), 0); }
void LanguageManager::SetSwedish() { ChangeLanguage(LanguageOf("SetSwedish"), 0); }
void LanguageManager::SetKorean() { ChangeLanguage(LanguageOf("SetKorean"), 0); }

void LanguageManager::ChangeLanguage(int language, int chinese) {
  // A missing sound manager only silences the click; the switch still goes through.
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx({sm->button});
  // Comes before the scene load, so the new language is already current when the boot scene is
  // built.
  world().Service<Localization>().SetCurrentLanguage(language);
  // Both files, not only the places in memory: the boot scene reads them back, and coins earned since the last
  // pause would otherwise be replaced by what is on disk.
  if (LevelState* lm = levelManager.Get()) lm->SaveLevel();
  world().LoadScene("Level_0");
  Preferences& prefs = world().preferences();
  // The setters in this class all pass 0, so a switch made through them leaves 0 stored under this
  // key.
  prefs.SetInt("Chinese", chinese);
  prefs.Save();
}

}  // namespace orbit
