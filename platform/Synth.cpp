// The synthesizer's oscillators, envelope generator, filters and mixing.
#include "platform/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbit {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// Sine by table lookup: the per-sample std::sin of glides and FM would cost most of the start-up budget.
struct SineTable {
  static constexpr int kSize = 4096;
  std::array<float, kSize + 1> v;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) v[size_t(i)] = float(std::sin(kTau * i / kSize));
  }
  // phase in cycles, any value
  float operator()(double phase) const {
    double f = (phase - std::floor(phase)) * kSize;
    int i = std::min(int(f), kSize - 1);
    float frac = float(f - i);
    return v[size_t(i)] + (v[size_t(i) + 1] - v[size_t(i)]) * frac;
  }
  // phase as a fraction of 2^32 cycles
  float operator()(uint32_t phase) const {
    uint32_t i = phase >> 20;
    float frac = float(phase & 0xFFFFFu) * (1.0f / 1048576.0f);
    return v[i] + (v[i + 1] - v[i]) * frac;
  }
};
const SineTable& Sin() {
  static const SineTable t;
  return t;
}

constexpr int kBlock = 64;  // inner loops run whole blocks of fixed length, so the compiler vectorizes them

int64_t Blocks(int64_t n) { return (n + kBlock - 1) / kBlock * kBlock; }

// out += in × gain over n samples
void Accumulate(float* __restrict out, const float* __restrict in, int64_t n, float gain = 1) {
  int64_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    for (int j = 0; j < kBlock; ++j) out[i + j] += in[i + j] * gain;
  for (; i < n; ++i) out[i] += in[i] * gain;
}

void Scale(float* __restrict p, int64_t n, float gain) {
  int64_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    for (int j = 0; j < kBlock; ++j) p[i + j] *= gain;
  for (; i < n; ++i) p[i] *= gain;
}

// o[i] = from + step × (i + 1) for i < n
void Ramp(float* __restrict o, int64_t n, float from, float step) {
  float k[kBlock];
  for (int j = 0; j < kBlock; ++j) k[j] = float(j + 1);
  int64_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const float base = from + step * float(i);
    for (int j = 0; j < kBlock; ++j) o[i + j] = base + step * k[j];
  }
  for (; i < n; ++i) o[i] = from + step * float(i + 1);
}

// The levels of a whole note: attack, decay toward sustain while the gate is open, then release.
// Returns the note's length; out is padded with zeros to whole blocks.
int64_t RenderEnvelope(const Envelope& e, double gate, int rate, std::vector<float>& out) {
  const int64_t gateN = std::max<int64_t>(0, int64_t(gate * rate));
  const int64_t relN = std::max<int64_t>(1, int64_t(double(e.release) * rate));
  const int64_t len = gateN + relN;
  out.resize(size_t(Blocks(len)));
  float* __restrict o = out.data();
  for (int64_t i = len; i < int64_t(out.size()); ++i) o[i] = 0;
  const int64_t attackN = std::max<int64_t>(1, int64_t(std::ceil(double(e.attack) * rate)));
  const int64_t a = std::min(attackN, gateN);
  Ramp(o, a, 0, 1.0f / float(attackN));
  // Decay: d falls by keep each sample; a table of keep^(j+1) does a block at once.
  const float keep = float(std::exp(-1.0 / (std::max(double(e.decay), 1e-4) * rate)));
  float pw[kBlock];
  pw[0] = keep;
  for (int j = 1; j < kBlock; ++j) pw[j] = pw[j - 1] * keep;
  float d = 1 - e.sustain;
  const float sustain = e.sustain;
  int64_t i = a;
  for (; i + kBlock <= gateN; i += kBlock) {
    for (int j = 0; j < kBlock; ++j) o[i + j] = sustain + d * pw[j];
    d *= pw[kBlock - 1];
  }
  for (; i < gateN; ++i) {
    d *= keep;
    o[i] = sustain + d;
  }
  const float last = gateN > 0 ? o[gateN - 1] : 0.0f;
  Ramp(o + gateN, relN, last, -last / float(relN));
  return len;
}

// Smooths the steps of a naive square or saw at each jump (polyBLEP), so high notes do not alias harshly.
float PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return float(t + t - t * t - 1);
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return float(t * t + t + t + 1);
  }
  return 0;
}

}  // namespace

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

