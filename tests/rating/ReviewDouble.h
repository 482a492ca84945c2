// A review service that answers as a test scripts it, and records every call.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "platform/ReviewService.h"
#include "platform/World.h"

namespace orbit::test {

struct ReviewScript {
  std::deque<int> infoErrors;    ///< The answer to each request in turn; none left: granted.
  std::deque<int> launchErrors;  ///< The answer to each launch in turn; none left: 0.
  bool hold = false;             ///< Keep answers back until Release.
  std::vector<std::string> calls;
  std::vector<std::function<void()>> held;
  uint64_t nextToken = 1;
  World* world = nullptr;

  // As the real service does: the answer reaches the game at the start of a later frame, on the main thread.
  void Answer(std::function<void()> a) {
    if (hold) held.push_back(std::move(a));
    else world->Service<MainThreadQueue>().Expect().Deliver(std::move(a));
  }
  void Release() {
    auto h = std::move(held);
    held.clear();
    for (auto& a : h) world->Service<MainThreadQueue>().Expect().Deliver(std::move(a));
  }
  // Makes every client of the world's review service a scripted one.
  void Install(World& w) {
    world = &w;
    w.Service<ReviewService>().factory = [this](World&) -> std::unique_ptr<ReviewClient> {
      calls.push_back("create");
      return std::make_unique<Client>(*this);
    };
  }

  class Client : public ReviewClient {
  public:
    explicit Client(ReviewScript& s) : s_(s) {}
    void RequestReviewInfo(InfoAnswer answer) override {
      s_.calls.push_back("request");
      const int error = Pop(s_.infoErrors);
      std::optional<ReviewInfo> info;
      if (error == reviewOk) info = ReviewInfo{s_.nextToken++};
      s_.Answer([answer, error, info] { answer(error, info); });
    }
    void LaunchReview(std::optional<ReviewInfo> info, LaunchAnswer answer) override {
      s_.calls.push_back("launch " + (info ? std::to_string(info->token) : std::string("none")));
      const int error = Pop(s_.launchErrors);
      s_.Answer([answer, error] { answer(error); });
    }

  private:
    static int Pop(std::deque<int>& q) {
      if (q.empty()) return reviewOk;
      const int e = q.front();
      q.pop_front();
      return e;
    }
    ReviewScript& s_;
  };
};

}  // namespace orbit::test
