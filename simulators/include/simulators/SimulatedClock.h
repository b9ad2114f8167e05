#pragma once

#include <chrono>

namespace simulators {

// Simulated time in seconds, running `speed` times faster than the wall clock from the moment
// of start(). Before start() it stands at 0. Start once, before other threads read it; after
// that it is read-only and safe to read from any thread.
class SimulatedClock {
 public:
  explicit SimulatedClock(double speed = 1.0);

  void start();
  bool started() const { return started_; }
  double speed() const { return speed_; }

  // Simulated seconds since start().
  double now() const;
  // Wall-clock time that `simulatedSeconds` of simulated time take (0 for negative input).
  std::chrono::nanoseconds wallDuration(double simulatedSeconds) const;

  static constexpr double kMinimumSpeed = 1e-3;
  static constexpr double kMaximumSpeed = 1e6;

 private:
  double speed_;
  bool started_ = false;
  std::chrono::steady_clock::time_point origin_{};
};

}  // namespace simulators
