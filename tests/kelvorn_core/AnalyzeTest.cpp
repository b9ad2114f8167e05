#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "TempDir.h"
#include "kelvorn/SampleFileUnit.h"
#include "kelvorn/StatisticsUnit.h"

namespace {

using kelvorn_test::ReadBytes;
using kelvorn_test::TempDir;
using kelvorn_test::WriteBytes;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

RunResult RunAnalyze(const TempDir& dir, const std::string& arguments) {
  const auto out = dir / "stdout.txt";
  const auto err = dir / "stderr.txt";
  const std::string command = std::string("'") + KELVORN_ANALYZE_PATH + "' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  RunResult result;
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string G17(double value) {
  std::array<char, 40> buffer;
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, 17);
  return std::string(buffer.data(), end);
}

// The lines kelvorn-analyze must print, computed the way the program does after Open.
std::vector<std::string> ExpectedLines(const std::filesystem::path& path, bool sameClass) {
  kelvorn::TSampleFileData data;
  EXPECT_TRUE(kelvorn::ReadSampleFile(path, data).Ok());
  kelvorn::TMeasurementStatistics stats;
  stats.Wavelength = data.Header.Wavelength;
  stats.SameLaserClass = sameClass;
  for (double sample : data.Samples) stats.AppendSample(sample);
  stats.ComputeResults();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < stats.AvgList.size(); ++i) {
    if (stats.BlockCount(i) < 2) continue;
    lines.push_back(G17(stats.AvgList[i] / 10.0) + "\t" + std::to_string(stats.BlockCount(i)) +
                    "\t" + G17(stats.MeanFreq[i]) + "\t" + G17(stats.StandardDeviation[i]) + "\t" +
                    G17(stats.AllanVariance[i]));
  }
  return lines;
}

TEST(AnalyzeTest, PrintsOneLinePerFactorWithTwoBlocks) {
  TempDir dir;
  const auto path = dir / "alternating.dat";
  std::vector<double> samples;
  for (int k = 0; k < 200; ++k) samples.push_back(k % 2 == 0 ? 1000 : 1002 + k % 5);
  ASSERT_TRUE(kelvorn::WriteSampleFile(path, 632.8, 20, samples).Ok());

  for (bool sameClass : {false, true}) {
    const RunResult run =
        RunAnalyze(dir, "'" + path.string() + "'" + (sameClass ? " --same-class" : ""));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 31u);  // header, then the factors 1 to 100
    EXPECT_EQ(lines[0],
              "averaging_time_s\tblocks\tmean_frequency_hz\tstandard_deviation_hz\t"
              "relative_allan_deviation");
    lines.erase(lines.begin());
    EXPECT_EQ(lines, ExpectedLines(path, sameClass));
    EXPECT_EQ(lines[0].substr(0, 24), "0.10000000000000001\t200\t");
  }
}

TEST(AnalyzeTest, FailuresExitWithTwoAndPrintNothing) {
  TempDir dir;
  WriteBytes(dir / "wrong.dat", "632.8\r\n3\r\n--data--\r\n1\r\n");
  const auto good = dir / "good.dat";
  ASSERT_TRUE(kelvorn::WriteSampleFile(good, 632.8, 3, {1, 2, 3}).Ok());
  struct Case {
    std::string arguments;
    std::string message;
  };
  const std::vector<Case> cases{
      {"'" + (dir / "wrong.dat").string() + "'", "Wrong file."},
      {"'" + (dir / "missing.dat").string() + "'", "missing.dat"},
      {"", "usage"},
      {"--bogus '" + good.string() + "'", "usage"},
      {"'" + good.string() + "' '" + good.string() + "'", "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult run = RunAnalyze(dir, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  const RunResult wrong = RunAnalyze(dir, "'" + (dir / "wrong.dat").string() + "'");
  EXPECT_EQ(Lines(wrong.err).size(), 1u);
}

TEST(AnalyzeTest, FileWithoutEnoughBlocksPrintsOnlyTheHeader) {
  TempDir dir;
  const auto path = dir / "one.dat";
  ASSERT_TRUE(kelvorn::WriteSampleFile(path, 632.8, 3, {5}).Ok());
  const RunResult run = RunAnalyze(dir, "--same-class '" + path.string() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.out).size(), 1u);
}

}  // namespace
