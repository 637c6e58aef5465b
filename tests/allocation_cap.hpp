// Runs a builder in a child process whose address space is capped a little above what it
// already uses, so the builder's next large table cannot be allocated, and checks that the
// builder turns the failure into the stop of a failed allocation.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok::testing_support {

// Headroom left for the stop itself (its texts and the exception object).
inline constexpr long kAllocationHeadroom = 2L * 1024 * 1024;

template <class Action>
[[noreturn]] void runUnderAddressCap(Action action, std::string_view stopText) {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) _exit(4);
  const rlim_t cap = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + kAllocationHeadroom);
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(5);
  try {
    action();
  } catch (const FatalStop& stop) {
    _exit(stop.logLine() == freeFormatLine({kInsufficientMemory}) && stop.stopText() == stopText ? 0 : 2);
  } catch (...) {
    _exit(3);
  }
  _exit(1);  // the allocation did not fail
}

}  // namespace varnok::testing_support

// The address-space cap cannot work beside the shadow memory of the address sanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define EXPECT_ALLOCATION_STOP(action, stopText) GTEST_SKIP() << "address-space cap under the address sanitizer"
#else
#define EXPECT_ALLOCATION_STOP(action, stopText)                                                          \
  EXPECT_EXIT(::varnok::testing_support::runUnderAddressCap([&] { action; }, stopText),                   \
              ::testing::ExitedWithCode(0), "")
#endif
