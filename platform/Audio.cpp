// Audio sources' playback state, the recording backend's log and the world's clip library.
#include "platform/Audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "platform/Types.h"

namespace orbit {

// ---------------------------------------------------------------- clips

struct AudioClip::Lazy {
  // The flag and the atomic can be neither copied nor moved, so they live behind a pointer and
  // moving a clip moves just that pointer. A clip built from ready samples has no Lazy at all.
  std::once_flag once;
  std::atomic<bool> made{false};
  Maker make;
};

// The length is read before the samples are moved from, because frames_ is declared ahead of
// samples_ and members initialise in declaration order. Swapping the declarations would give every
// such clip a length of zero.
AudioClip::AudioClip(std::string n, int rate, std::vector<float> samples)
    : name(std::move(n)), sampleRate(rate), frames_(samples.size()), samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string n, int rate, size_t frames, Maker make)
    : name(std::move(n)), sampleRate(rate), frames_(frames), lazy_(std::make_unique<Lazy>()) {
  lazy_->make = std::move(make);
}

// The moves and the destructor are defaulted here, where Lazy is complete; unique_ptr could not
// delete it from the header.
AudioClip::AudioClip(AudioClip&&) noexcept = default;
AudioClip& AudioClip::operator=(AudioClip&&) noexcept = default;
AudioClip::~AudioClip() = default;

// The acquire pairs with the release in samples(): a thread that sees true here also sees the
// finished sample vector.
bool AudioClip::made() const { return !lazy_ || lazy_->made.load(std::memory_order_acquire); }

const std::vector<float>& AudioClip::samples() const {
  if (!lazy_) return samples_;
  // Runs once however many threads arrive together. If make throws, the flag stays unset and the
  // next caller tries again.
  std::call_once(lazy_->once, [this] {
    samples_ = lazy_->make ? lazy_->make() : std::vector<float>();
    // Keeps the vector in step with the frame count given up front: with frames_ at 100, a maker
    // returning 90 samples gets 10 zeros appended, and one returning 110 loses the last 10.
    samples_.resize(frames_);
    lazy_->make = nullptr;  // what it captured is not needed again
    lazy_->made.store(true, std::memory_order_release);
  });
  return samples_;
}

// Dividing by 32768 maps the whole 16-bit range into [-1, 1): -32768 becomes -1 exactly and 16384
// becomes 0.5.
AudioClip AudioClip::FromPcm16(std::string name, int sampleRate, const int16_t* pcm, size_t count) {
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = float(pcm[i]) / 32768.0f;
  return AudioClip(std::move(name), sampleRate, std::move(samples));
}

// Reads through samples(), so asking a lazy clip for its peak makes it.
float AudioClip::Peak() const {
  float p = 0;
  for (float s : samples()) p = std::max(p, std::fabs(s));
  return p;
}

std::vector<int16_t> AudioClip::ToPcm16() const {
  const std::vector<float>& in = samples();
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // Clamped first, since a sample beyond full scale would not fit in 16 bits. The factor is
    // 32767 so that +1 still fits; -1 therefore becomes -32767.
    float s = std::clamp(in[i], -1.0f, 1.0f);
    out[i] = int16_t(std::lrint(s * 32767.0f));
  }
  return out;
}

// ---------------------------------------------------------------- sources

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Computed("isPlaying", [](const AudioSource& s) { return Json(s.isPlaying()); });
}
ORBIT_REGISTER(AudioSource);

namespace {
// A copy destroyed while its scene is built (a second singleton) must not start its sounds.
bool Doomed(const Object& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (t->gameObject().destroyPending()) return true;
  return false;
}
}  // namespace

void AudioSource::Awake() { Register(); }

// Safe to repeat: the first call takes an id from the world's audio system and later ones return
// at once, so the id stays the same while the source is registered.
void AudioSource::Register() {
  if (system_) return;
  system_ = &world().Service<AudioSystem>();
  audioId_ = system_->Register(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip && !Doomed(gameObject())) Play();
}

void AudioSource::OnDisable() { Halt(); }

void AudioSource::OnDestroy() {
  Halt();
  if (system_) system_->Unregister(*this);
  system_ = nullptr;
}

