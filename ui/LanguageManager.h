// The language buttons of the settings: each switches the interface language and restarts through the boot scene.
#pragma once
#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/Types.h"

namespace orbit {

class GlobalControl;
class LevelState;
class SoundManager;
class UI_Manager;

class LanguageManager : public Behaviour {
  ORBIT_TYPE(LanguageManager)
private:
  Ref<SoundManager> soundManager;
  Ref<UI_Manager> uI_Manager;
  Ref<GlobalControl> globalControl;
  Ref<LevelState> levelManager;

public:
  void Start() override;

  void SetEnglish();
  void SetUkrainian();
  void SetSpanish();
  void SetPortuguese();
  void SetGerman();  ///< Selects Dutch.
  void SetFrench();
  void SetTurkish();
  void SetPolish();
  void SetNorwegian();
  void SetDutch();  ///< Selects German.
  void SetItalian();
  void SetRussian();
  void SetSwedish();
  void SetKorean();

  // The language a button's operation selects ("SetGerman" selects Dutch, as above); -1 for any other name.
  static int LanguageOf(std::string_view method);

private:
  void ChangeLanguage(int language, int chinese);
};

}  // namespace orbit
