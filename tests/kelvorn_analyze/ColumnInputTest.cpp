#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ColumnInput.h"
#include "TempDir.h"

namespace {

using kelvorn::TStabilityKind;
using kelvorn::analyze::ReadColumnFile;
using kelvorn::analyze::TColumnData;
using kelvorn::analyze::TColumnParser;
using kelvorn::analyze::TDataKind;
using kelvorn::analyze::ToStabilitySeries;

TColumnData ParsedLines(const std::vector<std::string>& lines, int column) {
  TColumnParser parser(column);
  for (const std::string& line : lines) parser.Line(line);
  return parser.Data();
}

TEST(ColumnInputTest, OneColumnOfManyLayouts) {
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    int column;
    std::vector<double> values;
    bool header;
    std::int64_t unreadable;
  };
  const std::vector<Case> cases{
      {"one per line", {"1.5", "-2e3", "+7"}, 1, {1.5, -2000, 7}, false, 0},
      {"blanks and tabs", {"  1 \t 10  20", "2\t11\t21"}, 3, {20, 21}, false, 0},
      {"commas with spaces", {"t, f", "0.1, 5, x", "0.2 ,6"}, 2, {5, 6}, true, 0},
      {"empty comma field", {"4,5,6", "1,,3"}, 2, {5}, false, 1},
      {"comments and blank lines",
       {"# counter log", "", "   ", "3 # first", "#4", "5\r"},
       1,
       {3, 5},
       false,
       0},
      {"header once only", {"time freq", "0 1", "x y", "2 3"}, 2, {1, 3}, true, 1},
      {"missing column", {"1 2", "3", "4 5"}, 2, {2, 5}, false, 1},
      {"no number is zero", {"1", "abc", "nan", "inf", "1e999", "0x10", "2"}, 1, {1, 2}, false, 5},
      {"one sign only",
       {"1", "+-5", "--5", "-+5", "+", "-2.5E-1", "2"},
       1,
       {1, -0.25, 2},
       false,
       4},
      {"carriage returns", {"7\r", "8\r"}, 1, {7, 8}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const TColumnData data = ParsedLines(c.lines, c.column);
    EXPECT_EQ(data.Values, c.values);
    EXPECT_EQ(data.HeaderSkipped, c.header);
    EXPECT_EQ(data.UnreadableLines, c.unreadable);
  }
  EXPECT_EQ(ParsedLines({"x", "1", "", "bad", "2", "bad"}, 1).FirstUnreadableLine, 4);
}

TEST(ColumnInputTest, FilesAreReadWholeOrRefused) {
  test_support::TempDir dir("column-input");
  std::string many;
  for (int i = 0; i < 100000; ++i) many += std::to_string(i) + ",x\r\n";
  test_support::WriteFileBytes(dir / "many.csv", "n,label\r\n" + many + "100000,last");
  TColumnData data;
  ASSERT_TRUE(ReadColumnFile(dir.file("many.csv"), 1, data).Ok());
  ASSERT_EQ(data.Values.size(), 100001u);  // across read chunks; the last line has no line end
  EXPECT_EQ(data.Values[65537], 65537);
  EXPECT_EQ(data.Values.back(), 100000);
  EXPECT_TRUE(data.HeaderSkipped);

  test_support::WriteFileBytes(dir / "long.txt", "1\n" + std::string(70000, '2') + "\n3\n");
  EXPECT_NE(ReadColumnFile(dir.file("long.txt"), 1, data).Error.find("65536"), std::string::npos);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadColumnFile(dir.file("fifo"), 1, data).Error, "not a regular file");
  EXPECT_FALSE(ReadColumnFile(dir.file("missing"), 1, data).Ok());
}

