#pragma once

#include <array>
#include <cstdint>

namespace simulators {

// The controller's scope trace while it sweeps the laser across the iodine line: the
// third-harmonic signal, a dispersion-like wiggle at each of the fourteen hyperfine components
// "a" to "n", on a flat background. One sweep spans from 330 MHz below to 190 MHz above
// component "f" in a fixed number of points.
class IodineScopeTrace {
 public:
  static constexpr int kPointsPerSweep = 1000;
  static constexpr int kComponents = 14;

  // Distance of each component from component "f" in MHz, "a" first.
  static const std::array<double, kComponents> kComponentOffsetsMHz;

  // Laser detuning from component "f" at a sweep point, in MHz.
  static double detuningAt(int point);
  // The sweep point closest to a component (index 0 = "a").
  static int pointOfComponent(int component);
  // The noiseless signal at a sweep point, in display units, for scope scale 1 ("1x") to 6
  // ("32x"); each step of the scale doubles it.
  static double signalAt(int point, int scale);
  // The payload byte of a scope message for a display value: 98 - value, the value first
  // limited to what the byte can carry (-157 to 98).
  static std::uint8_t scopeByte(double displayValue);
};

}  // namespace simulators
