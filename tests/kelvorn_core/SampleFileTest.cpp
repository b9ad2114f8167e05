#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <locale>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "TempDir.h"
#include "kelvorn/SampleFileUnit.h"

namespace {

using kelvorn::TSampleFileData;
using kelvorn::TSampleFileStatus;
using kelvorn_test::ReadBytes;
using kelvorn_test::TempDir;
using kelvorn_test::WriteBytes;

std::size_t FilesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(SampleFileTest, WritesExactBytesAndReadsEverySampleBack) {
  TempDir dir;
  const auto path = dir / "Samples.dat";
  const std::vector<double> samples{0, 1, 80000012, 2147483647, 2147483648, 4294967295};
  ASSERT_TRUE(kelvorn::WriteSampleFile(path, 632.8, 3600, samples).Ok());
  EXPECT_EQ(ReadBytes(path),
            "632.8\r\n3600\r\n--DATA--\r\n0\r\n1\r\n80000012\r\n2147483647\r\n2147483648\r\n"
            "4294967295\r\n");
  EXPECT_EQ(FilesIn(dir.path()), 1u);  // no temporary file left behind

  TSampleFileData data;
  const auto result = kelvorn::ReadSampleFile(path, data);
  ASSERT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(data.Header.Wavelength, 632.8);
  EXPECT_EQ(data.Header.MeasurementTime, 3600);
  EXPECT_EQ(data.Samples, samples);
}

TEST(SampleFileTest, WavelengthRoundTripsToFifteenDigitsAndFractionsAreDropped) {
  TempDir dir;
  const auto path = dir / "a.dat";
  ASSERT_TRUE(kelvorn::WriteSampleFile(path, 632.99139822, 10, {1000.9, -0.5}).Ok());
  EXPECT_EQ(ReadBytes(path), "632.99139822\r\n10\r\n--DATA--\r\n1000\r\n0\r\n");
  TSampleFileData data;
  ASSERT_TRUE(kelvorn::ReadSampleFile(path, data).Ok());
  EXPECT_EQ(data.Header.Wavelength, 632.99139822);
}

TEST(SampleFileTest, HeaderCasesAndWrongFiles) {
  struct Case {
    std::string bytes;
    bool wrong;
    std::size_t samples;
  };
  const std::vector<Case> cases{
      {"", true, 0},
      {"632.8\r\n3\r\n", true, 0},
      {"632.8\r\n3\r\n--data--\r\n5\r\n", true, 0},
      {"632.8\r\n3\r\n--DATA-- \r\n5\r\n", true, 0},
      {"632.8\r\n3\r\n --DATA--\r\n5\r\n", true, 0},
      {"632.8\r\n--DATA--\r\n5\r\n", true, 0},
      {"\xEF\xBB\xBF"
       "632.8\r\n3\r\n--DATA--\r\n",
       false, 0},
      {"632.8\r\n3\r\n--DATA--", false, 0},               // last line without its line end
      {"632.8\n3\n--DATA--\n5\n6\n", false, 2},           // LF only
      {"632.8\r\n3\r\n--DATA--\r\n5\r\n\r\n", false, 2},  // an empty line is a sample of 0
      {"632.8\r\n3\r\n--DATA--\r\n5\r\n6", false, 2},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto path = dir / "case.dat";
    WriteBytes(path, c.bytes);
    TSampleFileData data;
    const auto result = kelvorn::ReadSampleFile(path, data);
    if (c.wrong) {
      EXPECT_EQ(result.Status, TSampleFileStatus::_wrongFile);
      EXPECT_EQ(result.Message, "Wrong file.");
      EXPECT_TRUE(data.Samples.empty());
    } else {
      EXPECT_TRUE(result.Ok());
      EXPECT_EQ(data.Header.Wavelength, 632.8);
      EXPECT_EQ(data.Samples.size(), c.samples);
    }
  }
}

TEST(SampleFileTest, UnreadableLinesTakeTheirDefaults) {
  struct Line {
    std::string text;
    double wavelength;
    std::int64_t time;
    double sample;
  };
  const std::vector<Line> lines{
      {"", 638.2, 3, 0},
      {"abc", 638.2, 3, 0},
      {"632,8", 638.2, 3, 0},
      {" 632.8 ", 632.8, 3, 0},
      {"12", 12, 12, 12},
      {"+12", 12, 12, 12},
      {"-12", -12, -12, -12},
      {"1.5", 1.5, 3, 0},
      {"1E3", 1000, 3, 0},
      {"nan", 638.2, 3, 0},
      {"inf", 638.2, 3, 0},
      {"1e999", 638.2, 3, 0},
      {"+-5", 638.2, 3, 0},
      {"12abc", 638.2, 3, 0},
      {"2147483648", 2147483648.0, 3, 2147483648.0},
      {"4294967295", 4294967295.0, 3, 4294967295.0},
      {"4294967296", 4294967296.0, 3, 0},
      {"-2147483648", -2147483648.0, -2147483648LL, -2147483648.0},
      {"-2147483649", -2147483649.0, 3, 0},
      {"99999999999999999999", 1e20, 3, 0},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    EXPECT_EQ(kelvorn::ParseWavelengthLine(line.text), line.wavelength);
    EXPECT_EQ(kelvorn::ParseMeasurementTimeLine(line.text), line.time);
    EXPECT_EQ(kelvorn::ParseSampleLine(line.text), line.sample);
  }
}

TEST(SampleFileTest, OldFileWithNegativeSampleAndBadLines) {
  TempDir dir;
  const auto path = dir / "old.dat";
  WriteBytes(path, "six\r\nthree\r\n--DATA--\r\n-5\r\nx\r\n80000012\r\n");
  TSampleFileData data;
  ASSERT_TRUE(kelvorn::ReadSampleFile(path, data).Ok());
  EXPECT_EQ(data.Header.Wavelength, 638.2);
  EXPECT_EQ(data.Header.MeasurementTime, 3);
  EXPECT_EQ(data.Samples, (std::vector<double>{-5, 0, 80000012}));
}

TEST(SampleFileTest, ReadErrorsAreResults) {
  TempDir dir;
  TSampleFileData data;
  auto missing = kelvorn::ReadSampleFile(dir / "missing.dat", data);
  EXPECT_EQ(missing.Status, TSampleFileStatus::_readError);
  EXPECT_NE(missing.Message.find("missing.dat"), std::string::npos);
  auto folder = kelvorn::ReadSampleFile(dir.path(), data);
  EXPECT_EQ(folder.Status, TSampleFileStatus::_readError);
}

TEST(SampleFileTest, FailedWriteLeavesThePreviousFileIntact) {
  TempDir dir;
  const auto path = dir / "keep.dat";
  WriteBytes(path, "632.8\r\n3\r\n--DATA--\r\n1\r\n");

  // A folder in the way of the rename, and a folder that does not exist.
  EXPECT_EQ(kelvorn::WriteSampleFile(dir.path(), 632.8, 3, {1}).Status,
            TSampleFileStatus::_writeError);
  EXPECT_EQ(kelvorn::WriteSampleFile(dir / "no/such/folder.dat", 632.8, 3, {1}).Status,
            TSampleFileStatus::_writeError);

  // A file-size limit makes the writes themselves fail half way.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = kelvorn::WriteSampleFile(path, 632.8, 100, std::vector<double>(100000, 8e7));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(result.Status, TSampleFileStatus::_writeError);
  EXPECT_FALSE(result.Message.empty());
  EXPECT_EQ(ReadBytes(path), "632.8\r\n3\r\n--DATA--\r\n1\r\n");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// A numeric punctuation with "," as decimal separator and "." between thousands.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

void ExpectLocaleIndependentRoundTrip() {
  TempDir dir;
  const auto path = dir / "locale.dat";
  ASSERT_TRUE(kelvorn::WriteSampleFile(path, 632.8, 1234567, {80000012, 4294967295}).Ok());
  EXPECT_EQ(ReadBytes(path), "632.8\r\n1234567\r\n--DATA--\r\n80000012\r\n4294967295\r\n");
  TSampleFileData data;
  ASSERT_TRUE(kelvorn::ReadSampleFile(path, data).Ok());
  EXPECT_EQ(data.Header.Wavelength, 632.8);
  EXPECT_EQ(data.Header.MeasurementTime, 1234567);
}

TEST(SampleFileTest, CommaDecimalStreamLocaleDoesNotChangeTheFile) {
  const std::locale saved =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  ExpectLocaleIndependentRoundTrip();
  std::locale::global(saved);
}

TEST(SampleFileTest, CommaDecimalSystemLocaleDoesNotChangeTheFile) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "pl_PL.UTF-8", "fr_FR.UTF-8"};
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* name : names) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) GTEST_SKIP() << "no comma-decimal locale installed";
  ASSERT_EQ(*std::localeconv()->decimal_point, ',');
  ExpectLocaleIndependentRoundTrip();
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(SampleFileTest, StreamingDeliversHeaderBeforeSamples) {
  TempDir dir;
  const auto path = dir / "s.dat";
  WriteBytes(path, "633\r\n50\r\n--DATA--\r\n7\r\n8\r\n");
  kelvorn::TSampleFileHeader header;
  std::vector<double> seen;
  const auto result = kelvorn::ReadSampleFile(path, header, [&](double sample) {
    EXPECT_EQ(header.Wavelength, 633.0);
    seen.push_back(sample);
  });
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(header.MeasurementTime, 50);
  EXPECT_EQ(seen, (std::vector<double>{7, 8}));
}

TEST(SampleFileTest, WritesTextSafely) {
  TempDir dir;
  const auto path = dir / "chart.txt";
  ASSERT_TRUE(kelvorn::WriteTextFileSafely(path, "0.1 3E-15\r\n").Ok());
  ASSERT_TRUE(kelvorn::WriteTextFileSafely(path, "0.1 2E-15\r\n").Ok());
  EXPECT_EQ(ReadBytes(path), "0.1 2E-15\r\n");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

}  // namespace
