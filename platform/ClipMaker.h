// Makes lazy clips' samples on a thread of its own, so a frame never waits for the synthesizer.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Audio.h"

namespace orbit {

// A device backend asks for a clip's 16-bit samples each frame until they come. The first ask queues the clip;
// one worker makes queued clips in order and converts them. Clips must outlive the maker.
class ClipMaker {
public:
  ClipMaker() = default;
  ~ClipMaker();  // finishes the clip in hand and drops the rest
  ClipMaker(const ClipMaker&) = delete;
  ClipMaker& operator=(const ClipMaker&) = delete;

  // The samples when they are ready; a clip already made is converted at once (a plain copy's work). Otherwise
  // the clip is queued, once, and this returns nothing until a later call.
  std::optional<std::vector<int16_t>> TakePcm16(const AudioClip& clip);
  // Waits until every queued clip is made (tests; a frame never calls it).
  void WaitIdle();
  size_t pending();  ///< Queued or being made.

private:
  void Run();
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<const AudioClip*> queue_;
  const AudioClip* inHand_ = nullptr;
  std::map<const AudioClip*, std::vector<int16_t>> done_;  // lookups only
  bool stopping_ = false;
  std::thread worker_;  // started by the first clip queued
};

}  // namespace orbit
