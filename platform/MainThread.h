// Answers that outside services compute on other threads, handed to the game on the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "platform/WorldService.h"

namespace orbit {

class World;

// A service that answers later asks for a ticket on the main thread, works elsewhere and delivers its answer with
// the ticket from any thread. Answers run at the start of a frame, on the main thread, in ticket order. An answer
// expected in one frame runs at the start of the next one: that frame waits for a late worker, so a run gives the
// same frames whatever the threads' timing.
class MainThreadQueue : public WorldService {
public:
  explicit MainThreadQueue(World& world);
  ~MainThreadQueue() override;

  // Where a worker hands its answer in. Copyable, usable from any thread, and harmless once the queue is gone.
  class Promise {
  public:
    Promise() = default;
    // Once. The answer must touch game state only when it runs, never while it is handed in.
    void Deliver(std::function<void()> answer) const;
    explicit operator bool() const { return bool(shared_); }

  private:
    friend class MainThreadQueue;
    struct Shared;
    Promise(std::shared_ptr<Shared> s, uint64_t t) : shared_(std::move(s)), ticket_(t) {}
    std::shared_ptr<Shared> shared_;
    uint64_t ticket_ = 0;
  };

  // Main thread: an answer is on its way.
  Promise Expect();
  void FrameStart() override;

  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
  size_t waiting() const;  // expected and not yet run

  // How long a frame waits for a late worker before it goes on without the answer (which then runs when it comes).
  int waitMilliseconds = 5000;

private:
  World& world_;
  std::shared_ptr<Promise::Shared> shared_;
  std::map<uint64_t, int64_t> expected_;  // ticket -> frame it was asked for in; main thread only
  uint64_t nextTicket_ = 1;
  std::thread::id mainThread_;
};

}  // namespace orbit
