#include "simulators/SimulatedClock.h"

#include <algorithm>
#include <cmath>

namespace simulators {

SimulatedClock::SimulatedClock(double speed)
    : speed_(std::isfinite(speed) ? std::clamp(speed, kMinimumSpeed, kMaximumSpeed) : 1.0) {}

void SimulatedClock::start() {
  origin_ = std::chrono::steady_clock::now();
  started_ = true;
}

double SimulatedClock::now() const {
  if (!started_) return 0.0;
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - origin_;
  return wall.count() * speed_;
}

std::chrono::nanoseconds SimulatedClock::wallDuration(double simulatedSeconds) const {
  if (!(simulatedSeconds > 0.0)) return std::chrono::nanoseconds(0);
  const double nanoseconds = std::min(simulatedSeconds / speed_ * 1e9, 1e15);
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::ceil(nanoseconds)));
}

}  // namespace simulators
