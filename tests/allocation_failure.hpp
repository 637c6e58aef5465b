// Allocation failure on demand, for the tests of the stops of failed allocations. The test
// program replaces the global operator new (allocation_failure.cpp): while a
// FailLargeAllocations lives on a thread, every allocation of that thread of at least its size
// fails with std::bad_alloc. The model's tables of a large count are far above the size, the
// texts and records of a stop far below it, so a builder meets the failure at its first table.
// This holds however the tests are run (whole, one by one, with any compiler or sanitizer),
// and the program itself keeps no state for it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string_view>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok::testing_support {

// Tables of 16 384 reals or more fail; nothing a stop needs comes near.
inline constexpr std::size_t kLargeAllocation = 128 * 1024;

class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t bytes);
  ~FailLargeAllocations();
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;

 private:
  std::size_t previous_;
};

// Runs `action` with large allocations failing; it must stop with the memory message in the
// error log and `stopText`.
template <class Action>
::testing::AssertionResult stopsForLackOfMemory(Action action, std::string_view stopText) {
  try {
    const FailLargeAllocations failing(kLargeAllocation);
    action();
  } catch (const FatalStop& stop) {
    if (stop.logLine() == freeFormatLine({kInsufficientMemory}) && stop.stopText() == stopText)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "stopped with [" << stop.logLine() << "][" << stop.stopText() << "]";
  } catch (const std::bad_alloc&) {
    return ::testing::AssertionFailure() << "the failed allocation was not turned into a stop";
  }
  return ::testing::AssertionFailure() << "no allocation failed";
}

}  // namespace varnok::testing_support

#define EXPECT_ALLOCATION_STOP(action, stopText) \
  EXPECT_TRUE(::varnok::testing_support::stopsForLackOfMemory([&] { action; }, stopText))
