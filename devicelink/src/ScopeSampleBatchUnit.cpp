#include "devicelink/ScopeSampleBatchUnit.h"

#include <algorithm>

namespace devicelink {

void TScopeSampleBatch::Add(int value, const std::atomic<bool>& stop,
                            const std::function<void()>& postHandOver) {
  std::unique_lock lock(mutex_);
  while (pending_.size() >= kMaxPending && !stop.load()) {
    // The reader cannot reach its next poll, where hand-overs are posted, before these are
    // taken: post one now.
    if (!handOverPosted_ && postHandOver) {
      handOverPosted_ = true;
      anyHandOver_ = true;
      lastHandOver_ = Clock::now();
      lock.unlock();
      postHandOver();
      lock.lock();
      continue;
    }
    // Woken by a take; the timeout only lets a stop request through.
    taken_.wait_for(lock, std::chrono::milliseconds(5));
  }
  pending_.push_back(value);
}

std::uint64_t TScopeSampleBatch::Added() const {
  std::lock_guard lock(mutex_);
  return firstPending_ + pending_.size();
}

std::size_t TScopeSampleBatch::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

bool TScopeSampleBatch::HandOverDue(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (pending_.empty() || handOverPosted_) return false;
  if (anyHandOver_ && now - lastHandOver_ < kHandOverInterval) return false;
  handOverPosted_ = true;
  anyHandOver_ = true;
  lastHandOver_ = now;
  return true;
}

bool TScopeSampleBatch::Take(std::uint64_t upTo, std::vector<int>& values) {
  return TakeBelow(upTo, values, false);
}

bool TScopeSampleBatch::TakeHandOver(std::uint64_t upTo, std::vector<int>& values) {
  return TakeBelow(upTo, values, true);
}

bool TScopeSampleBatch::TakeBelow(std::uint64_t upTo, std::vector<int>& values, bool handOver) {
  values.clear();
  {
    std::lock_guard lock(mutex_);
    if (handOver) handOverPosted_ = false;
    if (upTo <= firstPending_ || pending_.empty()) return false;
    const auto count =
        static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(upTo - firstPending_, pending_.size()));
    values.assign(pending_.begin(), pending_.begin() + count);
    pending_.erase(pending_.begin(), pending_.begin() + count);
    firstPending_ += static_cast<std::uint64_t>(count);
  }
  taken_.notify_all();
  return true;
}

}  // namespace devicelink
