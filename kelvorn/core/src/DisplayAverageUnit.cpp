#include "kelvorn/DisplayAverageUnit.h"

#include <algorithm>

namespace kelvorn {

void TDisplayAverage::ResetDisplayAveraging(int itemIndex, std::uint32_t lastSample) {
  static constexpr std::uint32_t kFactors[] = {1, 10, 100};
  AvgDisplayFactor = kFactors[std::clamp(itemIndex, 0, 2)];
  AvgDisplayCount = 0;
  AvgDisplaySum = 0;
  AvgDisplayFreq = lastSample;
}

void TDisplayAverage::AddToDisplayAverage(std::uint32_t sample) {
  AvgDisplaySum += sample;
  AvgDisplayCount += 1;
  if (static_cast<std::uint32_t>(AvgDisplayCount) == AvgDisplayFactor) {
    AvgDisplayFreq = AvgDisplaySum / AvgDisplayFactor;
    AvgDisplaySum = 0;
    AvgDisplayCount = 0;
  }
}

}  // namespace kelvorn
