// Audio sources and the audio system: playing, ending, cutting off, disabled sources, master volume, scene fields.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "support/CountingAllocator.h"
#include "platform/Log.h"

// Plays clips on audio sources in a stepped world and checks both the source's own state and what
// a recording backend logged. The fixture gives each test a one-second tone in the library and a
// silent looping-off source; a test then calls Play, advances the clock and compares isPlaying()
// and time() with the logged start, end and volume. Sounds run on the unscaled clock, so they end
// only as the world is stepped. Two tests swap in a recorder of small capacity, so the log is
// fetched anew through log() each time.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {
namespace {

class AudioSourceTest : public WorldTest {
protected:
  // playOnAwake is off and the clip is set after loading, so no play is logged before the test
  // makes one and counts such as totalPlays() start from zero.
  void SetUp() override {
    WorldTest::SetUp();
    tone = AddTone(world(), "tone", 1.0);
    Load(R"({"objects":[{"name":"Speaker","behaviours":[{"type":"AudioSource","fields":{"playOnAwake":false}}]}]})");
    source = Get<AudioSource>("Speaker");
    source->clip = tone;
    Step();
  }
  AudioSystem& audio() { return world().Service<AudioSystem>(); }
  // Needs a recording backend in place. SetBackend replaces the recorder, so a reference obtained
  // here should not be kept across that call.
  RecordingAudioBackend& log() { return *audio().recording(); }

  const AudioClip* tone = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, ANonLoopingClipEndsAfterItsLengthOverPitchOnTheUnscaledClock) {
  world().SetTimeScale(0);  // a paused game does not hold sounds back
  struct Case {
    float pitch;
    double stillPlayingAt, endedAt;
  };
  // The one-second tone lasts 1 / pitch seconds: 1, 0.5 and 2. Each case looks 0.05 s before and
  // after that moment.
  for (Case c : {Case{1, 0.95, 1.05}, Case{2, 0.45, 0.55}, Case{0.5f, 1.95, 2.05}}) {
    SCOPED_TRACE(c.pitch);
    source->pitch = c.pitch;
    source->Play();
    double start = world().time().unscaledTime;
    while (world().time().unscaledTime - start < c.stillPlayingAt) Step(1, 0.01);
    EXPECT_TRUE(source->isPlaying());
    // time() is the position in the clip, not the time elapsed: at pitch 2, 0.45 s of playing is
    // 0.9 s into the clip.
    EXPECT_NEAR(source->time(), (world().time().unscaledTime - start) * c.pitch, 1e-6);
    while (world().time().unscaledTime - start < c.endedAt) Step(1, 0.01);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->playingClip(), nullptr);
  }
  source->loop = true;
  source->pitch = 1;
  source->Play();
  // Three seconds, three times the clip's length, so only looping can keep it playing.
  Step(300, 0.01);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsAndCutsOffWhatPlayedThereAndStopEndsIt) {
  const AudioClip* other = AddTone(world(), "other", 1.0);
  source->Play();
  Step(30);  // 0.5 s in
  source->clip = other;
  EXPECT_EQ(source->playingClip(), tone);  // changing the clip does not touch what plays
  source->Play();
  EXPECT_EQ(source->playingClip(), other);
  EXPECT_DOUBLE_EQ(source->time(), 0);
  Step(30);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  auto plays = log().PlaysOf("Speaker");
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].clip, "tone");
  EXPECT_NEAR(plays[0].duration(), 0.5, 1e-9);  // cut off by the second play
  EXPECT_EQ(plays[1].clip, "other");
  EXPECT_NEAR(plays[1].duration(), 0.5, 1e-9);  // stopped
}

TEST_F(AudioSourceTest, ADisabledSourceIsSilentAndIgnoresPlay) {
  // A looping sound has no end of its own, so the silence checked below can only come from
  // disabling the source.
  source->loop = true;
  source->Play();
  Step();
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  // The ignored Play must not reach the backend either, so the log still holds just the first one.
  EXPECT_EQ(log().totalPlays(), 1u);
  EXPECT_LE(log().log().back().end, world().time().unscaledTime);  // the loop stopped sounding

  // Enabling again plays the clip when playOnAwake is set, as the music toggle relies on.
  source->playOnAwake = true;
  source->SetEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  // An inactive object silences its sources too.
  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  // The second play is the one started by SetEnabled(true); the Play on the inactive object adds
  // none.
  EXPECT_EQ(log().totalPlays(), 2u);
}

TEST_F(AudioSourceTest, MasterVolumeZeroSilencesEverySource) {
  audio().masterVolume = 0;
  source->Play();
  EXPECT_TRUE(source->isPlaying());  // playing, but nothing is heard
  ASSERT_EQ(log().log().size(), 1u);
  // The volume is logged with each play. Heard() leaves out the one made at zero, so after the
  // volume is raised it counts one play of two.
  EXPECT_EQ(log().log().back().masterVolume, 0);
  EXPECT_TRUE(log().Heard().empty());
  audio().masterVolume = 1;
  source->Play();
  EXPECT_EQ(log().Heard().size(), 1u);
}

