// Audio model: clips, sources, the world's audio system (clip library, master volume) and the backend interface.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"
#include "platform/World.h"

namespace orbit {

// A mono sound. Samples are floats in [-1, 1]; backends convert to what the device takes. A made clip holds its
// samples from the start; a lazy one knows its length at once and makes its samples when they are first read,
// so a run that plays nothing on a device never pays for them.
class AudioClip {
public:
  using Maker = std::function<std::vector<float>()>;

  AudioClip() = default;
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);
  // make must return exactly frames samples; a maker that does not is padded or cut to keep the length true.
  AudioClip(std::string name, int sampleRate, size_t frames, Maker make);
  AudioClip(AudioClip&&) noexcept;
  AudioClip& operator=(AudioClip&&) noexcept;
  ~AudioClip();

  static AudioClip FromPcm16(std::string name, int sampleRate, const int16_t* pcm, size_t count);

  std::string name;
  int sampleRate = 44100;  ///< Samples per second. [Limit: > 0]

  size_t frames() const { return frames_; }
  double length() const { return sampleRate > 0 ? double(frames_) / sampleRate : 0.0; }  ///< Seconds.
  // Reading them now would not wait (any thread).
  bool made() const;
  // Makes them on the first call, on whichever thread asks; a caller arriving while another thread makes them
  // waits for that one.
  const std::vector<float>& samples() const;
  float Peak() const;
  std::vector<int16_t> ToPcm16() const;

private:
  struct Lazy;
  size_t frames_ = 0;
  std::unique_ptr<Lazy> lazy_;
  mutable std::vector<float> samples_;
};

class AudioSystem;

// Plays one clip at a time. Restarting cuts off what was playing. Time runs on the world's unscaled clock,
// so pausing the game by time scale does not stretch sounds; a non-looping clip ends after length / pitch
// (pitch and loop are read as it plays). A disabled source (or one on an inactive object) is silent, and Play
// on it does nothing.
class AudioSource : public Behaviour {
  ORBIT_TYPE(AudioSource)
  const AudioClip* clip = nullptr;  ///< Clip that the next Play starts. Changing it does not affect what plays.
  float volume = 1;                 ///< [Limit: 0..1]
  float pitch = 1;                  ///< Playback speed factor. [Limit: > 0]
  bool loop = false;
  bool playOnAwake = true;  ///< Plays clip whenever the source becomes enabled.

  void Play();
  void Stop();
  bool isPlaying() const;
  double time() const;                                      ///< Seconds into the playing clip.
  const AudioClip* playingClip() const { return isPlaying() ? playing_ : nullptr; }
  uint64_t playCount() const { return playCount_; }         ///< Bumped by every Play that starts a clip.
  uint64_t audioId() const { return audioId_; }             ///< Order of registration in the audio system.

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  void Register();
  void Advance() const;
  void Halt();
  AudioSystem* system_ = nullptr;
  uint64_t audioId_ = 0;
  uint64_t playCount_ = 0;
  const AudioClip* playing_ = nullptr;  // null when stopped
  // Playback position, integrated lazily on the unscaled clock with the pitch in force.
  mutable double position_ = 0;
  mutable double positionAt_ = 0;
  mutable float positionPitch_ = 1;
  mutable bool ended_ = false;
};

// Presents the model to a device. Sources report their plays and stops; Update runs once per shown frame.
class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  virtual void Played(const AudioSource&) {}
  virtual void Stopped(const AudioSource&) {}
  virtual void Update(World&) {}
};

// What was started, for tests and headless runs: a silent backend that keeps a log of what was "heard".
struct AudioPlay {
  double time = 0;           ///< Unscaled world time of the Play.
  std::string source;        ///< Path of the source's object.
  std::string clip;          ///< Clip name.
  float pitch = 1;
  float volume = 1;          ///< The source's volume.
  bool loop = false;
  float masterVolume = 1;    ///< Listener gain at the time of the Play.
  double end = std::numeric_limits<double>::infinity();  ///< When it stopped sounding (cut off, stopped, ended).
  uint64_t sourceId = 0;

