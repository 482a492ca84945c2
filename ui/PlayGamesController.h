// The persistent review requester: prepares the platform's in-app review once and launches it, else the store page.
#pragma once
#include <memory>
#include <optional>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/ReviewService.h"
#include "platform/TypeDecl.h"

namespace orbit {

class PlayGamesController : public Behaviour {
  ORBIT_TYPE(PlayGamesController)
  static Instance<PlayGamesController> instance;

private:
  std::unique_ptr<ReviewClient> _reviewManager;  ///< Created on first use.
  std::optional<ReviewInfo> _playReviewInfo;     ///< Set by a granted request; each launch uses it up.
  Sequence _pendingPreparation;                  ///< The preparation started at start.

public:
  void Start() override;

  // For a button: the review launch hosted on this controller.
  void RateAndReview();
  // Prepares review information if there is none (stopping the one from start), launches the review and opens
  // the store page if the launch fails. Started on this controller.
  Coroutine LaunchReview();

  bool hasReviewInfo() const { return _playReviewInfo.has_value(); }
  Sequence pendingPreparation() const { return _pendingPreparation; }

private:
  // Asks for review information and waits for the answer; on a refusal opens the store page only when forced.
  Coroutine InitReview(bool force);
  void DirectlyOpen();
};

}  // namespace orbit