Synth::Synth(int sampleRate, double seconds, bool circular)
    : rate_(sampleRate), circular_(circular), buf_(Frames(sampleRate, seconds), 0.0f) {}

size_t Synth::Frames(int sampleRate, double seconds) { return size_t(std::max(0.0, seconds) * sampleRate + 0.5); }

void Synth::AddAt(int64_t start, const float* data, int64_t len, float gain) {
  const int64_t n = int64_t(buf_.size());
  if (n == 0) return;
  int64_t i = 0;
  if (start < 0) {
    if (!circular_) {
      i = -start;
    } else {
      start = start % n + n;
    }
  }
  while (i < len) {
    int64_t idx = start + i;
    if (idx >= n) {
      if (!circular_) break;
      idx %= n;
    }
    const int64_t run = std::min(len - i, n - idx);
    Accumulate(buf_.data() + idx, data + i, run, gain);
    i += run;
  }
}

namespace {

// A fixed sine with kParts - 1 overtones, in blocks: tables hold each partial's rotation across one block, and
// the phasor only steps once per block, so the inner loop has no chain from sample to sample.
// A detuned pair is rendered as one voice: sin(ka) + sin(kb) = 2 sin(k(a+b)/2) cos(k(a-b)/2), and the slow
// cosine (the beating) is taken once per block.
template <int kParts>
void RenderSine(double hz, double beatHz, int rate, const std::array<float, 3>& overtones,
                const float* __restrict env, float gain, float* __restrict out, int64_t len) {
  const double w = kTau * hz / rate;
  float tr[kParts][kBlock], ti[kParts][kBlock];
  for (int k = 0; k < kParts; ++k)
    for (int j = 0; j < kBlock; ++j) {
      tr[k][j] = float(std::cos(w * (k + 1) * j));
      ti[k][j] = float(std::sin(w * (k + 1) * j));
    }
  float ramp[kBlock];
  for (int j = 0; j < kBlock; ++j) ramp[j] = float(j) / kBlock;
  const float level[4] = {gain, gain * overtones[0], gain * overtones[1], gain * overtones[2]};
  const double br = std::cos(w * kBlock), bi = std::sin(w * kBlock);
  double zr = 1, zi = 0;
  // The beating: 2 cos(k·π·beat·t) is twice the real part of the k-th power of a slow phasor. It is taken at
  // the block's ends and drawn straight between them.
  const bool pair = beatHz != 0;
  const double v = std::numbers::pi * beatHz / rate;
  const double vr = std::cos(v * kBlock), vi = std::sin(v * kBlock);
  double yr = 1, yi = 0;
  auto beats = [&](double cr, double ci, float* out) {
    double qr = cr, qi = ci;
    for (int k = 0; k < kParts; ++k) {
      out[k] = pair ? float(2 * qr) : 1.0f;
      double mr = qr * cr - qi * ci;
      qi = qr * ci + qi * cr;
      qr = mr;
    }
  };
  float from[kParts], to[kParts];
  beats(yr, yi, from);
  for (int64_t b = 0; b < len; b += kBlock) {  // env and out hold whole blocks
    float a[kParts], c[kParts], bs[kParts], bd[kParts];
    double pr = zr, pi = zi;
    double nyr = yr * vr - yi * vi, nyi = yr * vi + yi * vr;
    beats(nyr, nyi, to);
    for (int k = 0; k < kParts; ++k) {
      a[k] = level[k] * float(pr);
      c[k] = level[k] * float(pi);
      bs[k] = from[k];
      bd[k] = to[k] - from[k];
      from[k] = to[k];
      double nr = pr * zr - pi * zi;
      pi = pr * zi + pi * zr;
      pr = nr;
    }
    yr = nyr;
    yi = nyi;
    // Im(z^k · w^kj) for each partial k, times its beating
    for (int j = 0; j < kBlock; ++j) {
      float sum = (bs[0] + bd[0] * ramp[j]) * (a[0] * ti[0][j] + c[0] * tr[0][j]);
      if constexpr (kParts > 1) sum += (bs[1] + bd[1] * ramp[j]) * (a[1] * ti[1][j] + c[1] * tr[1][j]);
      if constexpr (kParts > 2) sum += (bs[2] + bd[2] * ramp[j]) * (a[2] * ti[2][j] + c[2] * tr[2][j]);
      if constexpr (kParts > 3) sum += (bs[3] + bd[3] * ramp[j]) * (a[3] * ti[3][j] + c[3] * tr[3][j]);
      out[b + j] = env[b + j] * sum;
    }
    double nr = zr * br - zi * bi;
    zi = zr * bi + zi * br;
    zr = nr;
    double norm = 1.0 / std::sqrt(zr * zr + zi * zi);
    zr *= norm;
    zi *= norm;
  }
}

constexpr double kTwo32 = 4294967296.0;

}  // namespace

