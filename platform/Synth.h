// A small synthesizer for the game's clips: oscillators, ADSR envelopes, filters, echo, chords and arpeggios.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/Audio.h"

namespace orbit {

enum class Wave { sine, triangle, square, saw, noise };

// Attack and release are linear; decay falls exponentially toward the sustain level.
struct Envelope {
  float attack = 0.005f;  ///< Seconds from 0 to full level. [Limit: >= 0]
  float decay = 0.1f;     ///< Time constant of the fall toward sustain, seconds. [Limit: > 0]
  float sustain = 0.7f;   ///< Level held while the gate is open. [Limit: 0..1]
  float release = 0.1f;   ///< Seconds from the level at gate end to 0. [Limit: >= 0]
  bool operator==(const Envelope&) const = default;
};

struct Tone {
  Wave wave = Wave::sine;
  float hz = 440;
  float toHz = 0;      ///< Glide target, reached at the end of the gate (exponential); 0: no glide.
  double at = 0;       ///< Start, seconds.
  double gate = 0.2;   ///< Seconds until the release starts; the tone lasts gate + release.
  Envelope env;
  float gain = 0.5f;
  float cents = 0;     ///< Detune.
  float chorusCents = 0;  ///< A second voice this many cents above the first, the pair centred on hz.
  float vibratoHz = 0;
  float vibratoCents = 0;
  std::array<float, 3> overtones{0, 0, 0};  ///< Sine only: levels of partials 2, 3 and 4.
  float fmRatio = 0;   ///< Sine only: a modulator at hz × ratio (bells, keys).
  float fmIndex = 0;   ///< Peak modulation index; it follows the envelope, so the tone mellows as it fades.
  float pulseWidth = 0.5f;  ///< Square only. [Limit: 0.05..0.95]
  bool operator==(const Tone&) const = default;
};

// Noise shaped by an envelope and a band-pass filter whose centre moves from fromHz to toHz.
struct NoiseBurst {
  double at = 0;
  double gate = 0.2;
  Envelope env;
  float gain = 0.5f;
  float fromHz = 1000;
  float toHz = 1000;
  float q = 1;  ///< Band-pass resonance. [Limit: > 0]
};

// Renders into one mono buffer. In a circular buffer (a loop), tails wrap to the start and filters settle
// around the loop, so the last sample leads into the first without a click.
class Synth {
public:
  Synth(int sampleRate, double seconds, bool circular = false);
  // What a synth of this length holds: a lazy clip's length is known without rendering it.
  static size_t Frames(int sampleRate, double seconds);

  int sampleRate() const { return rate_; }
  size_t size() const { return buf_.size(); }
  double seconds() const { return double(buf_.size()) / rate_; }
  std::vector<float>& samples() { return buf_; }
  const std::vector<float>& samples() const { return buf_; }

  void Add(const Tone& t);
  void Add(const NoiseBurst& n);
  // The same tone on every note (MIDI numbers, fractions allowed), all starting at t.at.
  void Chord(std::initializer_list<float> notes, Tone t);
  // One note after another, step seconds apart, from t.at.
  void Arpeggio(std::initializer_list<float> notes, double step, Tone t);
  void Mix(const Synth& other, float gain = 1, double at = 0);
  // White noise over the whole buffer, for beds that a circular filter then shapes into a seamless loop.
  void Noise(float gain);
  // Amplitude × (1 - depth + depth × (0.5 + 0.5 sin)); a loop needs a whole number of cycles in its length.
  void Tremolo(float hz, float depth);

  void LowPass(float hz);   // one pole
  void HighPass(float hz);  // one pole
  // Feedback delay mixed in after the dry signal.
  void Echo(double delaySeconds, float feedback, float mix);
  // Linear fades at both ends (one-shots: guarantees silence at the edges).
  void FadeEdges(double inSeconds, double outSeconds);
  // Loops: turns the circle so it begins at the quietest sample near the start, so starting it does not click.
  void StartQuietly(double withinSeconds = 0.02);
  // Scales so the largest sample is at peakDb dBFS.
  void Normalize(float peakDb = -3);

  AudioClip Take(std::string name);
  std::vector<float> TakeSamples();

private:
  void AddAt(int64_t start, const float* data, int64_t len, float gain = 1);  // wraps or drops outside
  float Settle(float a) const;
  float NextNoise() {                 // xorshift: uniform in [-1, 1)
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    return float(int32_t(noise_)) / 2147483648.0f;
  }
  int rate_;
  bool circular_;
  std::vector<float> buf_;
  std::vector<float> env_, note_;  // scratch for one note, kept to save allocations
  // Arpeggios repeat the same short notes: each distinct one is rendered once.
  struct Rendered {
    Tone tone;  // with at = 0
    std::vector<float> samples;
  };
  std::vector<Rendered> rendered_;
  void RenderTone(const Tone& t, int64_t len);
  uint32_t noise_ = 0x9E3779B9u;  // fixed seed: a clip sounds the same in every run
};

// Frequency of a MIDI note number: 69 is A4, 440 Hz.
float Midi(float note);

}  // namespace orbit
