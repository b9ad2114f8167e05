#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "stavrik/ComponentsUnit.h"
#include "stavrik/TableUnit.h"

namespace {

using stavrik::kNoFreqDifference;
using stavrik::TTable;

// Beats in kHz a counter reads when Laser 1 is locked to component `column` and Laser 2 to
// component `row`, Laser 1 standing `offset` kHz above its component relative to Laser 2.
double SimulatedBeat(int column, int row, double offset) {
  const double laser1 = stavrik::kComponentFrequencies[static_cast<std::size_t>(column)] + offset;
  const double laser2 = stavrik::kComponentFrequencies[static_cast<std::size_t>(row)];
  return std::fabs(laser1 - laser2);
}

TEST(TableTest, AFreshTableShowsNoValues) {
  const TTable table;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      const stavrik::TCellTexts texts = table.Item(column, row).GetLabelTexts();
      if (column == row) {
        EXPECT_FALSE(table.Item(column, row).Visible());
        EXPECT_EQ(texts.DeltaF + texts.Sigma + texts.DeltaF0, "");
      } else {
        EXPECT_TRUE(table.Item(column, row).Visible());
        EXPECT_EQ(texts.DeltaF, "\u0394f  --");
        EXPECT_EQ(texts.Sigma, "\u03c3   --");
        EXPECT_EQ(texts.DeltaF0, "\u03b4f\u2092 = --");
      }
    }
  }
  EXPECT_EQ(stavrik::ResultLineText(stavrik::CalcFreqDifference(table)),
            stavrik::kResultLineEmptyText);
  EXPECT_EQ(std::string(stavrik::kResultLineEmptyText), "f(Laser 1) - f(Laser 2) = -- \u03c3 = --");
}

TEST(TableTest, ExpectedBeatsOfThePairs) {
  const TTable table;
  const std::array<std::array<double, 4>, 4> expected{{
      {0, 12861, 26224, 39422},
      {12861, 0, 13363, 26561},
      {26224, 13363, 0, 13198},
      {39422, 26561, 13198, 0},
  }};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(table.Item(column, row).BaseDeltaF0(), expected[column][row])
          << column << "," << row;
    }
  }
}

struct ResultCase {
  const char* name;
  // (column, row, point in Hz)
  std::vector<std::array<double, 3>> points;
  std::string resultLine;
};

class ResultLineTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultLineTest, ShowsTheDifferenceWithItsTrueSign) {
  TTable table;
  for (const auto& [column, row, point] : GetParam().points) {
    table.Item(static_cast<int>(column), static_cast<int>(row)).AddPoint(point);
  }
  EXPECT_EQ(stavrik::ResultLineText(stavrik::CalcFreqDifference(table)), GetParam().resultLine);
}

// Cell ed (column e, row d) reads |ν_e - ν_d| - Δ and de reads |ν_e - ν_d| + Δ, with
// Δ = f(Laser 1) - f(Laser 2); ed 12861.40 and de 12860.40 give Δ = -0.50 kHz.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ResultLineTest,
    ::testing::Values(ResultCase{"OnePair",
                                 {{1, 0, 12861400}, {0, 1, 12860400}},
                                 "f(Laser 1) - f(Laser 2) = -0.50 kHz \u03c3 = --"},
                      // Pair values 0.50 (d-e), 0.70 (e-f), 0.30 (f-g): mean 0.50, σ 0.20.
                      ResultCase{"ThreePairs",
                                 {{1, 0, 12861500},
                                  {0, 1, 12860500},
                                  {2, 1, 13363700},
                                  {1, 2, 13362300},
                                  {3, 2, 13198300},
                                  {2, 3, 13197700}},
                                 "f(Laser 1) - f(Laser 2) = -0.50 kHz \u03c3 = 0.20 kHz"},
                      ResultCase{"OnlyOneCellOfAPair",
                                 {{1, 0, 12861400}, {2, 0, 26224000}},
                                 "f(Laser 1) - f(Laser 2) = -- \u03c3 = --"},
                      ResultCase{"DiagonalCellsNeverCount",
                                 {{1, 0, 12861400}, {0, 1, 12860400}, {0, 0, 5000}, {3, 3, 7000}},
                                 "f(Laser 1) - f(Laser 2) = -0.50 kHz \u03c3 = --"},
                      ResultCase{"LaserOneAbove",
                                 {{3, 0, 39421750}, {0, 3, 39422250}},
                                 "f(Laser 1) - f(Laser 2) = 0.25 kHz \u03c3 = --"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableTest, PairValuesKeepTheirOwnSignAndOrder) {
  TTable table;
  table.Item(1, 0).AddPoint(12861400);  // pair (1,0)
  table.Item(0, 1).AddPoint(12860400);
  table.Item(3, 2).AddPoint(13198000);  // pair (3,2)
  table.Item(2, 3).AddPoint(13199000);
  const std::array<double, 6> values = stavrik::PairValues(table);
  EXPECT_DOUBLE_EQ(values[0], 0.5);
  EXPECT_DOUBLE_EQ(values[5], -0.5);
  for (int i : {1, 2, 3, 4}) EXPECT_EQ(values[i], kNoFreqDifference);
  const stavrik::TFreqDifference result = stavrik::CalcFreqDifference(table);
  EXPECT_DOUBLE_EQ(result.FreqDifference, 0.0);
  EXPECT_DOUBLE_EQ(result.FreqDifferenceSigma, std::sqrt(0.5));
  EXPECT_EQ(result.PairCount, 2);
}

// Twelve cells measured from two lasers 1.75 kHz apart (Laser 1 above) give back +1.75 kHz
// with σ 0: each pair is (|Δν| - 1.75) - (|Δν| + 1.75) over 2 = -1.75, negated.
TEST(TableTest, AWholeComparisonRecoversTheOffsetWithItsSign) {
  for (double offset : {1.75, -2.5}) {
    TTable table;
    for (int column = 0; column < 4; ++column) {
      for (int row = 0; row < 4; ++row) {
        if (column != row)
          table.Item(column, row).AddPoint(SimulatedBeat(column, row, offset) * 1000);
      }
    }
    const stavrik::TFreqDifference result = stavrik::CalcFreqDifference(table);
    EXPECT_NEAR(result.FreqDifference, offset, 1e-6);
    EXPECT_NEAR(result.FreqDifferenceSigma, 0, 1e-6);
  }
}

TEST(TableTest, DifferenceTexts) {
  EXPECT_EQ(stavrik::FreqDifferenceText(kNoFreqDifference), "--");
  EXPECT_EQ(stavrik::FreqDifferenceText(-0.004), "0.00 kHz");
  EXPECT_EQ(stavrik::FreqDifferenceText(12.345), "12.35 kHz");  // 12.3450000000000006...
}

TEST(TableTest, CellsOutsideTheTableAreRefused) {
  TTable table;
  for (const auto& [column, row] :
       std::vector<std::pair<int, int>>{{4, 0}, {1, 4}, {-1, 2}, {0, -1}}) {
    EXPECT_THROW(table.Item(column, row), std::out_of_range) << column << "," << row;
  }
}

TEST(TableTest, ClearPointsEmptiesEveryCell) {
  TTable table;
  table.Item(2, 1).AddPoint(1);
  table.Item(3, 3).AddPoint(2);
  table.ClearPoints();
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(table.Item(column, row).Data().empty());
  }
}

}  // namespace
