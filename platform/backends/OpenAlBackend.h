// The audio backend that plays the model through OpenAL Soft: one AL source per audio source, one buffer per clip.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Audio.h"

namespace orbit {

// Sounds are not placed in space: every source plays at the listener, as the game's 2D mix wants.
// Update presents the model once per shown frame: it starts what Play started since the last frame (so of two
// plays on one source in a frame only the second sounds), applies pitch, volume and looping, sets the
// listener gain to the master volume, and frees the AL sources of audio sources that are gone. A clip whose
// samples are not made yet is made on a worker thread: its play starts on a later frame, at the offset the model
// has reached by then, and a frame never waits for it.
class OpenAlBackend : public AudioBackend {
public:
  // Opens the named device (null: the default one). Null when there is none or it cannot be opened;
  // then one log line says so, and the caller keeps the silent backend.
  static std::unique_ptr<OpenAlBackend> Create(const char* deviceName = nullptr);
  // Creates the backend and installs it in the world's audio system. False (and the log line) without a device.
  static bool Install(World& world, const char* deviceName = nullptr);
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  void Update(World& world) override;

  // What the device holds for a source after the last Update (tests, diagnostics).
  struct Voice {
    bool playing = false;  ///< AL_PLAYING
    float pitch = 1;
    float gain = 1;
    bool looping = false;
    std::string clip;
  };
  std::optional<Voice> VoiceOf(const AudioSource& source) const;
  // Waits until every clip asked for so far is made; the next Update then starts them (tests).
  void WaitForClips();
  size_t voiceCount() const;   ///< AL sources held.
  size_t bufferCount() const;  ///< Clips uploaded.
  float listenerGain() const;
  std::string deviceName() const;

  struct Impl;

private:
  explicit OpenAlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orbit
