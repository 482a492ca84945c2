// OpenAL Soft playback of the audio model: device and context, AL sources per audio source, buffers per clip.
#include "platform/backends/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <map>

#include "platform/ClipMaker.h"
#include "platform/Log.h"

namespace orbit {

struct OpenAlBackend::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  struct VoiceSlot {
    ALuint source = 0;
    uint64_t playCount = 0;  // the model's play this voice last started
    const AudioClip* clip = nullptr;
    bool seen = false;
  };
  std::map<uint64_t, VoiceSlot> voices;              // by the audio source's registration id
  std::map<const AudioClip*, ALuint> buffers;        // lookups only; clips outlive the backend's use of them
  float listener = 1;
  bool reported = false;  // one log line for run-time failures, not one per frame
  ClipMaker maker;        // makes lazy clips off the frame; its worker touches clips only, never AL

  void Current() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  void Report(const char* what) {
    ALenum e = alGetError();
    if (e == AL_NO_ERROR || reported) return;
    reported = true;
    Log::Warn("Audio: {} failed (OpenAL error 0x{:x}); some sounds may be missing", what, unsigned(e));
  }
  // False while the clip is still being made off this thread; the caller tries again next frame.
  bool Buffer(const AudioClip& clip, ALuint& out) {
    auto it = buffers.find(&clip);
    if (it != buffers.end()) {
      out = it->second;
      return true;
    }
    std::optional<std::vector<int16_t>> made = maker.TakePcm16(clip);
    if (!made) return false;
    std::vector<int16_t>& pcm = *made;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (pcm.empty()) pcm.push_back(0);  // AL wants at least one sample
    alBufferData(b, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b);
      b = 0;
      if (!reported) {
        reported = true;
        Log::Warn("Audio: clip \"{}\" could not be loaded into OpenAL; it stays silent", clip.name);
      }
    }
    buffers.emplace(&clip, b);
    out = b;
    return true;
  }
  bool NewSource(VoiceSlot& v) {
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      v.source = 0;
      if (!reported) {
        reported = true;
        Log::Warn("Audio: no more OpenAL sources; some sounds stay silent");
      }
      return false;
    }
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
    return true;
  }
};

std::unique_ptr<OpenAlBackend> OpenAlBackend::Create(const char* deviceName) {
  ALCdevice* device = alcOpenDevice(deviceName);
  if (!device) {
    Log::Warn("Audio: no sound device{}{}; playing silently", deviceName ? " named " : "", deviceName ? deviceName : "");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    Log::Warn("Audio: the sound device could not be started; playing silently");
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->device = device;
  impl->context = context;
  alListenerf(AL_GAIN, 1);
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

bool OpenAlBackend::Install(World& world, const char* deviceName) {
  auto backend = Create(deviceName);
  if (!backend) return false;
  // Ownership of the backend passes to the audio system.
  world.Service<AudioSystem>().SetBackend(std::move(backend));
  return true;
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlBackend::~OpenAlBackend() {
  Impl& m = *impl_;
  m.Current();
  // Sources before buffers: a buffer still attached to a source cannot be deleted.
  for (auto& [id, v] : m.voices)
    if (v.source) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
  for (auto& [clip, b] : m.buffers)
    if (b) alDeleteBuffers(1, &b);
  // The context is released from being current before it is destroyed, and the device is closed
  // last because it cannot close while a context remains on it.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m.context);
  alcCloseDevice(m.device);
}

void OpenAlBackend::Update(World& world) {
  Impl& m = *impl_;
  m.Current();
  AudioSystem& audio = world.Service<AudioSystem>();
  m.listener = std::clamp(audio.masterVolume, 0.0f, 1.0f);
  alListenerf(AL_GAIN, m.listener);
  for (auto& [id, v] : m.voices) v.seen = false;

  for (const Ref<AudioSource>& ref : audio.sources()) {
    AudioSource* s = ref.Get();
    if (!s) continue;
    const AudioClip* clip = s->playingClip();
    auto it = m.voices.find(s->audioId());
    if (it == m.voices.end()) {
      if (!clip) continue;  // an AL source is made on the first play
      it = m.voices.emplace(s->audioId(), Impl::VoiceSlot{}).first;
      m.NewSource(it->second);
    }
    Impl::VoiceSlot& v = it->second;
    v.seen = true;
    if (!v.source) continue;
    alSourcef(v.source, AL_PITCH, std::clamp(s->pitch, 0.01f, 4.0f));
    alSourcef(v.source, AL_GAIN, std::clamp(s->volume, 0.0f, 1.0f));
    alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    if (clip && v.playCount != s->playCount()) {
      // A play since the last frame: start over with its clip, from where the model says it is now. What played
      // before was cut off in the model, so it stops even while the new clip is still being made.
      if (v.clip) {
        alSourceStop(v.source);
        v.clip = nullptr;
      }
      ALuint buffer = 0;
      if (!m.Buffer(*clip, buffer)) continue;
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, ALint(buffer));
      v.clip = clip;
      v.playCount = s->playCount();
      if (buffer) {
        double at = std::min(s->time(), std::max(0.0, clip->length() - 1.0 / clip->sampleRate));
        alSourcef(v.source, AL_SEC_OFFSET, float(at));
        alSourcePlay(v.source);
      }
      m.Report("starting a sound");
    } else if (!clip && v.clip) {
      alSourceStop(v.source);
      v.clip = nullptr;
    }
  }

  for (auto it = m.voices.begin(); it != m.voices.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    if (it->second.source) {
      alSourceStop(it->second.source);
      alDeleteSources(1, &it->second.source);
    }
    it = m.voices.erase(it);
  }
  m.Report("updating sounds");
}

std::optional<OpenAlBackend::Voice> OpenAlBackend::VoiceOf(const AudioSource& source) const {
  const Impl& m = *impl_;
  auto it = m.voices.find(source.audioId());
  // Empty both for a source that has not been played yet and for one whose AL source could not be
  // made.
  if (it == m.voices.end() || !it->second.source) return std::nullopt;
  m.Current();
  Voice v;
  ALint state = 0, looping = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  alGetSourcei(it->second.source, AL_LOOPING, &looping);
  alGetSourcef(it->second.source, AL_PITCH, &v.pitch);
  alGetSourcef(it->second.source, AL_GAIN, &v.gain);
  // Paused, stopped and not yet started all read as not playing.
  v.playing = state == AL_PLAYING;
  v.looping = looping == AL_TRUE;
  v.clip = it->second.clip ? it->second.clip->name : std::string();
  return v;
}

void OpenAlBackend::WaitForClips() { impl_->maker.WaitIdle(); }

size_t OpenAlBackend::voiceCount() const { return impl_->voices.size(); }

size_t OpenAlBackend::bufferCount() const { return impl_->buffers.size(); }

float OpenAlBackend::listenerGain() const {
  // The gain is read back from AL, not from the stored listener value.
  impl_->Current();
  ALfloat g = 0;
  alGetListenerf(AL_GAIN, &g);
  return g;
}

std::string OpenAlBackend::deviceName() const {
  const ALCchar* n = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
  return n ? n : "";
}

}  // namespace orbit
