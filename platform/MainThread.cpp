// The hand-over of outside answers to the main thread.
#include "platform/MainThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/Log.h"
#include "platform/World.h"

namespace orbit {

struct MainThreadQueue::Promise::Shared {
  std::mutex m;
  std::condition_variable arrived;
  std::map<uint64_t, std::function<void()>> answers;  // by ticket
};

MainThreadQueue::MainThreadQueue(World& world)
    : world_(world), shared_(std::make_shared<Promise::Shared>()), mainThread_(std::this_thread::get_id()) {}

// Answers still on their way are dropped with the shared state once their workers let go of it.
MainThreadQueue::~MainThreadQueue() = default;

MainThreadQueue::Promise MainThreadQueue::Expect() {
  const uint64_t ticket = nextTicket_++;
  expected_.emplace(ticket, world_.time().frameCount);
  return Promise(shared_, ticket);
}

void MainThreadQueue::Promise::Deliver(std::function<void()> answer) const {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->m);
    shared_->answers[ticket_] = std::move(answer);
  }
  shared_->arrived.notify_all();
}

size_t MainThreadQueue::waiting() const { return expected_.size(); }

void MainThreadQueue::FrameStart() {
  if (expected_.empty()) return;
  const int64_t frame = world_.time().frameCount;
  std::vector<std::function<void()>> ready;
  {
    std::unique_lock lock(shared_->m);
    auto due = [&] {
      for (const auto& [ticket, askedIn] : expected_)
        if (askedIn < frame && !shared_->answers.count(ticket)) return false;
      return true;
    };
    if (!shared_->arrived.wait_for(lock, std::chrono::milliseconds(waitMilliseconds), due)) {
      Log::Warn("an outside service is late with its answer; the game goes on without it for now");
      // Late ones run whenever they come, and no later frame waits for them again.
      for (auto& [ticket, askedIn] : expected_)
        if (askedIn < frame) askedIn = INT64_MAX - 1;
    }
    for (auto it = expected_.begin(); it != expected_.end();) {
      auto a = shared_->answers.find(it->first);
      if (a == shared_->answers.end()) {
        ++it;
        continue;
      }
      ready.push_back(std::move(a->second));
      shared_->answers.erase(a);
      it = expected_.erase(it);
    }
  }
  // Outside the lock: an answer may ask for another one.
  World::TreeLock treeLock(world_);
  for (auto& answer : ready)
    if (answer) answer();
}

}  // namespace orbit
