// The sound manager: its fields, the effect operations' random index and pitch, and the persistent singleton rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestSupport.h"
#include "core/SoundManager.h"

namespace orbit::test {
namespace {

// These tests drive the sound manager of a loaded Boot scene and check it through three views: its
// dumped fields, the audio sources it plays on, and the recording backend's log of plays. The
// fixture loads Boot and steps once before taking the singleton, so each test starts with a
// manager already in place. Tests about randomness copy the world's generator before a call and
// replay the expected draws on the copy, which must then agree with the real one.
class SoundManagerTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().RegisterSceneSource("Boot", BootScene().Text());
    world().RegisterSceneSource("Level", R"({"objects":[{"name":"Floor"}]})");
    world().LoadSceneNow("Boot");
    Step();
    sm = SoundManager::instance.Get();
  }
  RecordingAudioBackend& log() { return *world().Service<AudioSystem>().recording(); }
  // Reads the first behaviour on the manager's object, so the manager has to stay first there.
  Json Fields() { return world().DumpObject(sm->gameObject())["behaviours"][0]["fields"]; }

  SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, DeclaresTheFieldsInOrderWithTheConstructedPitchRange) {
  ASSERT_NE(sm, nullptr);
  Json f = Fields();
  std::vector<std::string> names;
  for (auto& [k, v] : f.items()) names.push_back(k);
  const std::vector<std::string> expected{
      "efxSource", "efxSource2", "playerEfxSource", "playerEfxSource2", "musicSource", "waterSource",
      "ambientSound", "button", "pickMoney", "pickItem", "pay", "dropItem", "newObject", "car", "bonus", "door",
      "upgrade", "review", "shop", "buy", "win", "reward", "water", "fail", "fanfare", "lowPitchRange", "highPitchRange",
      "randomIndex", "randomPitch"};
  EXPECT_EQ(names, expected);
  // The dump must write the float in its short decimal form: 0.95f simply widened to double is
  // about 0.94999999 and would not equal 0.95.
  EXPECT_EQ(f["lowPitchRange"], 0.95);
  EXPECT_EQ(f["highPitchRange"], 1.05);
  EXPECT_EQ(f["musicSource"], "Audio/Music");
  EXPECT_EQ(f["ambientSound"], Json::array({"ambient1", "ambient2", "ambient3"}));
  EXPECT_EQ(f["car"], nullptr);
}

TEST_F(SoundManagerTest, EachOperationDrawsTheIndexThenThePitchAndPlaysOnItsOwnSource) {
  using Clips = std::vector<const AudioClip*>;
  struct Case {
    void (*op)(SoundManager&, const Clips&);
    const char* source;
  };
  const Case cases[] = {
      {[](SoundManager& m, const Clips& c) { m.RandomizeSfx(c); }, "Audio/Efx"},
      {[](SoundManager& m, const Clips& c) { m.RandomizeSfx2(c); }, "Audio/Efx2"},
      {[](SoundManager& m, const Clips& c) { m.RandomizePlayerSfx(c); }, "Audio/PlayerEfx"},
      {[](SoundManager& m, const Clips& c) { m.RandomizePlayerSfx2(c); }, "Audio/PlayerEfx2"}};
  const Clips clips{sm->button, sm->win, sm->pickMoney};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A copy, so drawing the expected values leaves the world's own generator where the operation
    // will find it.
    Random expected = world().random();
    // The upper bound is left out: three clips give an index of 0, 1 or 2, which is used below to
    // look up the clip.
    int index = expected.Range(0, 3);
    float pitch = expected.Range(0.95f, 1.05f);
    c.op(*sm, clips);
    EXPECT_EQ(Fields()["randomIndex"], index);
    EXPECT_EQ(Fields()["randomPitch"], FloatJson(pitch));
    auto* s = Find(c.source)->GetComponent<AudioSource>();
    EXPECT_EQ(s->playingClip(), clips[size_t(index)]);
    EXPECT_EQ(s->pitch, pitch);
    EXPECT_EQ(world().random().Next(), expected.Next());  // exactly two draws
  }
}

