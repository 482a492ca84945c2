// Small audio scenes for the tests: a tone clip of a chosen length and a boot scene holding the sound manager.
#pragma once
#include <string>

#include "SceneBuilder.h"
#include "platform/Audio.h"

namespace orbit::test {

// A quiet sine of the given length, added to the world's library under name.
inline const AudioClip* AddTone(World& w, const std::string& name, double seconds, int rate = 8000) {
  std::vector<float> samples(size_t(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.25f * float((i % 20) < 10 ? 1 : -1);
  AudioClip c(name, rate, std::move(samples));
  return w.Service<AudioSystem>().AddClip(std::move(c));
}

// The sound manager on a root of its own, its six sources as children, clips from the game's bank; the music
// source holds `musicClip` when one is named.
inline Scene BootScene(const std::string& musicClip = "", const std::string& name = "Audio") {
  auto source = [](const char* n, const std::string& clip, bool loop) {
    return Obj(n).With("AudioSource", {{"clip", clip.empty() ? Json(nullptr) : Json(clip)}, {"loop", loop}});
  };
  return Scene({Obj(name)
                    .With("SoundManager", {{"efxSource", name + "/Efx"},
                                           {"efxSource2", name + "/Efx2"},
                                           {"playerEfxSource", name + "/PlayerEfx"},
                                           {"playerEfxSource2", name + "/PlayerEfx2"},
                                           {"musicSource", name + "/Music"},
                                           {"waterSource", name + "/Water"},
                                           {"ambientSound", Json::array({"ambient1", "ambient2", "ambient3"})},
                                           {"button", "button"},
                                           {"pickMoney", "pickMoney"},
                                           {"newObject", "newObject"},
                                           {"win", "win"},
                                           {"dropItem", "dropItem"},
                                           {"water", "water"}})
                    .Child(source("Efx", "", false))
                    .Child(source("Efx2", "", false))
                    .Child(source("PlayerEfx", "", false))
                    .Child(source("PlayerEfx2", "", false))
                    .Child(source("Music", musicClip, true))
                    .Child(source("Water", "", true))});
}

}  // namespace orbit::test
