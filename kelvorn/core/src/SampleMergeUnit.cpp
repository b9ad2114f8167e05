#include "kelvorn/SampleMergeUnit.h"

#include <algorithm>
#include <cmath>

namespace kelvorn {

bool WavelengthsEqual(double a, double b) {
  const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= tolerance;
}

TMergeOutcome MergeSamples(double currentWavelength, std::int64_t currentTime,
                           const std::vector<double>& currentSamples, double fileWavelength,
                           std::int64_t fileTime, const std::vector<double>& fileSamples) {
  TMergeOutcome outcome;
  if (!WavelengthsEqual(fileWavelength, currentWavelength)) {
    outcome.Messages.push_back(
        {"Loaded file contain different wavelength.", "Wavelength mismatch"});
  }
  if (fileTime + currentTime > kMaxMeasurementTime) {
    outcome.Messages.push_back({"Merged files contains too much samples.", "Size error"});
  }
  outcome.Accepted = outcome.Messages.empty();
  if (outcome.Accepted) {
    outcome.Series.reserve(fileSamples.size() + currentSamples.size());
    outcome.Series.assign(fileSamples.begin(), fileSamples.end());
    outcome.Series.insert(outcome.Series.end(), currentSamples.begin(), currentSamples.end());
    outcome.MeasurementTime = currentTime + fileTime;
  } else {
    outcome.Series = currentSamples;
    outcome.MeasurementTime = currentTime;
  }
  return outcome;
}

}  // namespace kelvorn
