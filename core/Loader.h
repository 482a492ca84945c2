// The boot scene's start-up sequence: music, the two save files, the start count, then the level scene.
#pragma once
#include <string>

#include "core/GlobalControl.h"
#include "core/SoundManager.h"
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Loader : public Behaviour {
  ORBIT_TYPE(Loader)

private:
  Ref<GlobalControl> globalControl;
  Ref<SoundManager> soundManager;

public:
  Ref<Object> webglBack;   ///< The boot screen's background for web builds; hidden.
  Ref<Object> mobileBack;  ///< The boot screen's background for phones; shown.

  void Start() override;

  // "Level_" + the level number; 0 stands for the first level.
  static std::string LevelSceneName(int savedLevel);

private:
  Coroutine LoadGame();
  void LoadLevel();
};

}  // namespace orbit
