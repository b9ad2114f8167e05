#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "kelvorn/SampleMergeUnit.h"
#include "kelvorn/StatisticsUnit.h"

namespace {

std::vector<double> Ramp(std::size_t count, double start) {
  std::vector<double> samples(count);
  std::iota(samples.begin(), samples.end(), start);
  return samples;
}

TEST(SampleMergeTest, FileSamplesGoFirstAndTimesAdd) {
  const std::vector<double> file = Ramp(1000, 1);
  const std::vector<double> current = Ramp(500, 5001);
  const auto outcome = kelvorn::MergeSamples(632.8, 50, current, 632.8, 100, file);
  ASSERT_TRUE(outcome.Accepted);
  EXPECT_TRUE(outcome.Messages.empty());
  EXPECT_EQ(outcome.MeasurementTime, 150);
  ASSERT_EQ(outcome.Series.size(), 1500u);
  EXPECT_EQ(outcome.Series.front(), 1);
  EXPECT_EQ(outcome.Series[999], 1000);
  EXPECT_EQ(outcome.Series[1000], 5001);

  // The sums are formed again from the merged series: 150 s hold one block of 100 s.
  kelvorn::TMeasurementStatistics stats;
  stats.MeasurmentSeries = outcome.Series;
  stats.RecomputeSums();
  EXPECT_EQ(stats.BlockCount(49), 1);  // factor 1000
  EXPECT_EQ(stats.BlockCount(0), 1500);
}

TEST(SampleMergeTest, RejectionsShowTheirMessagesAndKeepTheCurrentMeasurement) {
  struct Case {
    double fileWavelength;
    std::int64_t fileTime;
    std::int64_t currentTime;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases{
      {633.0, 100, 50, {"Wavelength mismatch"}},
      {632.8, 9999950, 50, {"Size error"}},
      {633.0, 9999999, 1, {"Wavelength mismatch", "Size error"}},
      {632.8, 9999949, 50, {}},      // 9999999 s is still allowed
      {632.8 + 1e-10, 100, 50, {}},  // within 1e-12 relative
      {632.8 + 1e-9, 100, 50, {"Wavelength mismatch"}},
  };
  const std::vector<double> current = Ramp(500, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileWavelength);
    const auto outcome = kelvorn::MergeSamples(632.8, c.currentTime, current, c.fileWavelength,
                                               c.fileTime, Ramp(20, 9000));
    std::vector<std::string> captions;
    for (const auto& message : outcome.Messages) {
      captions.push_back(message.Caption);
      EXPECT_EQ(message.Text, message.Caption == "Size error"
                                  ? "Merged files contains too much samples."
                                  : "Loaded file contain different wavelength.");
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(outcome.Accepted, c.captions.empty());
    if (!outcome.Accepted) {
      EXPECT_EQ(outcome.Series, current);
      EXPECT_EQ(outcome.MeasurementTime, c.currentTime);
    } else {
      EXPECT_EQ(outcome.Series.size(), 520u);
      EXPECT_EQ(outcome.MeasurementTime, c.currentTime + c.fileTime);
    }
  }
}

TEST(SampleMergeTest, WavelengthEqualityTolerance) {
  EXPECT_TRUE(kelvorn::WavelengthsEqual(0, 1e-12));
  EXPECT_FALSE(kelvorn::WavelengthsEqual(0, 2e-12));
  EXPECT_TRUE(kelvorn::WavelengthsEqual(1e6, 1e6 + 0.9e-6));
  EXPECT_FALSE(kelvorn::WavelengthsEqual(1e6, 1e6 + 1.1e-6));
}

}  // namespace
