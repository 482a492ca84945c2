// The OpenAL backend on OpenAL Soft's "no output" driver: what the device plays, and failing without a device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "audio/AudioTestSupport.h"
#include "core/SoundManager.h"
#include "platform/Log.h"
#include "platform/backends/OpenAlBackend.h"

namespace orbit::test {
namespace {

// OpenAL Soft reads its driver list at the first call: the null driver gives a device on any machine.
const bool nullDriver = [] {
  setenv("ALSOFT_DRIVERS", "null", 1);
  return true;
}();

TEST(OpenAlBackendFailure, NoDeviceGivesNullAndOneLogLine) {
  ASSERT_TRUE(nullDriver);
  World world;
  Log::StartCapture();
  EXPECT_FALSE(OpenAlBackend::Install(world, "no such device"));
  auto lines = Log::StopCapture();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no sound device"), std::string::npos) << lines[0];
  EXPECT_NE(world.Service<AudioSystem>().recording(), nullptr);  // still the silent backend
}

class OpenAlBackendTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    if (!OpenAlBackend::Install(world())) GTEST_SKIP() << "OpenAL has no null output here";
    al = dynamic_cast<OpenAlBackend*>(&world().Service<AudioSystem>().backend());
    world().RegisterSceneSource("Boot", BootScene().Text());
    world().RegisterSceneSource("Level",
                                R"({"objects":[{"name":"Door","behaviours":[{"type":"AudioSource","fields":{"clip":"door","loop":true}}]}]})");
    world().LoadSceneNow("Boot");
    Step();
    sm = SoundManager::instance.Get();
  }
  // A frame shown, and the next one once the clips it asked for are made (the first play of a clip waits for it).
  void Present() {
    world().Service<AudioSystem>().Present();
    al->WaitForClips();
    world().Service<AudioSystem>().Present();
  }

  OpenAlBackend* al = nullptr;
  SoundManager* sm = nullptr;
};

TEST_F(OpenAlBackendTest, PlaysWhatTheModelPlaysWithItsPitchVolumeAndLoop) {
  EXPECT_EQ(al->voiceCount(), 0u);  // no AL source before a first play
  sm->RandomizeSfx({sm->button});
  sm->RandomizeSfx({sm->win});  // same frame: only this one reaches the device
  sm->musicSource->clip = sm->ambientSound[1];
  sm->musicSource->volume = 0.4f;
  sm->musicSource->Play();
  Present();
  auto efx = al->VoiceOf(*sm->efxSource);
  ASSERT_TRUE(efx);
  EXPECT_TRUE(efx->playing);
  EXPECT_EQ(efx->clip, "win");
  EXPECT_FLOAT_EQ(efx->pitch, sm->efxSource->pitch);
  EXPECT_FALSE(efx->looping);
  auto music = al->VoiceOf(*sm->musicSource);
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->playing);
  EXPECT_TRUE(music->looping);
  EXPECT_FLOAT_EQ(music->gain, 0.4f);
  EXPECT_EQ(al->bufferCount(), 2u);  // win and ambient2; button never reached the device

  world().Service<AudioSystem>().masterVolume = 0;
  sm->musicSource->Stop();
  sm->RandomizeSfx({sm->win});
  Present();
  EXPECT_FLOAT_EQ(al->listenerGain(), 0);
  EXPECT_FALSE(al->VoiceOf(*sm->musicSource)->playing);
  EXPECT_EQ(al->bufferCount(), 2u);  // uploaded once per clip
}

TEST_F(OpenAlBackendTest, AClipNotYetMadeStartsOnALaterFrameWithoutHoldingUpTheOneThatPlayedIt) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  const AudioClip* slow = world().Service<AudioSystem>().AddClip(std::make_shared<const AudioClip>(
      "slow", 8000, 8000, [opened] {
        opened.wait();
        return std::vector<float>(8000, 0.1f);
      }));
  sm->musicSource->clip = slow;
  sm->musicSource->Play();
  AudioSystem& audio = world().Service<AudioSystem>();
  for (int frame = 0; frame < 3; ++frame) {
    audio.Present();  // returns while the clip is still being made
    auto music = al->VoiceOf(*sm->musicSource);
    EXPECT_FALSE(music && music->playing);
    Step();
  }
  gate.set_value();
  al->WaitForClips();
  audio.Present();
  auto music = al->VoiceOf(*sm->musicSource);
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->playing);
  EXPECT_EQ(music->clip, "slow");
  EXPECT_TRUE(music->looping);
}

TEST_F(OpenAlBackendTest, SceneChangesFreeTheSourcesOfDestroyedObjectsAndKeepPersistentOnesPlaying) {
  sm->waterSource->clip = sm->water;
  sm->waterSource->Play();
  world().LoadScene("Level");
  Step();
  Present();
  EXPECT_EQ(al->voiceCount(), 2u);  // water and the level's door loop
  world().LoadScene("Boot");
  Step();
  Present();
  EXPECT_EQ(al->voiceCount(), 1u);
  auto water = al->VoiceOf(*sm->waterSource);
  ASSERT_TRUE(water);
  EXPECT_TRUE(water->playing);
  EXPECT_EQ(water->clip, "water");
}

}  // namespace
}  // namespace orbit::test
