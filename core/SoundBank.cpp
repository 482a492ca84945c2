// Designs of the game's clips: short interface and game effects, three ambient lounge loops and the water hum.
#include "core/SoundBank.h"

#include <array>
#include <initializer_list>

#include "platform/Synth.h"

namespace orbit {

namespace {

// Renders twenty clips from tones and noise bursts: each builder fills a Synth buffer and takes it
// out as a named clip. One-shot effects end in Finish; the music loops share Lounge, which turns a
// Track table into a circular mix, and Water builds a loop of its own. Build runs the builders in
// a fixed order, and Clips keeps the result for the life of the process. A static initializer
// hands the audio system a provider that returns Clips, so the rendering cost falls on the first
// call of Clips.
constexpr int kFx = SoundBank::kEffectRate;
// Half the effect rate: the 24 s of ambient1 take 529,200 frames instead of 1,058,400. Content in
// the loops has to stay below 11,025 Hz, half of this rate.
constexpr int kLoop = SoundBank::kLoopRate;

Envelope Env(float a, float d, float s, float r) { return Envelope{a, d, s, r}; }

// The base of the other tone helpers: Wav and Bell start from it and change only the wave or the
// FM settings. Times are in seconds, and the release runs on after the gate, so a clip must last
// at least at + gate + release or the tail is cut.
Tone Sine(float hz, double at, double gate, Envelope e, float gain) {
  Tone t;
  t.hz = hz;
  t.at = at;
  t.gate = gate;
  t.env = e;
  t.gain = gain;
  return t;
}
Tone Wav(Wave w, float hz, double at, double gate, Envelope e, float gain) {
  Tone t = Sine(hz, at, gate, e, gain);
  t.wave = w;
  return t;
}
// Two-operator FM: ratio 1 gives an electric-piano key, 3.5 a glassy bell, 2.76 a small metal bell.
Tone Bell(float hz, double at, double gate, Envelope e, float gain, float ratio = 3.5f, float index = 1.5f) {
  Tone t = Sine(hz, at, gate, e, gain);
  t.fmRatio = ratio;
  t.fmIndex = index;
  return t;
}

// One-shots end in silence and share one peak level.
void Finish(Synth& s) {
  s.FadeEdges(0.001, 0.006);
  s.Normalize(-3);
}

// ---------------------------------------------------------------- effects

void Button(Synth& s) {
  Tone tick = Sine(1600, 0, 0.012, Env(0.0005f, 0.01f, 0, 0.03f), 0.8f);
  tick.toHz = 700;
  s.Add(tick);
  s.Add(NoiseBurst{0, 0.004, Env(0.0002f, 0.003f, 0, 0.01f), 0.35f, 4500, 3500, 1.5f});
  Finish(s);
}

void PickMoney(Synth& s) {
  Envelope first = Env(0.002f, 0.06f, 0.35f, 0.04f);
  Envelope second = Env(0.002f, 0.12f, 0.25f, 0.22f);
  s.Add(Wav(Wave::triangle, Midi(83), 0, 0.07, first, 0.45f));   // B5
  s.Add(Wav(Wave::triangle, Midi(88), 0.075, 0.2, second, 0.5f));  // E6
  s.Add(Bell(Midi(100), 0.075, 0.15, Env(0.002f, 0.08f, 0, 0.18f), 0.12f, 2.0f, 1.0f));
  Finish(s);
}

void PickItem(Synth& s) {
  Envelope e = Env(0.003f, 0.06f, 0.6f, 0.06f);
  Tone pop = Sine(420, 0, 0.09, e, 0.7f);
  pop.toHz = 980;
  s.Add(pop);
  Tone edge = Wav(Wave::triangle, 840, 0, 0.09, e, 0.15f);
  edge.toHz = 1960;
  s.Add(edge);
  Finish(s);
}

void Pay(Synth& s) {
  s.Add(NoiseBurst{0, 0.05, Env(0.001f, 0.03f, 0.1f, 0.03f), 0.5f, 3000, 6000, 2.0f});
  s.Add(Bell(Midi(96), 0.05, 0.3, Env(0.002f, 0.25f, 0, 0.3f), 0.5f));   // C7
  s.Add(Bell(Midi(91), 0.05, 0.3, Env(0.002f, 0.25f, 0, 0.3f), 0.3f));   // G6
  Finish(s);
}

void DropItem(Synth& s) {
  Tone plop = Sine(320, 0, 0.12, Env(0.002f, 0.08f, 0.4f, 0.1f), 0.9f);
  plop.toHz = 110;
  s.Add(plop);
  s.Add(NoiseBurst{0, 0.04, Env(0.001f, 0.03f, 0, 0.05f), 0.3f, 800, 300, 0.8f});
  Finish(s);
}

void NewObject(Synth& s) {
  Tone step = Wav(Wave::square, 0, 0, 0.08, Env(0.003f, 0.1f, 0.6f, 0.06f), 0.16f);
  s.Arpeggio({72, 76, 79}, 0.09, step);  // C5 E5 G5
  Tone held = Wav(Wave::triangle, 0, 0.27, 0.45, Env(0.004f, 0.3f, 0.7f, 0.35f), 0.2f);
  held.vibratoHz = 5;
  held.vibratoCents = 10;
  s.Chord({72, 84, 88, 91}, held);  // C major, open
  s.Add(Bell(Midi(96), 0.27, 0.3, Env(0.002f, 0.2f, 0, 0.3f), 0.15f));
  s.LowPass(7000);
  Finish(s);
}

void Car(Synth& s) {
  Envelope swell = Env(0.5f, 1.0f, 0.8f, 0.6f);
  Tone hull = Wav(Wave::saw, 95, 0, 0.7, swell, 0.35f);
  hull.vibratoHz = 0.77f;  // one slow rise and fall: the ship comes near and goes past
  hull.vibratoCents = 250;
  s.Add(hull);
  s.Add(NoiseBurst{0, 0.7, swell, 0.5f, 500, 1800, 1.2f});
  s.LowPass(2500);
  Finish(s);
}

void Bonus(Synth& s) {
  s.Arpeggio({84, 88, 91, 96, 100}, 0.05, Bell(0, 0, 0.25, Env(0.002f, 0.15f, 0, 0.25f), 0.3f, 3.5f, 1.2f));
  s.Echo(0.09, 0.3f, 0.3f);
  Finish(s);
}

void Door(Synth& s) {
  s.Add(NoiseBurst{0, 0.35, Env(0.18f, 0.5f, 0.9f, 0.3f), 0.9f, 350, 2600, 1.4f});
  Tone thunk = Sine(110, 0.45, 0.05, Env(0.002f, 0.05f, 0, 0.08f), 0.5f);
  thunk.toHz = 70;
  s.Add(thunk);
  s.HighPass(60);
  Finish(s);
}

void Upgrade(Synth& s) {
  Tone rise = Wav(Wave::square, 220, 0, 0.45, Env(0.01f, 0.3f, 0.7f, 0.05f), 0.2f);
  rise.toHz = 880;
  rise.pulseWidth = 0.3f;
  rise.vibratoHz = 9;
  rise.vibratoCents = 25;
  s.Add(rise);
  s.Chord({81, 85, 88}, Bell(0, 0.45, 0.2, Env(0.002f, 0.2f, 0, 0.3f), 0.25f));  // A major
  s.LowPass(6000);
  Finish(s);
}

void Review(Synth& s) {
  Tone ding = Sine(Midi(76), 0, 0.35, Env(0.003f, 0.35f, 0, 0.4f), 0.5f);  // E5
  ding.overtones = {0.2f, 0.1f, 0.05f};
  s.Add(ding);
  ding.hz = Midi(72);  // C5
  ding.at = 0.3;
  s.Add(ding);
  Finish(s);
}

void Shop(Synth& s) {
  Envelope e = Env(0.001f, 0.12f, 0, 0.25f);
  for (auto [note, at] : {std::pair{100.0f, 0.0}, std::pair{100.0f, 0.11}, std::pair{95.0f, 0.22}})
    s.Add(Bell(Midi(note), at, 0.2, e, 0.3f, 2.76f, 2.0f));
  Finish(s);
}

void Buy(Synth& s) {
  Envelope e = Env(0.002f, 0.08f, 0.5f, 0.08f);
  Tone a = Wav(Wave::square, Midi(84), 0, 0.06, e, 0.2f);  // C6
  a.pulseWidth = 0.25f;
  s.Add(a);
  a.hz = Midi(91);  // G6
  a.at = 0.07;
  a.gate = 0.15;
  s.Add(a);
  s.Add(Wav(Wave::triangle, Midi(84), 0, 0.06, e, 0.2f));
  s.Add(Wav(Wave::triangle, Midi(91), 0.07, 0.15, e, 0.2f));
  s.LowPass(8000);
  Finish(s);
}

void Win(Synth& s) {
  Envelope lead = Env(0.004f, 0.12f, 0.6f, 0.08f);
  s.Arpeggio({79, 84, 88, 91}, 0.12, Wav(Wave::triangle, 0, 0, 0.1, lead, 0.3f));  // G5 C6 E6 G6
  s.Add(Wav(Wave::triangle, Midi(88), 0.54, 0.1, lead, 0.3f));
  Tone last = Wav(Wave::triangle, Midi(91), 0.66, 0.8, Env(0.004f, 0.4f, 0.6f, 0.45f), 0.32f);
  last.vibratoHz = 5.5f;
  last.vibratoCents = 12;
  s.Add(last);
  s.Add(Bell(Midi(91), 0.66, 0.5, Env(0.002f, 0.3f, 0, 0.4f), 0.12f));
  Tone pad = Sine(0, 0.36, 1.0, Env(0.05f, 0.5f, 0.7f, 0.6f), 0.1f);
  pad.overtones = {0.3f, 0.1f, 0};
  pad.chorusCents = 7;
  s.Chord({72, 76, 79}, pad);
  s.Add(Sine(Midi(43), 0, 0.3, Env(0.01f, 0.2f, 0.5f, 0.1f), 0.3f));     // G2
  s.Add(Sine(Midi(48), 0.36, 1.0, Env(0.01f, 0.4f, 0.5f, 0.5f), 0.35f));  // C3
  s.Echo(0.18, 0.25f, 0.2f);
  s.LowPass(9000);  // the triangle lead's top partials fold back at high notes
  Finish(s);
}

// A brass call for a stage reached: three quick pickups and a held top note over the chord, with a snare roll
// under the pickups and a cymbal on the downbeat. Saws through a low pass stand in for brass.
void Fanfare(Synth& s) {
  Envelope blat = Env(0.012f, 0.08f, 0.7f, 0.06f);
  Tone horn = Wav(Wave::saw, 0, 0, 0.09, blat, 0.22f);
  horn.chorusCents = 9;
  horn.vibratoHz = 5;
  horn.vibratoCents = 6;
  for (int i = 0; i < 3; ++i) {
    horn.hz = Midi(72);  // C5 pickups, a fifth below them for body
    horn.at = 0.13 * i;
    s.Add(horn);
    Tone low = horn;
    low.hz = Midi(67);
    low.gain = 0.12f;
    s.Add(low);
  }
  Tone top = horn;
  top.at = 0.42;
  top.gate = 1.05;
  top.env = Env(0.02f, 0.3f, 0.75f, 0.5f);
  top.gain = 0.26f;
  top.vibratoCents = 14;
  s.Chord({79, 84, 88}, top);  // G5 C6 E6
  Tone bass = Wav(Wave::saw, Midi(48), 0.42, 1.0, Env(0.02f, 0.4f, 0.6f, 0.5f), 0.2f);  // C3
  s.Add(bass);
  for (int i = 0; i < 8; ++i)
    s.Add(NoiseBurst{0.05 * i, 0.02, Env(0.001f, 0.02f, 0, 0.03f), 0.12f + 0.02f * float(i), 2500, 1800, 1.2f});
  s.Add(NoiseBurst{0.42, 0.5, Env(0.002f, 0.35f, 0.2f, 0.6f), 0.22f, 9000, 6000, 0.7f});
  s.Echo(0.16, 0.2f, 0.18f);
  s.LowPass(5200);
  Finish(s);
}

void Reward(Synth& s) {
  s.Arpeggio({77, 81, 84, 88, 91}, 0.07, Bell(0, 0, 0.6, Env(0.003f, 0.35f, 0.1f, 0.5f), 0.22f, 1.0f, 1.3f));
  Tone pad = Sine(0, 0, 0.7, Env(0.3f, 0.5f, 0.8f, 0.5f), 0.12f);
  pad.overtones = {0.25f, 0.08f, 0};
  s.Chord({65, 69, 72}, pad);  // F major
  s.Echo(0.15, 0.3f, 0.25f);
  Finish(s);
}

void Fail(Synth& s) {
  Envelope e = Env(0.01f, 0.2f, 0.7f, 0.1f);
  const std::array<float, 4> notes{67, 66, 65, 64};  // G4 F#4 F4 E4, sliding down
  for (size_t i = 0; i < notes.size(); ++i) {
    bool last = i + 1 == notes.size();
    Tone t = Wav(Wave::triangle, Midi(notes[i]), 0.25 * double(i), last ? 0.45 : 0.22, e, 0.32f);
    if (last) {
      t.vibratoHz = 6;
      t.vibratoCents = 30;
    }
    s.Add(t);
    t.wave = Wave::square;
    t.gain = 0.1f;
    s.Add(t);
  }
  s.LowPass(2500);
  Finish(s);
}

// ---------------------------------------------------------------- loops

struct Track {
  float bpm;
  int barsPerChord;
  std::vector<float> bass;                  // root of each chord
  std::vector<std::array<float, 4>> chords;  // pad voicing of each chord
  std::array<int, 16> arp;                  // per eighth over two bars: chord tone 0..3, 4 = tone 0 an octave up, -1 rest
  float arpOctaves;                         // semitones above the pad
  float arpRatio;                           // FM ratio of the arpeggio's timbre
  bool brushes;                             // soft noise on beats 2 and 4
};

double LoungeSeconds(const Track& tr) { return 60.0 / tr.bpm * 4 * tr.barsPerChord * double(tr.chords.size()); }

// Everything is rendered around a circle, so every tail that runs past the end sounds again at the start.
void Lounge(const Track& tr, Synth& mix) {
  const double beat = 60.0 / tr.bpm;
  const double chordLen = beat * 4 * tr.barsPerChord;
  Synth bells(kLoop, LoungeSeconds(tr), true);
  for (size_t c = 0; c < tr.chords.size(); ++c) {
    const double at = chordLen * double(c);
    const auto& ch = tr.chords[c];
    // Pad: two slightly detuned sines per chord tone, fading across the chord change.
    Tone pad = Sine(0, at, chordLen - 0.2, Env(1.2f, 2.0f, 0.8f, 2.5f), 0.075f);
    pad.overtones = {0.25f, 0.08f, 0};
    pad.chorusCents = 12;
    for (float n : ch) {
      pad.hz = Midi(n);
      mix.Add(pad);
    }
    for (int bar = 0; bar < tr.barsPerChord; ++bar) {
      const double b = at + beat * 4 * bar;
      Tone bass = Sine(Midi(tr.bass[c]), b, beat * 2.6, Env(0.03f, 0.6f, 0.55f, 0.6f), 0.32f);
      bass.overtones = {0.3f, 0.05f, 0};
      mix.Add(bass);
      bass.hz = Midi(tr.bass[c] + 7);
      bass.at = b + beat * 3;
      bass.gate = beat * 0.9;
      bass.gain = 0.22f;
      mix.Add(bass);
      if (tr.brushes)
        for (int k : {1, 3})
          mix.Add(NoiseBurst{b + beat * k, 0.03, Env(0.002f, 0.04f, 0, 0.06f), 0.05f, 5000, 4000, 0.7f});
    }
    for (int step = 0; step < 8 * tr.barsPerChord; ++step) {
      int idx = tr.arp[size_t(step % 16)];
      if (idx < 0) continue;
      float note = (idx == 4 ? ch[0] + 12 : ch[size_t(idx)]) + tr.arpOctaves;
      bells.Add(Bell(Midi(note), at + beat * 0.5 * step, 0.6, Env(0.004f, 0.45f, 0, 0.5f), 0.13f, tr.arpRatio, 1.1f));
    }
  }
  bells.Echo(beat * 0.75, 0.35f, 0.4f);
  mix.Mix(bells);
  mix.StartQuietly();
  mix.Normalize(-3);
}

const Track kAmbient1{80, 2, {36, 45, 41, 43},
                      {{{52, 55, 59, 62}}, {{52, 55, 59, 60}}, {{52, 55, 57, 60}}, {{53, 57, 60, 62}}},  // Cmaj9 Am9 Fmaj9 G9sus
                      {0, -1, 1, 2, -1, 3, 2, -1, 1, -1, 2, 3, -1, 4, -1, -1}, 12, 1.0f, true};

const Track kAmbient2{72, 2, {38, 46, 43, 45},
                      {{{53, 57, 60, 64}}, {{53, 57, 58, 62}}, {{53, 58, 60, 62}}, {{52, 55, 57, 62}}},  // Dm9 Bbmaj7 Gm11 Asus
                      {3, -1, -1, -1, 2, -1, -1, -1, 1, -1, -1, 2, -1, -1, -1, -1}, 24, 3.5f, false};

const Track kAmbient3{84, 2, {39, 36, 44, 46, 43, 44},
                      {{{55, 58, 62, 65}}, {{55, 58, 62, 63}}, {{55, 58, 60, 63}}, {{56, 60, 63, 65}},
                       {{55, 58, 62, 65}}, {{55, 58, 60, 63}}},  // Ebmaj9 Cm9 Abmaj9 Bb9sus Gm7 Abmaj9
                      {0, 2, -1, 1, 3, -1, 2, -1, 4, -1, 3, -1, 1, -1, 2, -1}, 12, 1.0f, true};

constexpr double kWaterSeconds = 8.0;  // every periodic part has a whole number of cycles in it

void Water(Synth& mix) {
  constexpr double kLength = kWaterSeconds;
  Synth air(kLoop, kLength, true);
  air.Noise(1);
  air.LowPass(450);
  air.LowPass(450);
  air.Tremolo(float(2 / kLength), 0.35f);
  mix.Mix(air, 2.2f);
  Synth hiss(kLoop, kLength, true);
  hiss.Noise(1);
  hiss.HighPass(2000);
  hiss.LowPass(5000);
  hiss.Tremolo(float(3 / kLength), 0.5f);
  mix.Mix(hiss, 0.05f);
  Tone hum = Sine(55, 0, kLength, Env(0, 1, 1, 0), 0.12f);
  hum.overtones = {0.6f, 0.3f, 0.1f};
  mix.Add(hum);
  Tone bubble = Sine(350, 0, 0.035, Env(0.002f, 0.02f, 0.5f, 0.03f), 0.06f);
  bubble.toHz = 900;
  for (double at : {0.7, 1.9, 2.15, 4.3, 5.6, 6.95, 7.9}) {
    bubble.at = at;
    mix.Add(bubble);
  }
  mix.StartQuietly();
  mix.Normalize(-3);
}

// A clip's name, rate and length, and how to make its samples: the library knows every clip's length at once and
// makes the samples only when a device first plays it.
struct Design {
  const char* name;
  int rate;
  double seconds;
  bool loop;  // rendered around a circle
  void (*make)(Synth&);
};

const std::array<Design, 21>& Designs() {
  static const std::array<Design, 21> designs{{
      {"ambient1", kLoop, LoungeSeconds(kAmbient1), true, [](Synth& s) { Lounge(kAmbient1, s); }},
      {"ambient2", kLoop, LoungeSeconds(kAmbient2), true, [](Synth& s) { Lounge(kAmbient2, s); }},
      {"ambient3", kLoop, LoungeSeconds(kAmbient3), true, [](Synth& s) { Lounge(kAmbient3, s); }},
      {"button", kFx, 0.07, false, Button},
      {"pickMoney", kFx, 0.5, false, PickMoney},
      {"pickItem", kFx, 0.2, false, PickItem},
      {"pay", kFx, 0.65, false, Pay},
      {"dropItem", kFx, 0.3, false, DropItem},
      {"newObject", kFx, 1.15, false, NewObject},
      {"car", kFx, 1.3, false, Car},
      {"bonus", kFx, 0.8, false, Bonus},
      {"door", kFx, 0.7, false, Door},
      {"upgrade", kFx, 0.95, false, Upgrade},
      {"review", kFx, 1.05, false, Review},
      {"shop", kFx, 0.7, false, Shop},
      {"buy", kFx, 0.35, false, Buy},
      {"win", kFx, 2.0, false, Win},
      {"reward", kFx, 1.45, false, Reward},
      {"water", kLoop, kWaterSeconds, true, Water},
      {"fail", kFx, 1.3, false, Fail},
      {"fanfare", kFx, 2.2, false, Fanfare},
  }};
  return designs;
}

std::vector<std::shared_ptr<const AudioClip>> Build() {
  std::vector<std::shared_ptr<const AudioClip>> out;
  for (const Design& d : Designs())
    out.push_back(std::make_shared<const AudioClip>(d.name, d.rate, Synth::Frames(d.rate, d.seconds), [&d] {
      Synth s(d.rate, d.seconds, d.loop);
      d.make(s);
      return s.TakeSamples();
    }));
  return out;
}

[[maybe_unused]] const bool registered = [] {
  AudioSystem::AddClipProvider([] { return SoundBank::Clips(); });
  return true;
}();

}  // namespace

const std::vector<std::shared_ptr<const AudioClip>>& SoundBank::Clips() {
  static const std::vector<std::shared_ptr<const AudioClip>> clips = Build();
  return clips;
}

const std::vector<std::string>& SoundBank::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Design& d : Designs()) out.push_back(d.name);
    return out;
  }();
  return names;
}

const std::vector<std::string>& SoundBank::LoopNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Design& d : Designs())
      if (d.loop) out.push_back(d.name);
    return out;
  }();
  return names;
}

}  // namespace orbit
