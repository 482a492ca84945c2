// Timed sequences as C++20 coroutines: created by an owner, hosted and resumed by the world.
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/Ref.h"

namespace orbit {

class Behaviour;
// Lets a function run as a timed sequence that stops at a wait and is resumed from outside. An
// awaiter records in the promise what the sequence waits for, a time and frame or another
// sequence's id, and suspending hands control back to the resumer. Coroutine owns the frame until
// Release passes the handle on; whoever holds it then must destroy it.
class World;

// Handle to a running sequence; awaiting it waits until that sequence ends.
struct Sequence {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Sequence&) const = default;
};

namespace detail {
void* AllocateFrame(std::size_t n);
void FreeFrame(void* p, std::size_t n);
}  // namespace detail

class Coroutine {
public:
  struct promise_type {
    enum class Wait : uint8_t { none, time, sequence, until };
    Wait wait = Wait::none;
    double resumeAt = 0;
    int64_t minFrame = 0;
    uint64_t waitFor = 0;
    const std::function<bool()>* until = nullptr;  // lives in the awaiter, inside this frame
    World* world = nullptr;
    // The behaviour whose member made the sequence. It may be hosted elsewhere (a persistent host, a button),
    // but it reads its owner's state, so it ends when its owner's object goes, whoever hosts it.
    Ref<Behaviour> owner;
    bool owned = false;

    promise_type() = default;
    // g++ 12 deduces Self as a reference here, hence remove_cvref.
    template <class Self, class... A>
    explicit promise_type(Self& self, A&&...) {
      using S = std::remove_cvref_t<Self>;
      if constexpr (std::is_class_v<S> && std::is_base_of_v<Behaviour, S>) {
        owner.Reset(const_cast<Behaviour*>(static_cast<const Behaviour*>(&self)));
        owned = true;
      }
    }
    bool OwnerGone() const { return owned && !owner.Get(); }

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // The body does not start on the call, which leaves time to set world before the first timed
    // wait reads it.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Stopping at the end keeps the frame alive, so done() can still be asked and destroying it
    // stays the owner's task.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Rethrown, the exception leaves through resume() to its caller.
    void unhandled_exception() { throw; }
    static void* operator new(std::size_t n) { return detail::AllocateFrame(n); }
    // The size passed here matches the allocation's, so the block returns to the list it came
    // from.
    static void operator delete(void* p, std::size_t n) { detail::FreeFrame(p, n); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  ~Coroutine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

private:
  Handle h_;
};

// Waits this many seconds of scaled game time; 0 resumes at the next frame.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes at the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until the condition holds: checked at once, then once a frame where sequences resume (in the order they
// were started), so an outside answer delivered at the start of a frame resumes its waiter in that frame.
// The condition should only read state; a waiter whose host stops is never asked again. When the condition
// captures anything with a destructor, name the awaiter (WaitUntil w(...); co_await w;): g++ 12 destroys a
// temporary awaiter of a co_await expression twice.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return !condition || condition(); }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = Coroutine::promise_type::Wait::until;
    h.promise().until = &condition;
  }
  void await_resume() const noexcept {}
};

struct SequenceAwaiter {
  Sequence s;
  // An empty Sequence has nothing to wait for, so the awaiting body runs straight on.
  bool await_ready() const noexcept { return s.id == 0; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = Coroutine::promise_type::Wait::sequence;
    h.promise().waitFor = s.id;
  }
  void await_resume() const noexcept {}
};
inline SequenceAwaiter operator co_await(Sequence s) { return SequenceAwaiter{s}; }

}  // namespace orbit