void Synth::Add(const Tone& t) {
  const bool fast = t.wave == Wave::sine && t.toHz <= 0 && t.vibratoCents == 0 && t.fmIndex == 0;
  if (t.chorusCents != 0 && !fast) {
    Tone pair = t;
    pair.chorusCents = 0;
    pair.cents = t.cents - t.chorusCents / 2;
    Add(pair);
    pair.cents = t.cents + t.chorusCents / 2;
    Add(pair);
    return;
  }
  const int64_t start = int64_t(std::llround(t.at * rate_));
  Tone key = t;
  key.at = 0;
  for (const Rendered& r : rendered_)
    if (r.tone == key) {
      AddAt(start, r.samples.data(), int64_t(r.samples.size()));
      return;
    }
  const int64_t len = RenderEnvelope(t.env, t.gate, rate_, env_);
  note_.resize(env_.size());
  RenderTone(t, len);
  AddAt(start, note_.data(), len);
  constexpr double kCacheSeconds = 2;  // long pad notes rarely repeat exactly; noise never does
  if (t.wave != Wave::noise && double(len) <= kCacheSeconds * rate_ && rendered_.size() < 64)
    rendered_.push_back(Rendered{key, std::vector<float>(note_.begin(), note_.begin() + len)});
}

// Renders the tone's samples into note_ (env_ holds its envelope).
void Synth::RenderTone(const Tone& t, int64_t len) {
  const double hz = double(t.hz) * std::pow(2.0, double(t.cents) / 1200.0);
  const bool fast = t.wave == Wave::sine && t.toHz <= 0 && t.vibratoCents == 0 && t.fmIndex == 0;
  if (fast) {
    const double lo = hz * std::pow(2.0, -double(t.chorusCents) / 2400.0);
    const double hi = hz * std::pow(2.0, double(t.chorusCents) / 2400.0);
    const int parts = t.overtones[2] != 0 ? 4 : t.overtones[1] != 0 ? 3 : t.overtones[0] != 0 ? 2 : 1;
    const double mid = (lo + hi) / 2, beat = hi - lo;
    const float* env = env_.data();
    float* out = note_.data();
    switch (parts) {
      case 1: RenderSine<1>(mid, beat, rate_, t.overtones, env, t.gain, out, len); break;
      case 2: RenderSine<2>(mid, beat, rate_, t.overtones, env, t.gain, out, len); break;
      case 3: RenderSine<3>(mid, beat, rate_, t.overtones, env, t.gain, out, len); break;
      default: RenderSine<4>(mid, beat, rate_, t.overtones, env, t.gain, out, len); break;
    }
    return;
  }

  const SineTable& sine = Sin();
  float* __restrict out = note_.data();
  const float* __restrict env = env_.data();
  const double glide = t.toHz > 0 && t.gate > 0 ? std::log(double(t.toHz) / t.hz) / (t.gate * rate_) : 0.0;
  if (t.wave == Wave::sine && glide == 0 && t.vibratoCents == 0) {
    // Fixed-pitch FM (bells and keys of the loops): phases in 2^32 steps, no per-sample conversions.
    const uint32_t inc = uint32_t(std::min(hz / rate_, 0.5) * kTwo32);
    const uint32_t modInc = uint32_t(std::min(hz * t.fmRatio / rate_, 0.5) * kTwo32);
    const float depth = float(std::clamp(double(t.fmIndex) / kTau, -0.49, 0.49) * kTwo32);
    uint32_t phase = 0, modPhase = 0;
    for (int64_t i = 0; i < len; ++i) {
      const float level = env[i];
      const uint32_t p = phase + uint32_t(int32_t(depth * level * sine(modPhase)));
      out[i] = sine(p) * level * t.gain;
      phase += inc;
      modPhase += modInc;
    }
    return;
  }
  const double glideStep = std::exp(glide);
  const int64_t glideEnd = int64_t(t.gate * rate_);
  const double pw = std::clamp(double(t.pulseWidth), 0.05, 0.95);
  const uint32_t pwPhase = uint32_t(pw * kTwo32);
  const float depth = float(std::clamp(double(t.fmIndex) / kTau, -0.49, 0.49) * kTwo32);
  uint32_t phase = 0, modPhase = 0;
  double glided = hz, vibrato = 1;
  for (int64_t i = 0; i < len; ++i) {
    const float level = env[i];
    if (t.vibratoCents != 0 && (i & 15) == 0)  // vibrato moves slowly: every 16 samples is plenty
      vibrato = std::exp2(double(t.vibratoCents) / 1200.0 * sine(double(t.vibratoHz) * double(i) / rate_));
    const double f = glided * vibrato;
    if (i < glideEnd) glided *= glideStep;
    const double dt = f / rate_;
    const uint32_t inc = uint32_t(std::min(dt, 0.5) * kTwo32);
    float s = 0;
    switch (t.wave) {
      case Wave::sine: {
        uint32_t p = phase;
        if (t.fmIndex != 0) {
          p += uint32_t(int32_t(depth * level * sine(modPhase)));
          modPhase += uint32_t(std::min(dt * t.fmRatio, 0.5) * kTwo32);
        }
        s = sine(p);
        break;
      }
      case Wave::triangle: {
        float x = float(double(phase) / kTwo32);
        s = x < 0.5f ? 4 * x - 1 : 3 - 4 * x;
        break;
      }
      case Wave::square: {
        double x = double(phase) / kTwo32;
        s = phase < pwPhase ? 1.0f : -1.0f;
        s += PolyBlep(x, dt);
        s -= PolyBlep(double(uint32_t(phase - pwPhase)) / kTwo32, dt);
        break;
      }
      case Wave::saw: {
        double x = double(phase) / kTwo32;
        s = float(2 * x - 1) - PolyBlep(x, dt);
        break;
      }
      case Wave::noise: s = NextNoise(); break;
    }
    out[i] = s * level * t.gain;
    phase += inc;
  }
}

