// The clip maker's queue and worker.
#include "platform/ClipMaker.h"

#include <algorithm>

namespace orbit {

// Makes clip samples on one worker thread while frames keep asking for them. TakePcm16 queues a
// clip not yet made, Run converts it with the lock released and stores it in done_, and a later
// TakePcm16 moves it out. mutex_ guards queue_, inHand_, done_ and stopping_; the destructor sets
// stopping_ and joins the worker.
ClipMaker::~ClipMaker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::optional<std::vector<int16_t>> ClipMaker::TakePcm16(const AudioClip& clip) {
  std::unique_lock lock(mutex_);
  if (auto it = done_.find(&clip); it != done_.end()) {
    std::vector<int16_t> pcm = std::move(it->second);
    done_.erase(it);
    return pcm;
  }
  if (inHand_ == &clip || std::find(queue_.begin(), queue_.end(), &clip) != queue_.end()) return std::nullopt;
  if (clip.made()) {
    lock.unlock();
    return clip.ToPcm16();
  }
  queue_.push_back(&clip);
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  lock.unlock();
  wake_.notify_one();
  return std::nullopt;
}

void ClipMaker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const AudioClip* clip = inHand_ = queue_.front();
    queue_.pop_front();
    lock.unlock();
    std::vector<int16_t> pcm = clip->ToPcm16();  // makes the samples
    lock.lock();
    // Stored under the same lock that clears inHand_, so TakePcm16 finds the clip either in hand
    // or done and does not queue it again.
    done_[clip] = std::move(pcm);
    inHand_ = nullptr;
    if (queue_.empty()) idle_.notify_all();
  }
}

void ClipMaker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !inHand_); });
}

size_t ClipMaker::pending() {
  std::lock_guard lock(mutex_);
  return queue_.size() + (inHand_ ? 1 : 0);
}

}  // namespace orbit
