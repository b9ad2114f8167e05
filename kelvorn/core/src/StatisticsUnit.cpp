#include "kelvorn/StatisticsUnit.h"

#include <cmath>

namespace kelvorn {

namespace {

// 10^(m/20) for m = 1..20, written to ten decimals.
constexpr std::array<double, 20> kStepFactors{
    1.1220184543, 1.2589254118, 1.4125375446, 1.5848931925, 1.77827941,
    1.995262315,  2.2387211386, 2.5118864315, 2.8183829313, 3.1622776602,
    3.5481338923, 3.9810717055, 4.4668359215, 5.0118723363, 5.6234132519,
    6.3095734448, 7.0794578438, 7.9432823472, 8.9125093813, 10.0};

}  // namespace

std::vector<std::int32_t> BuildAvgList() {
  std::vector<std::int32_t> list;
  list.reserve(kAvgFactorCount);
  for (std::int32_t n = 1; n <= 10; ++n) list.push_back(n);
  double decade = 1.0;
  for (int j = 1; j <= 6; ++j) {
    decade *= 10.0;  // exact for these powers
    for (double step : kStepFactors) list.push_back(static_cast<std::int32_t>(decade * step));
  }
  return list;
}

double WavelengthFromFrequencyGHz(double frequencyGHz) { return kSpeedOfLight / frequencyGHz; }

double FrequencyGHzFromWavelength(double wavelengthNm) { return kSpeedOfLight / wavelengthNm; }

TMeasurementStatistics::TMeasurementStatistics() : AvgList(BuildAvgList()) { ScheduleFrom(0); }

void TMeasurementStatistics::AppendSample(double sample) {
  MeasurmentSeries.push_back(sample);
  AccumulateSample();
}

void TMeasurementStatistics::AccumulateSample() {
  if (MeasurmentSeries.empty()) return;
  const auto before = static_cast<std::int64_t>(MeasurmentSeries.size()) - 1;
  // A sample appended without being accumulated still shifts the block boundaries, which are
  // counted in samples of the series.
  if (before != FAccumulatedCount) ScheduleFrom(before);
  FeedSample(MeasurmentSeries.back());
}

void TMeasurementStatistics::FeedSample(double sample) {
  // Adding the sample to every open block first and then closing the completed ones gives the
  // same sums as closing with (sample + sum): addition of two doubles is commutative.
  for (double& sum : AvgPointSum) sum += sample;
  const std::int64_t n = ++FAccumulatedCount;
  const std::size_t slot = static_cast<std::size_t>(n) & (kWheelSize - 1);
  std::int16_t item = FWheelHead[slot];
  FWheelHead[slot] = kNoFactor;
  while (item != kNoFactor) {
    const std::int16_t next = FWheelNext[item];
    const auto index = static_cast<std::size_t>(item);
    if (FNextBlockEnd[index] == n) {
      CompleteBlock(index);
      FNextBlockEnd[index] += AvgList[index];
    }
    const std::size_t target = static_cast<std::size_t>(FNextBlockEnd[index]) & (kWheelSize - 1);
    FWheelNext[index] = FWheelHead[target];
    FWheelHead[target] = item;
    item = next;
  }
}

void TMeasurementStatistics::CompleteBlock(std::size_t i) {
  const double y = AvgPointSum[i] / AvgList[i];
  AvgPointSum[i] = 0;
  AvgAllPointCount[i] += 1;
  AvgAllPointSum[i] += y;
  if (AvgAllPointCount[i] > 1) {
    const double dif = AllanLastSample[i] - y;
    AllanSumOfSqrOfDifOfLastTwoSamples[i] += dif * dif;
  }
  if (AvgAllPointCount[i] == 1) StdDeviationFirstSample[i] = y;
  const double d = y - StdDeviationFirstSample[i];
  StdDeviationSumOfSamples[i] += d;
  StdDeviationSumOfSqrSamples[i] += d * d;
  AllanLastSample[i] = y;
}

double TMeasurementStatistics::CalcMeanFreq(std::int32_t index) const {
  const std::int32_t m = AvgAllPointCount[index];
  if (m < 2) return 0;
  return AvgAllPointSum[index] / m;
}

double TMeasurementStatistics::CalcStandardDeviation(std::int32_t index) const {
  const std::int32_t m = AvgAllPointCount[index];
  if (m < 2) return 0;
  const double s1 = StdDeviationSumOfSamples[index];
  const double s2 = StdDeviationSumOfSqrSamples[index];
  const double dm = m;
  const double d = dm * dm - dm;
  const double radicand = dm * (s2 / d) - s1 * (s1 / d);
  // Rounding can leave a variance of practically 0 slightly negative.
  if (!(radicand > 0)) return 0;
  return std::sqrt(radicand);
}

double TMeasurementStatistics::CalcAllanDeviation(std::int32_t index) const {
  const std::int32_t m = AvgAllPointCount[index];
  if (m < 2) return 0;
  const double a = AllanSumOfSqrOfDifOfLastTwoSamples[index];
  const double sigma = std::sqrt(a / static_cast<double>(2 * (static_cast<std::int64_t>(m) - 1)));
  double result = sigma / NominalOpticalFrequency();
  if (SameLaserClass) result = result / std::sqrt(2.0);
  return result;
}

double TMeasurementStatistics::NominalOpticalFrequency() const {
  return kSpeedOfLight / (Wavelength * 1e-9);
}

void TMeasurementStatistics::ComputeResults() {
  MeanFreq.assign(AvgList.size(), 0.0);
  StandardDeviation.assign(AvgList.size(), 0.0);
  AllanVariance.assign(AvgList.size(), 0.0);
  for (std::size_t i = 0; i < AvgList.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    MeanFreq[i] = CalcMeanFreq(index);
    StandardDeviation[i] = CalcStandardDeviation(index);
    AllanVariance[i] = CalcAllanDeviation(index);
  }
}

void TMeasurementStatistics::ClearMeasurement() {
  MeasurmentSeries.clear();
  ZeroSums();
  ScheduleFrom(0);
}

void TMeasurementStatistics::RecomputeSums() {
  ZeroSums();
  ScheduleFrom(0);
  for (double sample : MeasurmentSeries) FeedSample(sample);
}

void TMeasurementStatistics::ZeroSums() {
  AvgPointSum.fill(0);
  AvgAllPointCount.fill(0);
  AvgAllPointSum.fill(0);
  AllanLastSample.fill(0);
  AllanSumOfSqrOfDifOfLastTwoSamples.fill(0);
  StdDeviationFirstSample.fill(0);
  StdDeviationSumOfSamples.fill(0);
  StdDeviationSumOfSqrSamples.fill(0);
}

void TMeasurementStatistics::ScheduleFrom(std::int64_t accumulatedCount) {
  FAccumulatedCount = accumulatedCount;
  FWheelHead.fill(kNoFactor);
  for (std::size_t i = 0; i < AvgList.size(); ++i) {
    const std::int64_t n = AvgList[i];
    FNextBlockEnd[i] = (accumulatedCount / n + 1) * n;
    const std::size_t slot = static_cast<std::size_t>(FNextBlockEnd[i]) & (kWheelSize - 1);
    FWheelNext[i] = FWheelHead[slot];
    FWheelHead[slot] = static_cast<std::int16_t>(i);
  }
}

}  // namespace kelvorn