// Cuts off the current clip before looking at the new one, so Play with a null clip acts as a
// stop. The state is complete before the backend is told, because the backend reads the clip and
// its position back from the source.
void AudioSource::Play() {
  if (!isActiveAndEnabled()) return;
  Register();  // Play may come from a behaviour woken before this one on the same object
  Halt();
  if (!clip) return;
  playing_ = clip;
  position_ = 0;
  positionAt_ = world().time().unscaledTime;
  positionPitch_ = pitch;
  ended_ = false;
  ++playCount_;
  system_->backend().Played(*this);
}

void AudioSource::Stop() { Halt(); }

// Reports a stop just for a clip that was still sounding; one that ran out by itself is dropped
// silently. isPlaying() must be asked before playing_ is cleared, as it answers false without a
// clip.
void AudioSource::Halt() {
  if (!playing_) return;
  bool sounding = isPlaying();
  playing_ = nullptr;
  if (sounding && system_) system_->backend().Stopped(*this);
}

// Brings the position up to the present. The time since the last call is charged at the pitch
// sampled then, and the current pitch is sampled for the next stretch; a pitch changed between two
// calls counts from the later one. Negative pitch counts as standing still.
void AudioSource::Advance() const {
  if (!playing_ || ended_) return;
  double now = world().time().unscaledTime;
  position_ += (now - positionAt_) * double(std::max(positionPitch_, 0.0f));
  positionAt_ = now;
  positionPitch_ = pitch;
  double length = playing_->length();
  if (loop && length > 0) {
    // With a 3 second clip, a position of 7.5 wraps to 1.5, so a long gap between calls may skip
    // whole rounds.
    position_ = std::fmod(position_, length);
  } else if (position_ >= length) {
    // Final until the next Play: switching loop on afterwards does not revive the clip.
    ended_ = true;
  }
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  Advance();
  return !ended_;
}

double AudioSource::time() const { return isPlaying() ? position_ : 0.0; }

// ---------------------------------------------------------------- recording backend

AudioPlay* RecordingAudioBackend::Open(uint64_t sourceId) {
  auto it = lastPlay_.find(sourceId);
  if (it == lastPlay_.end()) return nullptr;
  uint64_t first = total_ - log_.size();
  if (it->second < first) return nullptr;
  return &log_[size_t(it->second - first)];
}

namespace {
// Written into the slot's own string, so a reused slot keeps its capacity.
void AppendPath(const Object& o, std::string& out) {
  if (const Transform* parent = o.transform().parent()) {
    AppendPath(parent->gameObject(), out);
    out += '/';
  }
  out += o.name;
}
}  // namespace

AudioPlay& PlayLog::PushBack(size_t capacity) {
  if (slots_.empty()) {
    // Made whole at the first play, strings and all: a long path then fits its slot without allocating.
    slots_.resize(capacity);
    for (AudioPlay& p : slots_) {
      p.source.reserve(96);
      p.clip.reserve(32);
    }
  }
  // Dropping the oldest entry makes its slot the new back: with 4 slots and head_ at 0, head_
  // moves to 1 and index 3 lands on slot 0 again. The slot still holds old values, so the caller
  // must overwrite every field.
  if (size_ == slots_.size()) PopFront();
  ++size_;
  return (*this)[size_ - 1];
}

void PlayLog::PopFront() {
  head_ = (head_ + 1) % slots_.size();
  --size_;
}

void RecordingAudioBackend::Played(const AudioSource& s) {
  double now = s.world().time().unscaledTime;
  // Closes the source's earlier entry before the ring can recycle it. Taking the minimum keeps a
  // natural end: a play that ended at 11 stays at 11 when the source restarts at 15.
  if (AudioPlay* open = Open(s.audioId())) open->end = std::min(open->end, now);
  const AudioClip* c = s.playingClip();
  if (capacity_ == 0) {
    ++total_;
    return;
  }
  if (log_.size() == capacity_) {
    // The entry about to be overwritten may be its source's latest play; its number is then
    // forgotten, which keeps the map no larger than the log.
    auto it = lastPlay_.find(log_.front().sourceId);
    if (it != lastPlay_.end() && it->second == total_ - log_.size()) lastPlay_.erase(it);
  }
  AudioPlay& p = log_.PushBack(capacity_);
  p.time = now;
  p.source.clear();
  AppendPath(s.gameObject(), p.source);
  p.clip.assign(c ? std::string_view(c->name) : std::string_view());
  p.pitch = s.pitch;
  p.volume = s.volume;
  p.loop = s.loop;
  p.masterVolume = s.world().Service<AudioSystem>().masterVolume;
  p.end = std::numeric_limits<double>::infinity();
  // The expected end assumes the pitch stays as it is: a 2 second clip at pitch 2 started at 10
  // ends at 11. Loops stay open until Played or Stopped cuts them.
  if (!s.loop && c) p.end = s.pitch > 0 ? now + c->length() / double(s.pitch) : p.end;
  p.sourceId = s.audioId();
  lastPlay_[s.audioId()] = total_++;
}

