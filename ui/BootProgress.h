// The boot screen's progress: a bar that fills over the start-up sequence's waits and a glow that runs along it.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class UiImage;
class UiRect;

class BootProgress : public Behaviour {
  ORBIT_TYPE(BootProgress)
  Ref<UiImage> fillImage;  ///< Horizontal fill, from empty to full over duration.
  Ref<UiRect> glow;        ///< Moved along the filled part, so the screen never stands still.
  float duration = 2.5f;   ///< Seconds of scaled time: the waits of the start-up sequence. [Limit: > 0]

private:
  float elapsed = 0;

public:
  void Start() override;
  void Update() override;

private:
  void Show();
};

}  // namespace orbit
