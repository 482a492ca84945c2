// Lazy clips and the clip maker: made once on first need, on the maker's worker, never waited for by the asker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/ClipMaker.h"

namespace orbit::test {
namespace {

// A lazy clip whose maker waits for the test to open a gate, and counts its calls.
struct GatedClip {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> makes{0};
  AudioClip clip{"gated", 8000, 4, [this] {
                   ++makes;
                   opened.wait();
                   return std::vector<float>{0.5f, -0.5f, 1.5f, 0};
                 }};
};

TEST(ClipMakerTest, ALazyClipKnowsItsLengthAndIsMadeOnceOnTheWorkerWhileTheAskerGoesOn) {
  GatedClip g;
  EXPECT_DOUBLE_EQ(g.clip.length(), 4.0 / 8000);
  EXPECT_FALSE(g.clip.made());
  ClipMaker maker;
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(maker.TakePcm16(g.clip));  // asked each frame, never waits
  g.gate.set_value();
  maker.WaitIdle();
  auto pcm = maker.TakePcm16(g.clip);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(*pcm, (std::vector<int16_t>{16384, -16384, 32767, 0}));  // clamped to the 16-bit range
  EXPECT_TRUE(g.clip.made());
  EXPECT_EQ(g.makes.load(), 1);
  EXPECT_EQ(maker.pending(), 0u);
}

TEST(ClipMakerTest, AReaderOnAnotherThreadWaitsForTheMakingInHandInsteadOfMakingItAgain) {
  GatedClip g;
  ClipMaker maker;
  EXPECT_FALSE(maker.TakePcm16(g.clip));
  while (g.makes.load() == 0) std::this_thread::yield();  // the worker holds it
  std::thread reader([&] { EXPECT_EQ(g.clip.samples().size(), 4u); });
  g.gate.set_value();
  reader.join();
  EXPECT_EQ(g.makes.load(), 1);
}

TEST(ClipMakerTest, MadeClipsAreConvertedAtOnceAndAMakerGoneFirstFinishesTheClipInHand) {
  AudioClip plain("plain", 8000, std::vector<float>{0.25f});
  GatedClip g;
  std::thread opener;
  {
    ClipMaker maker;
    auto pcm = maker.TakePcm16(plain);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(*pcm, std::vector<int16_t>{8192});
    EXPECT_FALSE(maker.TakePcm16(g.clip));
    while (g.makes.load() == 0) std::this_thread::yield();
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      g.gate.set_value();
    });
  }  // the worker's clip must not be left half made while its owner goes
  EXPECT_TRUE(g.clip.made());
  opener.join();
}

}  // namespace
}  // namespace orbit::test