void Synth::Add(const NoiseBurst& n) {
  const int64_t len = RenderEnvelope(n.env, n.gate, rate_, env_);
  const int64_t start = int64_t(std::llround(n.at * rate_));
  note_.resize(env_.size());
  const double k = 1.0 / std::max(n.q, 0.05f);
  const double sweep = n.gate > 0 ? std::log(double(n.toHz) / n.fromHz) / (n.gate * rate_) : 0.0;
  const int64_t sweepEnd = int64_t(n.gate * rate_);
  const double nyquistGuard = 0.45 * rate_;
  double ic1 = 0, ic2 = 0;  // state-variable filter (trapezoidal), band-pass output
  double a1 = 0, a2 = 0, a3 = 0;
  for (int64_t i = 0; i < len; ++i) {
    if ((i & 15) == 0) {  // the centre moves slowly: new coefficients every 16 samples are plenty
      double fc = std::min(nyquistGuard, n.fromHz * std::exp(sweep * double(std::min(i, sweepEnd))));
      double g = std::tan(std::numbers::pi * fc / rate_);
      a1 = 1 / (1 + g * (g + k));
      a2 = g * a1;
      a3 = g * a2;
    }
    double x = NextNoise();
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    note_[size_t(i)] = float(v1 * k) * env_[size_t(i)] * n.gain;  // × k keeps the band's level near the input's
  }
  AddAt(start, note_.data(), len);
}

void Synth::Chord(std::initializer_list<float> notes, Tone t) {
  for (float n : notes) {
    t.hz = Midi(n);
    Add(t);
  }
}

void Synth::Arpeggio(std::initializer_list<float> notes, double step, Tone t) {
  for (float n : notes) {
    t.hz = Midi(n);
    Add(t);
    t.at += step;
  }
}

void Synth::Mix(const Synth& other, float gain, double at) {
  AddAt(int64_t(std::llround(at * rate_)), other.buf_.data(), int64_t(other.buf_.size()), gain);
}

void Synth::Noise(float gain) {
  for (float& x : buf_) x += NextNoise() * gain;
}

