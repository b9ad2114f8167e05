#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvorn {

// Number of averaging factors (samples per block) that the statistics are kept for.
inline constexpr std::size_t kAvgFactorCount = 130;

// Indexes in AvgList of the factors 1, 10, 100, 1000 and 10000 (0.1 s to 1000 s), the five rows
// of the result grids.
inline constexpr std::array<std::size_t, 5> kGridFactorIndexes{0, 9, 29, 49, 69};

// Speed of light in m/s; the nominal optical frequency is this over the wavelength.
inline constexpr double kSpeedOfLight = 299792458.0;

// The 130 averaging factors in ascending order: 1 to 10, then for each decade j = 1..6 and step
// m = 1..20 the whole part of 10^j * 10^(m/20), with 10^(m/20) written to ten decimals.
std::vector<std::int32_t> BuildAvgList();

// Nominal wavelength in nm from a nominal frequency in GHz, and back: lambda = 299792458 / f.
double WavelengthFromFrequencyGHz(double frequencyGHz);
double FrequencyGHzFromWavelength(double wavelengthNm);

// Running statistics of one measurement: the recorded series and, for each averaging factor,
// the sums from which the mean frequency, the standard deviation of the block averages and the
// relative Allan deviation are formed. Each sample costs one pass over the 130 factors; results
// are computed from the sums only when ComputeResults is called.
//
// Element i of every per-factor array belongs to the factor AvgList[i]. Blocks are aligned to
// the start of the series: the block of factor n completes with every n-th sample.
class TMeasurementStatistics {
 public:
  using TFactorArray = std::array<double, kAvgFactorCount>;

  TMeasurementStatistics();

  // Appends one sample (Hz) to MeasurmentSeries and accumulates it.
  void AppendSample(double sample);
  // Feeds the last element of MeasurmentSeries into the sums of all factors. Call it right after
  // every append to MeasurmentSeries; AppendSample does both.
  void AccumulateSample();
  // Feeds one sample into the sums without storing it in MeasurmentSeries. For callers that
  // stream a long series (the series then stays empty); do not mix with AppendSample.
  void FeedSample(double sample);
  // Number of samples that went through the sums since the last reset.
  std::int64_t AccumulatedCount() const { return FAccumulatedCount; }

  // Each is 0 when the factor has fewer than 2 completed blocks.
  double CalcMeanFreq(std::int32_t index) const;
  double CalcStandardDeviation(std::int32_t index) const;
  // Allan deviation of the beat frequency over the nominal optical frequency given by
  // Wavelength; divided further by sqrt(2) when SameLaserClass is set at the time of the call.
  double CalcAllanDeviation(std::int32_t index) const;

  // Refills MeanFreq, StandardDeviation and AllanVariance, one value per factor.
  void ComputeResults();
  // Empties MeasurmentSeries and zeroes every per-factor array. The result lists are left as
  // they are until the next ComputeResults.
  void ClearMeasurement();
  // Zeroes every per-factor array and feeds MeasurmentSeries through the sums again, in order,
  // as if its samples had been appended one at a time (used after a merge).
  void RecomputeSums();

  // The nominal optical frequency in Hz for Wavelength.
  double NominalOpticalFrequency() const;
  // Completed blocks of the factor at index, and whether it earns a grid row (at least 2 blocks)
  // or a chart point (more than 2 blocks).
  std::int32_t BlockCount(std::size_t index) const { return AvgAllPointCount[index]; }
  bool HasGridRow(std::size_t index) const { return AvgAllPointCount[index] >= 2; }
  bool HasChartPoint(std::size_t index) const { return AvgAllPointCount[index] > 2; }
  // Averaging time of the factor at index in seconds (one sample stands for 0.1 s).
  double AveragingTime(std::size_t index) const { return AvgList[index] / 10.0; }

  // Nominal wavelength of the lasers in nanometres.
  double Wavelength = 638.2;
  // Both lasers are of the same class: the Allan deviation of one is the pair's over sqrt(2).
  bool SameLaserClass = false;

  std::vector<std::int32_t> AvgList;
  std::vector<double> MeasurmentSeries;

  TFactorArray AvgPointSum{};
  std::array<std::int32_t, kAvgFactorCount> AvgAllPointCount{};
  TFactorArray AvgAllPointSum{};
  TFactorArray AllanLastSample{};
  TFactorArray AllanSumOfSqrOfDifOfLastTwoSamples{};
  TFactorArray StdDeviationFirstSample{};
  TFactorArray StdDeviationSumOfSamples{};
  TFactorArray StdDeviationSumOfSqrSamples{};

  std::vector<double> MeanFreq;
  std::vector<double> StandardDeviation;
  std::vector<double> AllanVariance;

 private:
  // Completed blocks are found through a wheel of sample numbers: each factor waits in the slot
  // of the sample number that completes its next block, so a sample visits only the factors
  // that may complete with it instead of testing all 130.
  static constexpr std::size_t kWheelSize = 1024;
  static constexpr std::int16_t kNoFactor = -1;

  void ZeroSums();
  void ScheduleFrom(std::int64_t accumulatedCount);
  void CompleteBlock(std::size_t index);

  std::int64_t FAccumulatedCount = 0;
  std::array<std::int64_t, kAvgFactorCount> FNextBlockEnd{};
  std::array<std::int16_t, kAvgFactorCount> FWheelNext{};
  std::array<std::int16_t, kWheelSize> FWheelHead{};
};

}  // namespace kelvorn
