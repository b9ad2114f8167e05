#include "simulators/IodineScopeTrace.h"

#include <algorithm>
#include <cmath>

namespace simulators {

namespace {

constexpr double kSweepStartMHz = -330.0;
constexpr double kSweepEndMHz = 190.0;
constexpr double kHalfWidthMHz = 3.0;
// Display units of the strongest component at scale 1.
constexpr double kBaseAmplitude = 12.0;
// Relative strength of each component, "a" first.
constexpr std::array<double, IodineScopeTrace::kComponents> kStrengths{
    0.55, 0.6, 0.55, 0.8, 0.85, 1.0, 0.9, 0.7, 0.65, 0.7, 0.5, 0.5, 0.45, 0.45};

// Third derivative of a Lorentzian line 1 / (1 + x^2), scaled to a largest value of 1.
double thirdDerivativeShape(double x) {
  const double denominator = std::pow(1.0 + x * x, 4);
  constexpr double kPeak = 4.66856;  // largest value of 24 x (1 - x^2) / (1 + x^2)^4
  return 24.0 * x * (1.0 - x * x) / denominator / kPeak;
}

}  // namespace

const std::array<double, IodineScopeTrace::kComponents> IodineScopeTrace::kComponentOffsetsMHz{
    161.039,  152.208,  144.114,  26.224,   13.363,   0.0,      -13.198,
    -116.953, -138.892, -160.461, -268.842, -276.886, -292.693, -301.706};

double IodineScopeTrace::detuningAt(int point) {
  const int wrapped = ((point % kPointsPerSweep) + kPointsPerSweep) % kPointsPerSweep;
  return kSweepStartMHz + (kSweepEndMHz - kSweepStartMHz) * wrapped / (kPointsPerSweep - 1);
}

int IodineScopeTrace::pointOfComponent(int component) {
  const double offset = kComponentOffsetsMHz.at(static_cast<std::size_t>(component));
  return static_cast<int>(std::lround((offset - kSweepStartMHz) / (kSweepEndMHz - kSweepStartMHz) *
                                      (kPointsPerSweep - 1)));
}

double IodineScopeTrace::signalAt(int point, int scale) {
  const double detuning = detuningAt(point);
  double signal = 0.0;
  for (std::size_t k = 0; k < kComponentOffsetsMHz.size(); ++k) {
    signal +=
        kStrengths[k] * thirdDerivativeShape((detuning - kComponentOffsetsMHz[k]) / kHalfWidthMHz);
  }
  const int steps = std::clamp(scale, 1, 6) - 1;
  return signal * kBaseAmplitude * static_cast<double>(1 << steps);
}

std::uint8_t IodineScopeTrace::scopeByte(double displayValue) {
  const double limited = std::clamp(std::round(displayValue), -157.0, 98.0);
  return static_cast<std::uint8_t>(98.0 - limited);
}

}  // namespace simulators
