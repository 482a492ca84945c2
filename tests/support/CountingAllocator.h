// Counts heap allocations so tests can check that steady-state steps allocate nothing.
// One source file of a test binary puts ORBIT_COUNTING_ALLOCATOR at file scope to replace global new.
#pragma once
// The replaced operators pair malloc with free; GCC cannot see that through inlined library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace orbit::test {
// Keeps one count for the whole process, raised by the replaced operator new, and measures a
// stretch of code as the difference between two readings. The count moves only in a binary where a
// source file expands the macro; without it a scope reads 0, whatever the code allocates. Being
// inline, the variable is shared by all source files, and being atomic, it also counts allocations
// from other threads correctly.
inline std::atomic<long> allocationCount{0};
// Create one just before the code under test. With the count at 120 at that point and three calls
// of new after it, Count gives 3. Deleting does not lower the count, so memory allocated and freed
// again within the stretch still shows.
struct AllocationScope {
  long start = allocationCount.load();
  // Can be read repeatedly, and scopes may nest, as nothing is reset. Read it before building
  // strings or messages, which may allocate too.
  long Count() const { return allocationCount.load() - start; }
};
}  // namespace orbit::test

// Expand it once per binary, since these are ordinary definitions and a second copy would clash at
// link time. The count rises before the memory is requested, so failed attempts count as well. A
// size of 0 becomes 1 in the malloc forms because malloc(0) may return null, which would look like
// a failure. The aligned forms round the size up to a multiple of the alignment: 100 bytes at 64
// become 163 / 64 * 64 = 128. Memory from both malloc and aligned_alloc goes back through free, so
// every delete can do the same.
#define ORBIT_COUNTING_ALLOCATOR                                                              \
  void* operator new(std::size_t n) {                                                         \
    ++orbit::test::allocationCount;                                                           \
    if (void* p = std::malloc(n ? n : 1)) return p;                                           \
    throw std::bad_alloc();                                                                   \
  }                                                                                           \
  void* operator new[](std::size_t n) {                                                       \
    ++orbit::test::allocationCount;                                                           \
    if (void* p = std::malloc(n ? n : 1)) return p;                                           \
    throw std::bad_alloc();                                                                   \
  }                                                                                           \
  void* operator new(std::size_t n, std::align_val_t a) {                                     \
    ++orbit::test::allocationCount;                                                           \
    std::size_t al = static_cast<std::size_t>(a);                                             \
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;                   \
    throw std::bad_alloc();                                                                   \
  }                                                                                           \
  void* operator new(std::size_t n, const std::nothrow_t&) noexcept {                         \
    ++orbit::test::allocationCount;                                                           \
    return std::malloc(n ? n : 1);                                                            \
  }                                                                                           \
  void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {                       \
    ++orbit::test::allocationCount;                                                           \
    return std::malloc(n ? n : 1);                                                            \
  }                                                                                           \
  void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }             \
  void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }           \
  void* operator new[](std::size_t n, std::align_val_t a) {                                   \
    ++orbit::test::allocationCount;                                                           \
    std::size_t al = static_cast<std::size_t>(a);                                             \
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;                   \
    throw std::bad_alloc();                                                                   \
  }                                                                                           \
  void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }                \
  void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }   \
  void operator delete(void* p) noexcept { std::free(p); }                                    \
  void operator delete[](void* p) noexcept { std::free(p); }                                  \
  void operator delete(void* p, std::size_t) noexcept { std::free(p); }                       \
  void operator delete[](void* p, std::size_t) noexcept { std::free(p); }                     \
  void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }                  \
  void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
