// A burst of confetti over a dialog: paper pieces that fall, sway and flip, made on the first burst.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include <glm/vec2.hpp>

#include "platform/Color32.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

using Vec2 = glm::vec2;
class UiRect;

// Presentation only: it draws from the presentation generator and its pieces take no touches, so a run plays the
// same with it or without it. Bursts each time its object is enabled (its dialog opens).
class Confetti : public Behaviour {
  ORBIT_TYPE(Confetti)
  int count = 110;          ///< Pieces. [Limit: 0..400]
  float duration = 3.2f;    ///< Seconds until the pieces are put away.
  float fallSpeed = 620;    ///< Canvas pixels a second, on average.
  Vec2 pieceSize{28, 42};   ///< Canvas pixels.
  std::vector<Color32> colors{{255, 209, 102, 255}, {38, 181, 168, 255}, {239, 71, 111, 255},
                              {123, 211, 137, 255}, {199, 125, 255, 255}, {76, 201, 240, 255}};

  void OnEnable() override;
  void Update() override;
  void Burst();
  // Pieces still falling.
  int falling() const;

private:
  struct Piece {
    Ref<UiRect> rect;
    Vec2 at{0, 0};
    Vec2 velocity{0, 0};
    float phase = 0, spin = 0, sway = 0;
  };
  std::vector<Piece> pieces_;
  float t_ = 0;
  bool running_ = false;
};

}  // namespace orbit