void Synth::Tremolo(float hz, float depth) {
  const SineTable& sine = Sin();
  for (size_t i = 0; i < buf_.size(); ++i)
    buf_[i] *= 1 - depth + depth * (0.5f + 0.5f * sine(double(hz) * double(i) / rate_));
}

// The one-pole state that the loop's end leaves behind: what the filter would hold entering the start.
float Synth::Settle(float a) const {
  const size_t n = buf_.size();
  const size_t tail = std::min(n, size_t(40.0f / std::max(a, 1e-6f)) + 1);
  float y = 0;
  for (size_t i = n - tail; i < n; ++i) y += a * (buf_[i] - y);
  return y;
}

void Synth::LowPass(float hz) {
  if (buf_.empty()) return;
  const float a = float(1 - std::exp(-kTau * hz / rate_));
  float y = circular_ ? Settle(a) : 0.0f;
  for (float& x : buf_) {
    y += a * (x - y);
    x = y;
  }
}

void Synth::HighPass(float hz) {
  if (buf_.empty()) return;
  const float a = float(1 - std::exp(-kTau * hz / rate_));
  float y = circular_ ? Settle(a) : 0.0f;
  for (float& x : buf_) {
    y += a * (x - y);
    x -= y;
  }
}

void Synth::Echo(double delaySeconds, float feedback, float mix) {
  const int64_t n = int64_t(buf_.size());
  const int64_t d = std::llround(delaySeconds * rate_);
  if (n == 0 || d <= 0 || d >= n) return;
  std::vector<float> wet(size_t(n), 0.0f);
  // wet[i] = dry[i - d] + feedback × wet[i - d]
  auto run = [&](int64_t from, int64_t to) {
    int64_t i = from;
    if (d >= kBlock)  // a block then reads only what earlier blocks wrote
      for (; i + kBlock <= to; i += kBlock) {
        float* __restrict w = wet.data() + i;
        const float* __restrict src = buf_.data() + i - d;
        const float* __restrict back = wet.data() + i - d;
        for (int j = 0; j < kBlock; ++j) w[j] = src[j] + feedback * back[j];
      }
    for (; i < to; ++i) wet[size_t(i)] = buf_[size_t(i - d)] + feedback * wet[size_t(i - d)];
  };
  auto wrapped = [&](int64_t i) {
    int64_t j = i + n - d;
    wet[size_t(i)] = buf_[size_t(j)] + feedback * wet[size_t(j)];
  };
  if (circular_)
    for (int64_t i = 0; i < d; ++i) wrapped(i);
  run(d, n);
  if (circular_) {
    // Again from the start with the end's echoes in place; after a dozen repeats what is left is inaudible.
    for (int64_t i = 0; i < d; ++i) wrapped(i);
    run(d, std::min(n, 12 * d));
  }
  Accumulate(buf_.data(), wet.data(), n, mix);
}

void Synth::FadeEdges(double inSeconds, double outSeconds) {
  const size_t n = buf_.size();
  const size_t fi = std::min(n, size_t(inSeconds * rate_)), fo = std::min(n, size_t(outSeconds * rate_));
  for (size_t i = 0; i < fi; ++i) buf_[i] *= float(i) / float(fi);
  for (size_t i = 0; i < fo; ++i) buf_[n - 1 - i] *= float(i) / float(fo);
}

void Synth::StartQuietly(double withinSeconds) {
  const size_t n = std::min(buf_.size(), size_t(withinSeconds * rate_) + 1);
  size_t best = 0;
  for (size_t i = 1; i < n; ++i)
    if (std::fabs(buf_[i]) < std::fabs(buf_[best])) best = i;
  std::rotate(buf_.begin(), buf_.begin() + long(best), buf_.end());
}

void Synth::Normalize(float peakDb) {
  float peak = 0;
  for (float s : buf_) peak = std::max(peak, std::fabs(s));
  if (peak <= 0) return;
  Scale(buf_.data(), int64_t(buf_.size()), std::pow(10.0f, peakDb / 20.0f) / peak);
}

AudioClip Synth::Take(std::string name) { return AudioClip(std::move(name), rate_, TakeSamples()); }

std::vector<float> Synth::TakeSamples() {
  std::vector<float> out = std::move(buf_);
  buf_.clear();
  return out;
}

}  // namespace orbit
