// The test program's global operator new and delete: malloc and free, except that an
// allocation of at least the size armed on the calling thread fails (allocation_failure.hpp).
// The replacement covers every unaligned form, so each allocation is released by its own kind.
#include "allocation_failure.hpp"

#include <cstdlib>
#include <limits>

namespace varnok::testing_support {
namespace {

// Size from which allocations of this thread fail; the largest size means none does.
thread_local std::size_t failFrom = std::numeric_limits<std::size_t>::max();

void* allocate(std::size_t bytes) {
  if (bytes >= failFrom) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

FailLargeAllocations::FailLargeAllocations(std::size_t bytes) : previous_(failFrom) { failFrom = bytes; }
FailLargeAllocations::~FailLargeAllocations() { failFrom = previous_; }

}  // namespace varnok::testing_support

void* operator new(std::size_t bytes) {
  if (void* p = varnok::testing_support::allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
  if (void* p = varnok::testing_support::allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return varnok::testing_support::allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return varnok::testing_support::allocate(bytes);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
