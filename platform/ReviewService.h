// The in-app review: a client asks for review information and launches the review with it, each answer later.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/WorldService.h"

namespace orbit {

class World;

// What a granted request hands back; only the client that made it knows what it stands for.
struct ReviewInfo {
  uint64_t token = 0;
  bool operator==(const ReviewInfo&) const = default;
};

// Error codes of the answers; 0 is success, any other value a failure the game treats alike.
enum ReviewError : int {
  reviewOk = 0,
  reviewUnavailable = 1,  ///< this platform has no in-app review
};

// Every answer arrives on the main thread (through MainThreadQueue) after the call returns, never inside it.
class ReviewClient {
public:
  virtual ~ReviewClient() = default;
  using InfoAnswer = std::function<void(int error, std::optional<ReviewInfo> info)>;
  using LaunchAnswer = std::function<void(int error)>;
  virtual void RequestReviewInfo(InfoAnswer answer) = 0;
  virtual void LaunchReview(std::optional<ReviewInfo> info, LaunchAnswer answer) = 0;
};

// A desktop has no in-app review: every request is refused, so the game falls back to the store page.
// A launch without information shows nothing and answers 0: it only follows a preparation that failed, whose
// failure the caller has already answered by opening the store page, and a second page would be a duplicate.
class DesktopReviewClient : public ReviewClient {
public:
  explicit DesktopReviewClient(World& w) : world_(w) {}
  void RequestReviewInfo(InfoAnswer answer) override;
  void LaunchReview(std::optional<ReviewInfo> info, LaunchAnswer answer) override;

private:
  World& world_;
};

class ReviewService : public WorldService {
public:
  explicit ReviewService(World& w) : world_(w) {}
  std::unique_ptr<ReviewClient> CreateClient();
  // Another platform or a test installs its own clients here; unset, clients are desktop ones.
  std::function<std::unique_ptr<ReviewClient>(World&)> factory;
  int clientsCreated() const { return clientsCreated_; }

private:
  World& world_;
  int clientsCreated_ = 0;
};

}  // namespace orbit
