// The game's synthesized clips: all there, sane lengths and levels, one-shots ending in silence, seamless loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WorldFixture.h"
#include "app/Session.h"
#include "core/SoundBank.h"
#include "core/SoundManager.h"
#include "platform/Synth.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

bool IsLoop(const std::string& name) {
  const auto& loops = SoundBank::LoopNames();
  return std::find(loops.begin(), loops.end(), name) != loops.end();
}

TEST(SoundBankTest, EveryWorldLibraryHoldsEveryNamedClipWithASaneLengthAndPeak) {
  World world;
  AudioSystem& audio = world.Service<AudioSystem>();
  EXPECT_EQ(SoundBank::Names().size(), 21u);
  for (const std::string& name : SoundBank::Names()) {
    SCOPED_TRACE(name);
    const AudioClip* c = audio.FindClip(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, name);
    EXPECT_TRUE(c->sampleRate == 22050 || c->sampleRate == 44100);
    if (name.rfind("ambient", 0) == 0) {
      EXPECT_GE(c->length(), 20.0);
      EXPECT_LE(c->length(), 40.0);
    } else if (name == "water") {
      EXPECT_GE(c->length(), 4.0);
    } else {
      EXPECT_GE(c->length(), 0.03);
      EXPECT_LE(c->length(), 2.5);
    }
    EXPECT_NEAR(c->Peak(), std::pow(10.0f, -3 / 20.0f), 0.01f);  // about -3 dBFS, so no clipping
    double square = 0;
    for (float s : c->samples()) square += double(s) * s;
    EXPECT_GT(std::sqrt(square / double(c->frames())), 0.05) << "too quiet to hear";
  }
  // Synthesized once per process: a second world shares the same clips.
  World other;
  EXPECT_EQ(other.Service<AudioSystem>().FindClip("win"), audio.FindClip("win"));
}

TEST(SoundBankTest, ClipsAreDistinctOneShotsEndInSilenceAndLoopsJoinWithoutAClick) {
  const auto& clips = SoundBank::Clips();
  for (size_t i = 0; i < clips.size(); ++i) {
    const AudioClip& c = *clips[i];
    SCOPED_TRACE(c.name);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(clips[j]->samples(), c.samples()) << "same as " << clips[j]->name;
    const auto& s = c.samples();
    const size_t n = s.size();
    EXPECT_LT(std::fabs(s.front()), 0.01f) << "starting it would click";
    if (!IsLoop(c.name)) {
      EXPECT_LT(std::fabs(s.back()), 0.01f);
      continue;
    }
    // Across the seam the wave moves no more than it does between its neighbouring samples.
    float local = 0;
    for (size_t k = 1; k < 8; ++k)
      local = std::max({local, std::fabs(s[k] - s[k - 1]), std::fabs(s[n - k] - s[n - k - 1])});
    EXPECT_LE(std::fabs(s.front() - s.back()), 2 * local + 1e-3f);
    float mean = 0;
    for (float x : s) mean += x;
    EXPECT_LT(std::fabs(mean / float(n)), 0.01f) << "a DC offset thumps when the loop starts";
  }
}

// Without a device nothing is heard, so nothing is synthesized; the model still times every clip by its length.
TEST(SoundBankTest, AHeadlessRunPlaysTheMusicWithoutMakingASample) {
  const auto& clips = SoundBank::Clips();
  std::vector<bool> before;
  for (const auto& c : clips) before.push_back(c->made());  // other tests in this process may have made some
  ScratchDir data;
  AppOptions o;
  o.headless = true;
  o.dataDir = data.path();
  Session s(o);
  s.Start();
  for (int i = 0; i < 60 * 5; ++i) s.Frame(1.0 / 60);
  ASSERT_EQ(s.world().activeScene(), "Level_1");
  SoundManager* sm = SoundManager::instance.Get();
  ASSERT_NE(sm, nullptr);
  EXPECT_TRUE(sm->musicSource->isPlaying());
  EXPECT_TRUE(sm->waterSource->isPlaying());
  ASSERT_NE(sm->musicSource->playingClip(), nullptr);
  EXPECT_GE(sm->musicSource->playingClip()->length(), 20.0);
  for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(clips[i]->made(), before[i]) << clips[i]->name;
}

TEST(SynthTest, ACircularBufferWrapsTailsAndFiltersAroundTheLoop) {
  Synth loop(1000, 1.0, true);
  Tone t;
  t.hz = 50;  // whole cycles in the loop
  t.at = 0.9;
  t.gate = 0.3;
  t.env = Envelope{0.01f, 1, 1, 0.01f};
  loop.Add(t);
  EXPECT_GT(std::fabs(loop.samples()[105]), 0.1f);  // the tail went round to the start
  loop.LowPass(30);
  const auto& s = loop.samples();
  float steepest = 0;
  for (size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), steepest);

  Synth once(1000, 1.0);
  once.Add(t);
  EXPECT_EQ(once.samples()[105], 0.0f);  // a one-shot drops what runs past its end
}

TEST(SynthTest, EnvelopeShapesTheToneAndNormalizeSetsThePeak) {
  Synth s(1000, 1.0);
  Tone t;
  t.hz = 100;
  t.gate = 0.5;
  t.env = Envelope{0.1f, 0.05f, 0.5f, 0.2f};
  t.gain = 1;
  s.Add(t);
  auto peakIn = [&](double from, double to) {
    float p = 0;
    for (size_t i = size_t(from * 1000); i < size_t(to * 1000); ++i) p = std::max(p, std::fabs(s.samples()[i]));
    return p;
  };
  EXPECT_LT(peakIn(0, 0.03), 0.35f);           // rising
  EXPECT_GT(peakIn(0.08, 0.12), 0.9f);         // full at the end of the attack
  EXPECT_NEAR(peakIn(0.35, 0.45), 0.5f, 0.05f);  // sustain
  EXPECT_NEAR(peakIn(0.6, 0.61), 0.25f, 0.03f);  // half way through the release
  EXPECT_LT(peakIn(0.69, 0.7), 0.03f);
  EXPECT_EQ(peakIn(0.71, 1.0), 0.0f);
  s.Normalize(-6);
  EXPECT_NEAR(peakIn(0, 1), std::pow(10.0f, -6 / 20.0f), 1e-4f);
}

}  // namespace
}  // namespace orbit::test
