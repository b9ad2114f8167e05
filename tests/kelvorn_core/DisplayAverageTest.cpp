#include <gtest/gtest.h>

#include "kelvorn/DisplayAverageUnit.h"

namespace {

TEST(DisplayAverageTest, TenSecondAveragingChangesAfterHundredSamples) {
  kelvorn::TDisplayAverage average;
  average.ResetDisplayAveraging(2, 500);
  EXPECT_EQ(average.AvgDisplayFactor, 100u);
  for (int k = 0; k < 99; ++k) average.AddToDisplayAverage(1000 + k % 2 * 2);
  EXPECT_EQ(average.AvgDisplayFreq, 500);  // still the last sample before the reset
  average.AddToDisplayAverage(1002);
  EXPECT_EQ(average.AvgDisplayFreq, 1001);
  EXPECT_EQ(average.AvgDisplayCount, 0);
  EXPECT_EQ(average.AvgDisplaySum, 0);
}

TEST(DisplayAverageTest, ResetRestartsTheGroupAndKeepsTheLastSample) {
  kelvorn::TDisplayAverage average;
  average.ResetDisplayAveraging(1, 0);
  for (int k = 0; k < 5; ++k) average.AddToDisplayAverage(4294967295u);
  average.ResetDisplayAveraging(0, 777);
  EXPECT_EQ(average.AvgDisplayFactor, 1u);
  EXPECT_EQ(average.AvgDisplayCount, 0);
  EXPECT_EQ(average.AvgDisplayFreq, 777);
  average.AddToDisplayAverage(4294967295u);
  EXPECT_EQ(average.AvgDisplayFreq, 4294967295.0);
  average.ResetDisplayAveraging(7, 1);  // out of the list: the nearest choice
  EXPECT_EQ(average.AvgDisplayFactor, 100u);
}

}  // namespace
