// The review service and its desktop client, which answers every request with a refusal at the next frame's start.
#include "platform/ReviewService.h"

#include "platform/MainThread.h"
#include "platform/World.h"

namespace orbit {

void DesktopReviewClient::RequestReviewInfo(InfoAnswer answer) {
  world_.Service<MainThreadQueue>().Expect().Deliver([answer = std::move(answer)] {
    if (answer) answer(reviewUnavailable, std::nullopt);
  });
}

void DesktopReviewClient::LaunchReview(std::optional<ReviewInfo> info, LaunchAnswer answer) {
  const int error = info ? reviewUnavailable : reviewOk;
  world_.Service<MainThreadQueue>().Expect().Deliver([answer = std::move(answer), error] {
    if (answer) answer(error);
  });
}

std::unique_ptr<ReviewClient> ReviewService::CreateClient() {
  ++clientsCreated_;
  if (factory)
    if (auto c = factory(world_)) return c;
  return std::make_unique<DesktopReviewClient>(world_);
}

}  // namespace orbit
