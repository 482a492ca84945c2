// The start-up sequence of the boot scene.
#include "core/Loader.h"

#include <climits>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

void Loader::Describe(TypeBuilder<Loader>& t) {
  t.Field("globalControl", &Loader::globalControl)
      .Field("soundManager", &Loader::soundManager)
      .Field("webglBack", &Loader::webglBack)
      .Field("mobileBack", &Loader::mobileBack);
}
ORBIT_REGISTER(Loader);

std::string Loader::LevelSceneName(int savedLevel) {
  return savedLevel != 0 ? "Level_" + std::to_string(savedLevel) : std::string("Level_1");
}

void Loader::Start() {
  globalControl = GlobalControl::instance(world());
  soundManager = SoundManager::instance(world());
  if (Object* o = webglBack.Get()) o->SetActive(false);
  if (Object* o = mobileBack.Get()) o->SetActive(true);
  if (SoundManager* sm = soundManager.Get()) {
    sm->ApplySavedChoices();  // music saved off stays off from the first frame, and Play below does nothing
    AudioSource* music = sm->musicSource.Get();
    AudioSource* water = sm->waterSource.Get();
    // An empty clip list keeps whatever clip the music source has.
    if (music && !sm->ambientSound.empty())
      music->clip = sm->ambientSound[size_t(world().random().Range(0, int(sm->ambientSound.size())))];
    if (water) {
      water->clip = sm->water;
      water->Play();
    }
    if (music) music->Play();
  }
  StartCoroutine(LoadGame());
}

Coroutine Loader::LoadGame() {
  if (GlobalControl* gc = globalControl.Get()) gc->LoadPlayerData();
  co_await WaitForSeconds(0.5f);
  if (GlobalControl* gc = globalControl.Get()) gc->LoadLevelData();
  co_await WaitForSeconds(0.5f);
  if (GlobalControl* gc = globalControl.Get(); gc && gc->playedGamesCount < INT_MAX) gc->playedGamesCount++;
  co_await WaitForSeconds(1.5f);
  LoadLevel();
}

void Loader::LoadLevel() {
  GlobalControl* gc = globalControl.Get();
  const int level = gc ? gc->savedLevel : 0;
  std::string name = LevelSceneName(level);
  const std::string first = LevelSceneName(0);
  // The first level plays from its own file, so the saved level's file is never overwritten with its places.
  if (name != first && !world().SceneExists(name)) {
    Log::Warn("Level scene {} does not exist; playing {} instead, and {} is left as it is", name, first,
              gc ? gc->LevelFilePath(level) : std::string("its level file"));
    if (gc) {
      gc->savedLevel = 0;
      gc->ResetLevelData();
      gc->LoadLevelData();
    }
    name = first;
  }
  world().LoadScene(name);  // without a first level there is nothing to play: an error that names it
}

}  // namespace orbit
