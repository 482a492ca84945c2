// The audio service's singleton rule and its effect operations.
#include "core/SoundManager.h"

#include "platform/Audio.h"
#include "platform/Preferences.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Plays the game's sound effects and applies the player's sound and music choices. The random
// effect calls all end in PlayRandom, which draws a clip and a pitch from the world's generator,
// while PlayAtPitch takes both from its caller. Each source holds one clip at a time, so a new
// effect replaces the one before it. ApplySavedChoices has to run before the music is started.
Instance<SoundManager> SoundManager::instance;

void SoundManager::Describe(TypeBuilder<SoundManager>& t) {
  t.Field("efxSource", &SoundManager::efxSource)
      .Field("efxSource2", &SoundManager::efxSource2)
      .Field("playerEfxSource", &SoundManager::playerEfxSource)
      .Field("playerEfxSource2", &SoundManager::playerEfxSource2)
      .Field("musicSource", &SoundManager::musicSource)
      .Field("waterSource", &SoundManager::waterSource)
      .Field("ambientSound", &SoundManager::ambientSound)
      .Field("button", &SoundManager::button)
      .Field("pickMoney", &SoundManager::pickMoney)
      .Field("pickItem", &SoundManager::pickItem)
      .Field("pay", &SoundManager::pay)
      .Field("dropItem", &SoundManager::dropItem)
      .Field("newObject", &SoundManager::newObject)
      .Field("car", &SoundManager::car)
      .Field("bonus", &SoundManager::bonus)
      .Field("door", &SoundManager::door)
      .Field("upgrade", &SoundManager::upgrade)
      .Field("review", &SoundManager::review)
      .Field("shop", &SoundManager::shop)
      .Field("buy", &SoundManager::buy)
      .Field("win", &SoundManager::win)
      .Field("reward", &SoundManager::reward)
      .Field("water", &SoundManager::water)
      .Field("fail", &SoundManager::fail)
      .Field("fanfare", &SoundManager::fanfare)
      .Field("lowPitchRange", &SoundManager::lowPitchRange)
      .Field("highPitchRange", &SoundManager::highPitchRange)
      .Field("randomIndex", &SoundManager::randomIndex)
      .Field("randomPitch", &SoundManager::randomPitch);
  // What the level-up sounds like is looks: a run plays the same with or without it.
  t.PresentationFields({"fanfare"});
}
ORBIT_REGISTER(SoundManager);

void SoundManager::Awake() { ClaimPersistentInstance(*this, instance); }

void SoundManager::SetMusicOn(bool on) {
  AudioSource* s = musicSource.Get();
  if (!s) return;
  // Enabling comes before Play because a disabled source ignores Play. The isPlaying test keeps a
  // repeated "on" from restarting the track.
  s->SetEnabled(on);
  if (on && !s->isPlaying()) s->Play();
}

// Only sets state and starts nothing: the boot loader picks the track afterwards and calls Play
// itself.
void SoundManager::ApplySavedChoices() {
  const Preferences& prefs = world().preferences();
  const int sound = prefs.HasKey("sound") ? prefs.GetInt("sound") : 1;
  // The choice doubles as the volume: 0 mutes everything, 1 is full level, and a stored 2 leaves
  // the volume as it was.
  if (sound == 0 || sound == 1) world().Service<AudioSystem>().masterVolume = float(sound);
  const int music = prefs.HasKey("music") ? prefs.GetInt("music") : 1;
  if (music == 0 || music == 1)
    if (AudioSource* s = musicSource.Get()) s->SetEnabled(music == 1);
}

void SoundManager::PlayRandom(const Ref<AudioSource>& source, std::span<const AudioClip* const> clips) {
  // An empty list has no clip to play; nothing is drawn, so the shared generator stays in step.
  if (clips.empty()) return;
  // Both draws happen before the source is checked, so a missing source doesn't shift later random
  // results. Keep their order too: index, then pitch.
  randomIndex = world().random().Range(0, int(clips.size()));
  randomPitch = world().random().Range(lowPitchRange, highPitchRange);
  AudioSource* s = source.Get();
  if (!s) return;
  s->pitch = randomPitch;
  s->clip = clips[size_t(randomIndex)];
  s->Play();
}

// Shares its source with RandomizePlayerSfx2, so either one cuts the other off. randomIndex and
// randomPitch keep their last drawn values.
void SoundManager::PlayAtPitch(const AudioClip* clip, float pitch) {
  AudioSource* s = playerEfxSource2.Get();
  if (!s || !clip) return;
  s->pitch = pitch;
  s->clip = clip;
  s->Play();
}

}  // namespace orbit
