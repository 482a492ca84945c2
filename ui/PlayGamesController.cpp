// The review requester: its preparation at start, the launch with its fallbacks, and the store page.
#include "ui/PlayGamesController.h"

#include "platform/GameConfig.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"

namespace orbit {

Instance<PlayGamesController> PlayGamesController::instance;

void PlayGamesController::Describe(TypeBuilder<PlayGamesController>& t) {
  t.Computed("_reviewManager", [](const PlayGamesController& c) { return c._reviewManager ? Json("client") : Json(); })
      .Computed("_playReviewInfo",
                [](const PlayGamesController& c) { return c._playReviewInfo ? Json(c._playReviewInfo->token) : Json(); })
      .Computed("_pendingPreparation", [](const PlayGamesController& c) {
        return c._pendingPreparation ? Json(c._pendingPreparation.id) : Json();
      })
      .Method("RateAndReview", &PlayGamesController::RateAndReview);
}
ORBIT_REGISTER(PlayGamesController);

namespace {
// An answer that may arrive after its waiter has gone (a stopped sequence): the waiter and the answer share it.
// The awaiters below are named: g++ 12 destroys a temporary awaiter of a co_await twice, which here would drop
// the shared answer early.
struct Answer {
  bool done = false;
  int error = 0;
  std::optional<ReviewInfo> info;
};
}  // namespace

void PlayGamesController::Start() {
  // A later copy destroys itself at the end of the frame, yet prepares like the first; its answer then finds
  // its sequence stopped and changes nothing.
  ClaimPersistentInstance(*this, instance);
  _pendingPreparation = StartCoroutine(InitReview(false));
}

void PlayGamesController::RateAndReview() { StartCoroutine(LaunchReview()); }

Coroutine PlayGamesController::InitReview(bool force) {
  if (!_reviewManager) _reviewManager = world().Service<ReviewService>().CreateClient();
  auto answer = std::make_shared<Answer>();
  _reviewManager->RequestReviewInfo([answer](int error, std::optional<ReviewInfo> info) {
    answer->done = true;
    answer->error = error;
    answer->info = info;
  });
  WaitUntil answered([answer] { return answer->done; });
  co_await answered;
  if (answer->error == reviewOk && answer->info) {
    _playReviewInfo = answer->info;
  } else if (force) {
    DirectlyOpen();
  }
}

Coroutine PlayGamesController::LaunchReview() {
  if (!_playReviewInfo) {
    if (_pendingPreparation) StopCoroutine(_pendingPreparation);
    const Sequence preparation = StartCoroutine(InitReview(true));
    co_await preparation;
  }
  if (!_reviewManager) _reviewManager = world().Service<ReviewService>().CreateClient();
  auto answer = std::make_shared<Answer>();
  _reviewManager->LaunchReview(_playReviewInfo, [answer](int error) {
    answer->done = true;
    answer->error = error;
  });
  WaitUntil launched([answer] { return answer->done; });
  co_await launched;
  _playReviewInfo.reset();
  if (answer->error != reviewOk) DirectlyOpen();
}

void PlayGamesController::DirectlyOpen() {
  world().Service<UrlOpener>().Open(world().Service<GameConfig>().settings().storePage);
}

}  // namespace orbit
