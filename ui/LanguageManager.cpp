// The language buttons: switch the localization component's language, save, and rebuild through the boot scene.
#include "ui/LanguageManager.h"

#include "core/GlobalControl.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "platform/Localization.h"
#include "platform/World.h"
#include "ui/UI_Manager.h"

namespace orbit {

// Turns each language button into one call to ChangeLanguage, which does all the work. That call
// plays the click, sets the language on the localization service, saves the level, asks for the
// boot scene and stores the "Chinese" preference. The managers it needs are fetched in Start, so a
// button pressed before then changes the language without a click sound or a level save.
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

// The singletons are looked up once here. One that is missing at this moment stays empty for the
// life of the component, and ChangeLanguage then skips the step that needs it.
void LanguageManager::Start() {
  soundManager = SoundManager::instance;
  uI_Manager = UI_Manager::instance;
  globalControl = GlobalControl::instance;
  levelManager = LevelManager::instance;
}

// Every setter in this group passes 0 as the second argument, so pressing any of these buttons
// stores 0 under "Chinese".
void LanguageManager::SetEnglish() { ChangeLanguage(int(SystemLanguage::english), 0); }
void LanguageManager::SetUkrainian() { ChangeLanguage(int(SystemLanguage::ukrainian), 0); }
void LanguageManager::SetSpanish() { ChangeLanguage(int(SystemLanguage::spanish), 0); }
void LanguageManager::SetPortuguese() { ChangeLanguage(int(SystemLanguage::portuguese), 0); }
void LanguageManager::SetGerman() { ChangeLanguage(int(SystemLanguage::dutch), 0); }
void LanguageManager::SetFrench() { ChangeLanguage(int(SystemLanguage::french), 0); }
void LanguageManager::SetTurkish() { ChangeLanguage(int(SystemLanguage::turkish), 0); }
void LanguageManager::SetPolish() { ChangeLanguage(int(SystemLanguage::polish), 0); }
void LanguageManager::SetNorwegian() { ChangeLanguage(int(SystemLanguage::norwegian), 0); }
void LanguageManager::SetDutch() { ChangeLanguage(int(SystemLanguage::german), 0); }
void LanguageManager::SetItalian() { ChangeLanguage(int(SystemLanguage::italian), 0); }
void LanguageManager::SetRussian() { ChangeLanguage(int(SystemLanguage::russian), 0); }
void LanguageManager::SetSwedish() { ChangeLanguage(int(SystemLanguage::swedish), 0); }
void LanguageManager::SetKorean() { ChangeLanguage(int(SystemLanguage::korean), 0); }

void LanguageManager::ChangeLanguage(int language, int chinese) {
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx({sm->button});
  world().Service<Localization>().SetCurrentLanguage(language);
  // Both files, not only the places in memory: the boot scene reads them back, and coins earned since the last
  // pause would otherwise be replaced by what is on disk.
  if (LevelManager* lm = levelManager.Get()) lm->SaveLevel();
  // Requested only after the save above, since the boot scene reads the saved files back. world()
  // is used again below, so the code relies on LoadScene returning with this component still
  // alive.
  world().LoadScene("Level_0");
  Preferences& prefs = world().preferences();
  prefs.SetInt("Chinese", chinese);
  prefs.Save();
}

}  // namespace orbit