TEST_F(AudioSourceTest, ScenesNameClipsFromTheLibraryAndDumpTheirNames) {
  Load(R"({"objects":[{"name":"Jukebox","behaviours":[{"type":"AudioSource","fields":{"clip":"tone","loop":true}}]}]})",
       "Jukebox");
  auto* s = Get<AudioSource>("Jukebox");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->clip, tone);
  EXPECT_TRUE(s->isPlaying());  // playOnAwake by default
  Json fields = world().DumpObject(s->gameObject())["behaviours"][0]["fields"];
  EXPECT_EQ(fields["clip"], "tone");
  EXPECT_EQ(fields["isPlaying"], true);

  try {
    Load(R"({"objects":[{"name":"Bad","behaviours":[{"type":"AudioSource","fields":{"clip":"nope"}}]}]})", "Bad");
    FAIL() << "an unknown clip loaded";
  } catch (const SceneError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("\"Bad\""), std::string::npos) << m;
    EXPECT_NE(m.find("field \"clip\""), std::string::npos) << m;
    EXPECT_NE(m.find("nope"), std::string::npos) << m;
  }
  // Clip names are unique in the library, since scenes refer to clips by name; SetUp has already
  // added "tone".
  EXPECT_THROW(audio().AddClip(AudioClip{"tone", 8000, {}}), std::invalid_argument);
}

TEST_F(AudioSourceTest, TheRecordingKeepsTheNewestPlaysAndStillClosesThem) {
  audio().SetBackend(std::make_unique<RecordingAudioBackend>(3));
  for (int i = 0; i < 5; ++i) {
    source->Play();
    Step(6);  // 0.1 s each
  }
  source->Stop();
  // Plays start at 0, 0.1, 0.2, 0.3 and 0.4 s and the recorder holds three, so the last three
  // remain, 0.2 s apart from first to last. Each is closed by the next Play, the last by Stop.
  ASSERT_EQ(log().log().size(), 3u);
  EXPECT_EQ(log().totalPlays(), 5u);
  for (const AudioPlay& p : log().log()) EXPECT_NEAR(p.duration(), 0.1, 1e-9);
  EXPECT_NEAR(log().log().back().time - log().log().front().time, 0.2, 1e-9);  // oldest first, the newest three
}

TEST_F(AudioSourceTest, ARecordingThatHasGoneRoundLogsLongPathsWithoutAllocating) {
  Load(R"({"objects":[{"name":"Speaker","behaviours":[{"type":"AudioSource","fields":{"playOnAwake":false}}]},
         {"name":"Places","children":[{"name":"Place_ReceptionDesk_Number_3","children":[
         {"name":"PaymentPile_WithALongName","behaviours":[{"type":"AudioSource","fields":{"playOnAwake":false}}]}]}]}]})");
  auto* deep = Get<AudioSource>("Places/Place_ReceptionDesk_Number_3/PaymentPile_WithALongName");
  deep->clip = tone;
  // Fetched again because this test loaded a scene with a new Speaker.
  source = Get<AudioSource>("Speaker");
  source->clip = tone;
  audio().SetBackend(std::make_unique<RecordingAudioBackend>(4));
  auto play = [&](int n) {
    for (int i = 0; i < n; ++i) {
      (i % 2 ? source : deep)->Play();
      Step(1);
    }
  };
  // Six plays into four entries, so old entries are already being reused when counting starts.
  play(6);  // round once
  AllocationScope scope;
  play(20);
  EXPECT_EQ(scope.Count(), 0);
  ASSERT_EQ(log().log().size(), 4u);
  EXPECT_EQ(log().log().back().source, "Speaker");
  // Plays alternate, deep on even i. The last four are i = 16 to 19, so entries 0 and 2 belong to
  // deep and entry 3 to Speaker.
  EXPECT_EQ(log().log()[2].source, "Places/Place_ReceptionDesk_Number_3/PaymentPile_WithALongName");
  EXPECT_EQ(log().log()[2].clip, "tone");
  EXPECT_EQ(log().log()[0].end, log().log()[2].time) << "cut off by its source's next play";
  // An entry's end lies ahead until the sound is cut off: this one-second tone began only two
  // frames ago.
  EXPECT_GT(log().log()[2].end, world().time().unscaledTime) << "still sounding";
}

TEST_F(AudioSourceTest, SourcesOfDestroyedObjectsStopAndLeaveTheSystem) {
  source->loop = true;
  source->Play();
  size_t before = audio().sources().size();
  world().Destroy(&source->gameObject());
  // The destroyed source is gone from the system's list after this step, and "source" must not be
  // used from here on.
  Step();
  EXPECT_EQ(audio().sources().size(), before - 1);
  EXPECT_LE(log().log().back().end, world().time().unscaledTime);
}

}  // namespace
}  // namespace orbit::test
