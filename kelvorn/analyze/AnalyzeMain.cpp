// kelvorn-analyze: statistics of kelvorn sample files, or of any counter's plain-text data, for
// scripts and the lab.
//
// Without --stat it prints the counter program's own table for every averaging factor with at
// least 2 completed blocks, streaming the samples through the running sums in constant memory.
// With --stat it keeps the samples (as exact phase sums, 8 bytes each) and prints the chosen
// frequency-stability deviations, with --ci their confidence intervals, computed on every
// core (a computation that takes more than a second shows its progress on standard error);
// --plot draws them. AnalyzeHelp() lists the options; the manual page describes the columns.
//
// Exit status: 0 on success; 2 for a bad option or input, with one line on standard error and
// nothing on standard output.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "AnalyzeOptions.h"
#include "AnalyzeTable.h"
#include "ColumnInput.h"
#include "PlotLoader.h"
#include "kelvorn/ConfidenceUnit.h"
#include "kelvorn/FrequencyStabilityUnit.h"
#include "kelvorn/SampleFileUnit.h"
#include "kelvorn/StabilityAnalysisUnit.h"
#include "kelvorn/StatisticsUnit.h"
#include "platform/ProgramInfo.h"

namespace {

using namespace kelvorn;
using namespace kelvorn::analyze;

constexpr int kExitFailure = 2;

struct TFailure {
  std::string Message;
};

void Warn(const std::string& name, const TSampleFileResult& result) {
  if (result.WavelengthReplaced) {
    std::fprintf(stderr,
                 "kelvorn-analyze: %s: warning: the wavelength is not a positive number; "
                 "638.2 nm is used\n",
                 name.c_str());
  }
  if (result.UnreadableSampleLines > 0) {
    std::fprintf(stderr,
                 "kelvorn-analyze: %s: warning: %lld sample lines are not whole numbers from 0 "
                 "to 4294967295 and count as 0 Hz\n",
                 name.c_str(), static_cast<long long>(result.UnreadableSampleLines));
  }
}

TSampleFileResult Read(const std::string& name, TSampleFileHeader& header,
                       const TSampleBlockSink& sink) {
  if (name == "-") return ReadSampleDescriptor(STDIN_FILENO, "standard input", header, sink);
  return ReadSampleFile(name, header, sink);
}

std::string DisplayName(const std::string& name) { return name == "-" ? "-" : name; }

// The counter program's table, streamed.
TTableBlock ProgramTable(const std::string& name, const TAnalyzeOptions& options, TPlotFile& plot) {
  TMeasurementStatistics statistics;
  TSampleFileHeader header;
  const TSampleFileResult result = Read(
      name, header,
      [&](const TSample* samples, std::size_t count) { statistics.FeedSamples(samples, count); });
  if (!result.Ok()) throw TFailure{result.Message};
  Warn(name, result);
  statistics.Wavelength =
      options.FrequencyGHz ? WavelengthFromFrequencyGHz(*options.FrequencyGHz) : header.Wavelength;
  statistics.SameLaserClass = options.SameClass;
  statistics.ComputeResults();

  TTableBlock block{DisplayName(name),
                    {"averaging_time_s", "blocks", "mean_frequency_hz", "standard_deviation_hz",
                     "relative_allan_deviation"},
                    {}};
  TPlotSeries allan{"relative Allan deviation", false, {}};
  for (std::size_t i = 0; i < statistics.AvgList.size(); ++i) {
    // The program's chart: every factor with more than 2 blocks.
    if (statistics.HasChartPoint(i)) {
      allan.Points.push_back({statistics.AveragingTime(i), statistics.AllanVariance[i], 0, 0});
    }
    if (!statistics.HasGridRow(i)) continue;
    block.Rows.push_back({NumberCell(statistics.AveragingTime(i)),
                          IntegerCell(statistics.BlockCount(i)), NumberCell(statistics.MeanFreq[i]),
                          NumberCell(statistics.StandardDeviation[i]),
                          NumberCell(statistics.AllanVariance[i])});
  }
  plot = {DisplayName(name), statistics.AccumulatedCount(), {allan}};
  return block;
}

std::vector<std::int64_t> AveragingFactors(const TAnalyzeOptions& options, std::int64_t largest) {
  std::vector<std::int64_t> factors;
  switch (options.Taus) {
    case TTauChoice::program:
      for (std::int32_t n : BuildAvgList()) factors.push_back(n);
      break;
    case TTauChoice::all:
      for (std::int64_t m = 1; m <= largest; ++m) factors.push_back(m);
      break;
    case TTauChoice::decade:
      for (std::int64_t m = 1; m <= largest; m *= 10) factors.push_back(m);
      break;
    case TTauChoice::octave:
      for (std::int64_t m = 1; m <= largest; m *= 2) factors.push_back(m);
      break;
    case TTauChoice::list:
      factors = options.TauFactors;
      break;
  }
  return factors;
}

// The progress of a long computation on standard error: nothing during the first second,
// then one line, rewritten in place on a terminal (elsewhere a line every ten per cent).
class TProgressLine {
 public:
  explicit TProgressLine(std::string name)
      : FName(std::move(name)),
        FStart(std::chrono::steady_clock::now()),
        FTerminal(::isatty(STDERR_FILENO) == 1) {}
  ~TProgressLine() {
    if (FShown && FTerminal) std::fputs("\n", stderr);
  }
  void Show(double done) {
    const auto elapsed = std::chrono::steady_clock::now() - FStart;
    if (elapsed < std::chrono::seconds(1)) return;
    const int percent = static_cast<int>(done * 100);
    if (FShown && (FTerminal ? percent == FLastPercent : percent < FLastPercent + 10)) return;
    std::fprintf(stderr, "%skelvorn-analyze: %s: %d %% of the statistics computed%s",
                 FTerminal ? "\r" : "", FName.c_str(), percent, FTerminal ? "" : "\n");
    std::fflush(stderr);
    FShown = true;
    FLastPercent = percent;
  }

