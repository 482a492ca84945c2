// The game's clip designs: every clip the sound manager names, each synthesized at most once per process.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace orbit {

class SoundBank {
public:
  // Every clip, named after the sound manager's fields ("ambient1".."ambient3" are the music tracks).
  // Made on the first call and kept; every world's clip library is filled from it. The clips are lazy: their
  // lengths are known at once, their samples are synthesized when first read.
  static const std::vector<std::shared_ptr<const AudioClip>>& Clips();
  static const std::vector<std::string>& Names();
  static const std::vector<std::string>& LoopNames();  ///< The seamless loops: music tracks and water.

  static constexpr int kEffectRate = 44100;
  static constexpr int kLoopRate = 22050;
};

}  // namespace orbit
