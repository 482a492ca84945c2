// Sequence frames come from a pool so steady-state play allocates nothing; waits read the world's clock.
#include "platform/Coroutine.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/World.h"

namespace orbit {
namespace detail {
namespace {
// Recycles coroutine frames by size and sets the wake-up conditions of timed waits. AllocateFrame
// and FreeFrame round a size up to the same 64-byte class, so a freed block fits the next frame of
// its class. The await_suspend methods only fill in the promise; resuming is left to whoever reads
// it.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
struct Pool {
  std::vector<void*> lists[kClasses];
  ~Pool() {
    for (auto& l : lists)
      for (void* p : l) ::operator delete(p);
  }
};
std::vector<void*>& FreeList(std::size_t c) {
  static Pool pool;
  return pool.lists[c];
}
}  // namespace

void* AllocateFrame(std::size_t n) {
  // 100 bytes give class 2 and a 128-byte block; 1985 bytes give class 32, past the lists, and go
  // straight to the heap.
  std::size_t c = (n + kGrain - 1) / kGrain;
  if (c >= kClasses) return ::operator new(n);
  auto& list = FreeList(c);
  if (!list.empty()) {
    void* p = list.back();
    list.pop_back();
    return p;
  }
  list.reserve(64);
  return ::operator new(c * kGrain);
}

void FreeFrame(void* p, std::size_t n) {
  std::size_t c = (n + kGrain - 1) / kGrain;
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  FreeList(c).push_back(p);
}
}  // namespace detail

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Coroutine::promise_type::Wait::time;
  p.resumeAt = p.world->time().time + double(seconds);
  // The frame bound still holds the sequence back when seconds is 0 and resumeAt is already
  // reached.
  p.minFrame = p.world->time().frameCount + 1;
}

void NextFrame::await_suspend(Coroutine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Coroutine::promise_type::Wait::time;
  p.resumeAt = p.world->time().time;
  p.minFrame = p.world->time().frameCount + 1;
}

}  // namespace orbit