 private:
  std::string FName;
  std::chrono::steady_clock::time_point FStart;
  bool FTerminal;
  bool FShown = false;
  int FLastPercent = 0;
};

// A series ready for the stability estimators.
struct TLoadedSeries {
  TStabilitySeries Series;
  double Divisor = 1;  // deviations of the series over this are those of y
  std::int64_t ValueCount = 0;
};

TLoadedSeries LoadSampleFile(const std::string& name, const TAnalyzeOptions& options) {
  TLoadedSeries loaded;
  // A sample line has at least 3 bytes: room for all samples of a file at once, so the phase
  // is not copied as it grows (only the pages written take memory).
  std::error_code error;
  if (name != "-") {
    if (const auto size = std::filesystem::file_size(name, error); !error) {
      loaded.Series.Reserve(size / 3);
    }
  }
  TSampleFileHeader header;
  const TSampleFileResult result = Read(
      name, header,
      [&](const TSample* samples, std::size_t count) { loaded.Series.Append(samples, count); });
  if (!result.Ok()) throw TFailure{result.Message};
  Warn(name, result);
  // The same expression as the program's, so adev equals its relative Allan deviation.
  const double wavelength =
      options.FrequencyGHz ? WavelengthFromFrequencyGHz(*options.FrequencyGHz) : header.Wavelength;
  loaded.Divisor =
      options.FrequencyGHz ? *options.FrequencyGHz * 1e9 : kSpeedOfLight / (wavelength * 1e-9);
  loaded.ValueCount = loaded.Series.SampleCount();
  return loaded;
}

TLoadedSeries LoadColumnFile(const std::string& name, const TAnalyzeOptions& options) {
  TColumnData data;
  const TColumnReadResult result = ReadColumnFile(name, options.Column, data);
  if (!result.Ok()) throw TFailure{result.Error};
  if (data.UnreadableLines > 0) {
    const bool one = data.UnreadableLines == 1;
    std::fprintf(stderr,
                 "kelvorn-analyze: %s: warning: %lld %s no number in column %d and %s left out "
                 "(line %lld%s)\n",
                 name.c_str(), static_cast<long long>(data.UnreadableLines),
                 one ? "line has" : "lines have", options.Column, one ? "is" : "are",
                 static_cast<long long>(data.FirstUnreadableLine), one ? "" : " is the first");
  }
  TColumnSeries series = ToStabilitySeries(data.Values, options.Data, options.SampleInterval(),
                                           options.FrequencyGHz.value_or(1) * 1e9);
  if (RoundingVisible(series)) {
    std::fprintf(stderr,
                 "kelvorn-analyze: %s: warning: the values span so wide a range against their "
                 "scatter that rounding them to 2^32 steps may show in the deviations\n",
                 name.c_str());
  }
  return {std::move(series.Series), series.Divisor, static_cast<std::int64_t>(data.Values.size())};
}

TTableBlock StabilityTable(const std::string& name, const TAnalyzeOptions& options,
                           TPlotFile& plot) {
  const TLoadedSeries loaded = options.Input == TInputKind::column ? LoadColumnFile(name, options)
                                                                   : LoadSampleFile(name, options);
  const TStabilitySeries& series = loaded.Series;
  const double interval = options.SampleInterval();

  TTableBlock block{DisplayName(name), {"averaging_time_s"}, {}};
  plot = {DisplayName(name), loaded.ValueCount, {}};
  std::int64_t largest = 0;
  for (TStabilityKind kind : options.Stats) {
    const std::string column(StabilityKindName(kind));
    block.Columns.push_back(column);
    if (options.Intervals) {
      for (const char* suffix : {"_low", "_high", "_edf", "_alpha"}) {
        block.Columns.push_back(column + suffix);
      }
    }
    plot.Series.push_back({column, IsTimeKind(kind), {}});
    largest = std::max(largest, MaxAveragingFactor(kind, series.SampleCount()));
  }

  TStabilityRequest request;
  request.Kinds = options.Stats;
  request.Factors = AveragingFactors(options, largest);
  request.NominalFrequencyHz = loaded.Divisor;
  request.Divisor = options.SameClass ? std::sqrt(2.0) : 1.0;
  request.SampleInterval = interval;
  request.Intervals = options.Intervals;
  request.Confidence = options.Confidence;
  TProgressLine progress(DisplayName(name));
  request.Progress = [&progress](double done) { progress.Show(done); };
  const TStabilityTable table = AnalyzeStability(series, request);

  for (std::size_t i = 0; i < request.Factors.size(); ++i) {
    const double tau = static_cast<double>(request.Factors[i]) * interval;
    std::vector<TCell> row{NumberCell(tau)};
    bool any = false;
    for (std::size_t k = 0; k < options.Stats.size(); ++k) {
      const TStabilityPoint& point = table[k][i];
      any = any || point.Value.has_value();
      row.push_back(NumberCell(point.Value));
      if (point.Value) {
        plot.Series[k].Points.push_back({tau, *point.Value,
                                         point.Interval ? point.Interval->Low : 0,
                                         point.Interval ? point.Interval->High : 0});
      }
      if (!options.Intervals) continue;
      if (!point.Value) {
        row.insert(row.end(), 4, TCell{});
        continue;
      }
      if (point.Interval) {
        row.push_back(NumberCell(point.Interval->Low));
        row.push_back(NumberCell(point.Interval->High));
        row.push_back(NumberCell(point.Edf));
      } else {
        row.insert(row.end(), 3, TCell{});
      }
      row.push_back(IntegerCell(point.Alpha.value_or(0)));
    }
    if (any || options.Taus == TTauChoice::list) block.Rows.push_back(std::move(row));
  }
  return block;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kelvorn-analyze: %s\n", message.c_str());
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    TAnalyzeOptions options;
    std::string error;
    if (!ParseAnalyzeOptions(arguments, options, error)) {
      return Fail(error + "; " + kAnalyzeUsage);
    }
    if (options.Help) {
      std::fputs(AnalyzeHelp().c_str(), stdout);
      return 0;
    }
    if (options.Version) {
      std::fputs(platform::versionText("kelvorn-analyze").c_str(), stdout);
      return 0;
    }
    std::vector<TTableBlock> blocks;
    std::vector<TPlotFile> plots(options.Files.size());
    for (std::size_t f = 0; f < options.Files.size(); ++f) {
      const std::string& file = options.Files[f];
      try {
        blocks.push_back(options.Stats.empty() ? ProgramTable(file, options, plots[f])
                                               : StabilityTable(file, options, plots[f]));
      } catch (const TFailure& failure) {
        return Fail((file == "-" ? std::string("standard input") : file) + ": " + failure.Message);
      }
    }
    // The picture first: when it cannot be written, nothing is printed.
    if (!options.PlotPath.empty()) {
      const std::string failure = WritePlotThroughModule(options.PlotPath, plots);
      if (!failure.empty()) return Fail(failure);
    }
    const std::string out = RenderTables(blocks, options.Format);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
      return Fail("cannot write the output");
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return Fail("not enough memory");
  }
}
