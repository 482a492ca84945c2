// The persistent audio service: six sources, the game's clips, and the four random-pitch effect operations.
#pragma once
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Keep it on a root object of its own, with its sources on that object or below it: a second copy
// destroys its whole object, and surviving scene changes applies to the root.
class SoundManager : public Behaviour {
  ORBIT_TYPE(SoundManager)
  static Instance<SoundManager> instance;

  Ref<AudioSource> efxSource;         ///< Interface and general effects (RandomizeSfx).
  Ref<AudioSource> efxSource2;        ///< RandomizeSfx2.
  Ref<AudioSource> playerEfxSource;   ///< RandomizePlayerSfx.
  Ref<AudioSource> playerEfxSource2;  ///< RandomizePlayerSfx2.
  Ref<AudioSource> musicSource;
  Ref<AudioSource> waterSource;
  std::vector<const AudioClip*> ambientSound;  ///< Music tracks; one is picked at boot.
  const AudioClip* button = nullptr;
  const AudioClip* pickMoney = nullptr;
  const AudioClip* pickItem = nullptr;
  const AudioClip* pay = nullptr;
  const AudioClip* dropItem = nullptr;
  const AudioClip* newObject = nullptr;
  const AudioClip* car = nullptr;
  const AudioClip* bonus = nullptr;
  const AudioClip* door = nullptr;
  const AudioClip* upgrade = nullptr;
  const AudioClip* review = nullptr;
  const AudioClip* shop = nullptr;
  const AudioClip* buy = nullptr;
  const AudioClip* win = nullptr;
  const AudioClip* reward = nullptr;
  const AudioClip* water = nullptr;
  const AudioClip* fail = nullptr;
  const AudioClip* fanfare = nullptr;  ///< The level-up dialog's; the win sound stands in when unset.
  float lowPitchRange = 0.95f;
  float highPitchRange = 1.05f;

  void Awake() override;
  // Switches the music source on or off. Switched on, it plays again if it was not playing: it does not play
  // by itself when enabled (playOnAwake is off), so an enabled but silent source would say "Music on" and be mute.
  void SetMusicOn(bool on);
  // The stored "sound" and "music" choices, applied to the master volume and the music source before anything
  // plays: the level's HUD applies them again, but only once the level has loaded. Values other than 0 and 1
  // are left alone; a missing one counts as on, as the HUD will store it.
  void ApplySavedChoices();

  // Each plays one clip of the list, at a random pitch, on its own source, cutting off what played there.
  // Callers pass a one-clip list: RandomizeSfx({soundManager->button}).
  void RandomizeSfx(std::initializer_list<const AudioClip*> clips) { PlayRandom(efxSource, Span(clips)); }
  void RandomizeSfx(const std::vector<const AudioClip*>& clips) { PlayRandom(efxSource, clips); }
  void RandomizeSfx2(std::initializer_list<const AudioClip*> clips) { PlayRandom(efxSource2, Span(clips)); }
  void RandomizeSfx2(const std::vector<const AudioClip*>& clips) { PlayRandom(efxSource2, clips); }
  void RandomizePlayerSfx(std::initializer_list<const AudioClip*> clips) { PlayRandom(playerEfxSource, Span(clips)); }
  void RandomizePlayerSfx(const std::vector<const AudioClip*>& clips) { PlayRandom(playerEfxSource, clips); }
  void RandomizePlayerSfx2(std::initializer_list<const AudioClip*> clips) {
    PlayRandom(playerEfxSource2, Span(clips));
  }
  void RandomizePlayerSfx2(const std::vector<const AudioClip*>& clips) { PlayRandom(playerEfxSource2, clips); }
  // One clip at a chosen pitch on the second player source; draws nothing from the game's generator.
  void PlayAtPitch(const AudioClip* clip, float pitch);

private:
  static std::span<const AudioClip* const> Span(std::initializer_list<const AudioClip*> l) {
    return {l.begin(), l.size()};
  }
  void PlayRandom(const Ref<AudioSource>& source, std::span<const AudioClip* const> clips);

  int randomIndex = 0;    ///< Index picked by the last effect call.
  float randomPitch = 0;  ///< Pitch picked by the last effect call.
};

}  // namespace orbit