TEST_F(SoundManagerTest, TwoCallsOnOneSourceInAFrameLeaveOnlyTheSecondWhileOtherSourcesOverlap) {
  sm->RandomizeSfx({sm->button});
  sm->RandomizeSfx({sm->win});
  // The second effect source is separate, so this play doesn't cut off "win" and both end up in
  // the heard list.
  sm->RandomizeSfx2({sm->pickMoney});
  Step();
  auto efx = log().PlaysOf("Audio/Efx");
  ASSERT_EQ(efx.size(), 2u);
  EXPECT_FALSE(efx[0].heard());
  EXPECT_TRUE(efx[1].heard());
  EXPECT_EQ(efx[1].clip, "win");
  std::vector<std::string> heard;
  for (auto& p : log().Heard()) heard.push_back(p.clip);
  EXPECT_EQ(heard, (std::vector<std::string>{"win", "pickMoney"}));
}

TEST_F(SoundManagerTest, PitchesStayInTheRangeAndSpreadOverIt) {
  // Both start outside the range, so the first pitch replaces them.
  float lo = 2, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    sm->RandomizePlayerSfx({sm->pickMoney});
    float p = sm->playerEfxSource->pitch;
    ASSERT_GE(p, 0.95f);
    ASSERT_LE(p, 1.05f);
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  // The range is 0.1 wide, so each check needs one pitch in 2000 to land in the outer 5% at that
  // end.
  EXPECT_LT(lo, 0.955f);
  EXPECT_GT(hi, 1.045f);
}

TEST_F(SoundManagerTest, MissingSourceOrEmptyListPlaysNothingAndKeepsTheGeneratorInStep) {
  sm->efxSource = nullptr;
  Random expected = world().random();
  // Even a list of one clip costs an index draw, though the result can only be 0.
  expected.Range(0, 1);
  expected.Range(0.95f, 1.05f);
  sm->RandomizeSfx({sm->button});  // both draws still happen
  sm->RandomizeSfx(std::vector<const AudioClip*>{});  // no clip to pick: no draw
  // Equal next values prove that the two calls together made exactly two draws, index then pitch,
  // both from the first call.
  EXPECT_EQ(world().random().Next(), expected.Next());
  EXPECT_EQ(log().totalPlays(), 0u);
}

TEST_F(SoundManagerTest, ASecondCopyInAReloadedBootSceneDestroysItselfWhileTheFirstKeepsPlaying) {
  world().RegisterSceneSource("Boot", BootScene("ambient2").Text());  // the copy would start its own music
  // Playing "ambient1" while the reloaded scene is set up with "ambient2" makes it possible to
  // tell below whose music survived.
  sm->musicSource->clip = sm->ambientSound[0];
  sm->musicSource->Play();
  sm->waterSource->clip = sm->water;
  sm->waterSource->Play();
  world().LoadScene("Level");
  Step();
  world().LoadScene("Boot");
  Step(2);
  EXPECT_EQ(SoundManager::instance.Get(), sm);
  int managers = 0;
  world().ForEach<SoundManager>([&](SoundManager&) { ++managers; });
  EXPECT_EQ(managers, 1);
  EXPECT_TRUE(sm->musicSource->isPlaying());
  EXPECT_TRUE(sm->waterSource->isPlaying());
  EXPECT_EQ(sm->musicSource->playingClip()->name, "ambient1");
  ASSERT_EQ(log().totalPlays(), 2u);  // nothing from the copy
  // A play that was cut short would have an end no later than now, so this shows that music and
  // water ran on through both scene loads.
  for (auto& p : log().log()) EXPECT_GT(p.end, world().time().unscaledTime) << p.source;
}

}  // namespace
}  // namespace orbit::test