// The overlapping Allan deviation of the fractional frequency y, straight from its definition.
double ReferenceOadev(const std::vector<double>& y, std::size_t m) {
  long double sum = 0;
  const std::size_t terms = y.size() - 2 * m + 1;
  for (std::size_t j = 0; j < terms; ++j) {
    long double inner = 0;
    for (std::size_t i = j; i < j + m; ++i) inner += static_cast<long double>(y[i + m]) - y[i];
    sum += inner * inner;
  }
  return static_cast<double>(std::sqrt(sum / (2.0L * m * m * terms)));
}

std::optional<double> Oadev(const kelvorn::analyze::TColumnSeries& series, std::int64_t m) {
  return kelvorn::StabilityDeviation(TStabilityKind::oadev, series.Series, m, series.Divisor);
}

TEST(ColumnInputTest, EveryKindOfDataGivesTheDeviationOfTheFractionalFrequency) {
  std::mt19937_64 random(7);
  std::normal_distribution<double> noise(0, 1);
  constexpr double kNominal = 473.612e12;
  constexpr double kInterval = 0.5;
  std::vector<double> fractional;
  for (int i = 0; i < 600; ++i) fractional.push_back(3e-12 + 2e-15 * i + 4e-14 * noise(random));
  std::vector<double> beat;
  for (double y : fractional) beat.push_back(80e6 + y * kNominal);
  std::vector<double> phase{1e-6};  // seconds; one more point than frequencies
  for (double y : fractional) phase.push_back(phase.back() + y * kInterval);

  const auto fromFractional =
      ToStabilitySeries(fractional, TDataKind::fractional, kInterval, kNominal);
  const auto fromBeat = ToStabilitySeries(beat, TDataKind::frequency, kInterval, kNominal);
  const auto fromPhase = ToStabilitySeries(phase, TDataKind::phase, kInterval, kNominal);
  EXPECT_EQ(fromPhase.Series.SampleCount(), 600);
  for (std::int64_t m : {1, 2, 7, 50, 200}) {
    SCOPED_TRACE(m);
    std::vector<double> scaledBeat;
    for (double f : beat) scaledBeat.push_back(f / kNominal);
    const double expected = ReferenceOadev(fractional, static_cast<std::size_t>(m));
    EXPECT_NEAR(*Oadev(fromFractional, m), expected, 1e-8 * expected);
    EXPECT_NEAR(*Oadev(fromPhase, m), expected, 1e-6 * expected);  // phase differences round
    const double beatExpected = ReferenceOadev(scaledBeat, static_cast<std::size_t>(m));
    EXPECT_NEAR(*Oadev(fromBeat, m), beatExpected, 1e-8 * beatExpected);
  }
  EXPECT_FALSE(RoundingVisible(fromFractional));
  EXPECT_FALSE(RoundingVisible(fromBeat));
}

TEST(ColumnInputTest, WholeHertzAreTheSamplesOfASampleFile) {
  std::vector<double> values;
  kelvorn::TStabilitySeries direct;
  for (int i = 0; i < 300; ++i) {
    const kelvorn::TSample sample = 80000000u + static_cast<kelvorn::TSample>((i * 7919) % 13);
    values.push_back(sample);
    direct.Append(&sample, 1);
  }
  const auto series = ToStabilitySeries(values, TDataKind::frequency, 0.1, 474e12);
  EXPECT_FALSE(series.Rounded);
  EXPECT_EQ(series.Series.Phase(), direct.Phase());
  EXPECT_EQ(series.Divisor, 474e12);
}

TEST(ColumnInputTest, ARangeFarWiderThanTheScatterIsNoticed) {
  std::vector<double> values(1000, 0.0);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1e-15 * static_cast<double>(i % 3);
  EXPECT_FALSE(RoundingVisible(ToStabilitySeries(values, TDataKind::fractional, 1, 1)));
  values[500] = 1e-3;  // one wild value stretches the steps
  EXPECT_TRUE(RoundingVisible(ToStabilitySeries(values, TDataKind::fractional, 1, 1)));
}

}  // namespace