void RecordingAudioBackend::Stopped(const AudioSource& s) {
  if (AudioPlay* open = Open(s.audioId())) open->end = std::min(open->end, s.world().time().unscaledTime);
}

std::vector<AudioPlay> RecordingAudioBackend::Heard() const {
  std::vector<AudioPlay> out;
  for (const auto& p : log_)
    if (p.heard()) out.push_back(p);
  return out;
}

std::vector<AudioPlay> RecordingAudioBackend::PlaysOf(std::string_view sourcePath) const {
  std::vector<AudioPlay> out;
  for (const auto& p : log_)
    if (p.source == sourcePath) out.push_back(p);
  return out;
}

// total_ is left alone, so play numbers go on rising and totalPlays() still counts the cleared
// plays.
void RecordingAudioBackend::Clear() {
  log_.Clear();
  lastPlay_.clear();
}

// ---------------------------------------------------------------- audio system

namespace {
// A function-local static is built on first use, so providers can be added from other files'
// static initialisers.
std::vector<AudioSystem::ClipProvider>& Providers() {
  static std::vector<AudioSystem::ClipProvider> p;
  return p;
}
}  // namespace

void AudioSystem::AddClipProvider(ClipProvider provider) { Providers().push_back(std::move(provider)); }

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

// Null installs a fresh recording backend with an empty log, so backend() has an object to return.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
}

void AudioSystem::EnsureLibrary() {
  if (libraryFilled_) return;
  // Set before the providers run, so one that looks up a clip in this world does not start the
  // filling again. A provider added later is not asked for this world.
  libraryFilled_ = true;
  for (auto& provider : Providers())
    for (auto& c : provider())
      if (c) library_.emplace(c->name, c);
}

const AudioClip* AudioSystem::FindClip(std::string_view name) {
  EnsureLibrary();
  auto it = library_.find(name);
  return it == library_.end() ? nullptr : it->second.get();
}

const AudioClip* AudioSystem::AddClip(AudioClip clip) {
  return AddClip(std::make_shared<const AudioClip>(std::move(clip)));
}

const AudioClip* AudioSystem::AddClip(std::shared_ptr<const AudioClip> clip) {
  if (!clip || clip->name.empty()) throw std::invalid_argument("an audio clip needs a name");
  // Filled first so that a clash with a provider's clip is caught here; otherwise the provider's
  // clip would later be dropped without a word, as emplace keeps the earlier entry.
  EnsureLibrary();
  auto [it, added] = library_.emplace(clip->name, clip);
  if (!added) throw std::invalid_argument("audio clip \"" + clip->name + "\" is already in the library");
  return it->second.get();
}

const std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& AudioSystem::clips() {
  EnsureLibrary();
  return library_;
}

uint64_t AudioSystem::Register(AudioSource& s) {
  sources_.emplace_back(&s);
  // Ids start at 1, leaving 0 for a source that has not registered.
  return nextId_++;
}

void AudioSystem::Unregister(AudioSource& s) {
  // Also sweeps out references that have gone null; the remaining sources keep their order.
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [&](const Ref<AudioSource>& r) { return !r || r.Get() == &s; }),
                 sources_.end());
}

// ---------------------------------------------------------------- scene fields

Json FieldTraits<const AudioClip*>::Dump(const AudioClip* v) { return v ? Json(v->name) : Json(nullptr); }

void FieldTraits<const AudioClip*>::Load(const Json& j, const AudioClip*& v, LoadContext& c) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) c.Fail("expected an audio clip name or null");
  std::string name = j.get<std::string>();
  // Without a world there is no library to search, so any name ends in the failure below.
  const AudioClip* clip = c.world ? c.world->Service<AudioSystem>().FindClip(name) : nullptr;
  if (!clip) c.Fail("no audio clip named \"" + name + "\"");
  v = clip;
}

}  // namespace orbit