  double duration() const { return end - time; }
  // Sounded for some time at a gain above zero.
  bool heard() const { return end > time && volume * masterVolume > 0; }
};

// The recording backend's log: a ring whose slots, strings included, are reused once it has gone round, so a
// long headless run logs its plays without allocating.
class PlayLog {
public:
  class const_iterator {
  public:
    const_iterator(const PlayLog& l, size_t i) : log_(&l), i_(i) {}
    const AudioPlay& operator*() const { return (*log_)[i_]; }
    const AudioPlay* operator->() const { return &(*log_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

  private:
    const PlayLog* log_;
    size_t i_;
  };
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const AudioPlay& operator[](size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  AudioPlay& operator[](size_t i) { return slots_[(head_ + i) % slots_.size()]; }
  const AudioPlay& front() const { return (*this)[0]; }
  const AudioPlay& back() const { return (*this)[size_ - 1]; }
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, size_}; }

private:
  friend class RecordingAudioBackend;
  // The slot for a new entry at the back, the oldest one's when full (capacity >= 1).
  AudioPlay& PushBack(size_t capacity);
  void PopFront();
  void Clear() { head_ = size_ = 0; }
  std::vector<AudioPlay> slots_;
  size_t head_ = 0, size_ = 0;
};

class RecordingAudioBackend : public AudioBackend {
public:
  explicit RecordingAudioBackend(size_t capacity = 4096) : capacity_(capacity) {}
  void Played(const AudioSource& s) override;
  void Stopped(const AudioSource& s) override;

  const PlayLog& log() const { return log_; }  ///< Oldest first; at most capacity entries.
  std::vector<AudioPlay> Heard() const;                      ///< Entries that were heard.
  std::vector<AudioPlay> PlaysOf(std::string_view sourcePath) const;
  uint64_t totalPlays() const { return total_; }
  void Clear();

private:
  AudioPlay* Open(uint64_t sourceId);
  size_t capacity_;
  PlayLog log_;
  uint64_t total_ = 0;    // plays ever logged; log_.front() is number total_ - log_.size()
  std::unordered_map<uint64_t, uint64_t> lastPlay_;  // source id -> number of its last play
};

// The world's audio: master volume, the clip library and the backend (the recording one until replaced).
class AudioSystem : public WorldService {
public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  float masterVolume = 1;  ///< Listener gain; 0 silences every source. [Limit: 0..1]

  // The library: clips by name. Providers registered at start-up (the game's sound bank) fill it on first use.
  const AudioClip* FindClip(std::string_view name);
  // Adds a clip of the world's own; a name already in the library is an error (std::invalid_argument).
  const AudioClip* AddClip(AudioClip clip);
  const AudioClip* AddClip(std::shared_ptr<const AudioClip> clip);
  const std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& clips();

  using ClipProvider = std::function<std::vector<std::shared_ptr<const AudioClip>>()>;
  // Called once per process for every world's library; a provider should cache what it makes.
  static void AddClipProvider(ClipProvider provider);

  AudioBackend& backend() { return *backend_; }
  // Null when another backend is installed.
  RecordingAudioBackend* recording() { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  // Once per shown frame: the backend presents the model.
  void Present() { backend_->Update(world_); }

  // Live sources in registration order (null entries are gone or destroyed).
  const std::vector<Ref<AudioSource>>& sources() const { return sources_; }
  World& world() { return world_; }

private:
  friend class AudioSource;
  uint64_t Register(AudioSource& s);
  void Unregister(AudioSource& s);
  void EnsureLibrary();
  World& world_;
  // Before the backend, so it goes after it: a device backend may still be making one of these clips.
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> library_;
  std::unique_ptr<AudioBackend> backend_;
  bool libraryFilled_ = false;
  std::vector<Ref<AudioSource>> sources_;
  uint64_t nextId_ = 1;
};

// Scene files name clips by their library name.
template <>
struct FieldTraits<const AudioClip*> {
  static void Load(const Json& j, const AudioClip*& v, LoadContext& c);
  static Json Dump(const AudioClip* v);
};

}  // namespace orbit
