#pragma once

#include <cstdint>

namespace kelvorn {

// Averaging of the live frequency read-out: the mean of consecutive, non-overlapping groups of
// 1, 10 or 100 samples (display averaging 0.1 s, 1 s, 10 s).
class TDisplayAverage {
 public:
  // itemIndex is the choice of the display averaging list (0 = "0.1s", 1 = "1s", 2 = "10s");
  // other values are taken as the nearest choice. The read-out keeps lastSample until the first
  // new group is complete.
  void ResetDisplayAveraging(int itemIndex, std::uint32_t lastSample);
  void AddToDisplayAverage(std::uint32_t sample);

  std::uint32_t AvgDisplayFactor = 10;
  std::int32_t AvgDisplayCount = 0;
  double AvgDisplaySum = 0;
  double AvgDisplayFreq = 0;  // Hz, what the read-out shows
};

}  // namespace kelvorn
