#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/UiThreadPoster.h"

// Collects posted work; the test runs it when it chooses, as the user-interface thread would.
class ManualPoster final : public platform::UiThreadPoster {
 public:
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }

  // Runs everything posted so far (and what that work posts in turn); returns how many ran.
  int runPending() {
    int ran = 0;
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return ran;
        work = std::move(pending_.front());
        pending_.pop_front();
      }
      work();
      ++ran;
    }
  }

  std::size_t pendingCount() {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
};
