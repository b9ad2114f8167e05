#pragma once

// A wait without an event loop, for what another thread (a reader, a pseudo-terminal) makes
// true; WaitUntil.h's keeps Qt's event loop running instead.

#include <chrono>
#include <thread>

namespace test_support {

// Checks `condition` every millisecond until it holds; false when it did not within `timeout`.
template <typename Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test_support
