// kelvorn-analyze FILE.dat [--same-class]
//
// Reads a sample file the way the counter program's Open does and prints, tab-separated, one
// line per averaging factor with at least 2 completed blocks, in ascending order:
//   averaging time [s], completed blocks, mean frequency [Hz], standard deviation [Hz],
//   relative Allan deviation (over the file's nominal wavelength; divided by sqrt(2) with
//   --same-class)
// after a header line naming the columns. Numbers use "." and 17 significant digits.
//
// The samples stream through the running sums and are not kept, so memory does not grow with
// the file.
//
// Exit status: 0 on success; 2 for bad usage, a file that cannot be read, or a file that is not
// a sample file ("Wrong file."), with a message on standard error and nothing on standard
// output.

#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "kelvorn/SampleFileUnit.h"
#include "kelvorn/StatisticsUnit.h"

namespace {

constexpr int kExitFailure = 2;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: kelvorn-analyze FILE.dat [--same-class]\n"
      "Prints the statistics of a sample file for every averaging time with at least 2 blocks:\n"
      "averaging time [s], blocks, mean frequency [Hz], standard deviation [Hz] and relative\n"
      "Allan deviation, tab-separated. --same-class: both lasers are of the same class (the\n"
      "Allan deviation is divided by sqrt(2)).\n",
      out);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kelvorn-analyze: %s\n", message.c_str());
  PrintUsage(stderr);
  return kExitFailure;
}

void AppendNumber(std::string& line, double value) {
  std::array<char, 40> buffer;
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, 17);
  line.append(buffer.data(), end);
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool havePath = false;
  bool sameClass = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--same-class") {
      sameClass = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      PrintUsage(stdout);
      return 0;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      return UsageError("unknown option " + std::string(arg));
    } else if (havePath) {
      return UsageError("more than one file given");
    } else {
      path = arg;
      havePath = true;
    }
  }
  if (!havePath) return UsageError("no file given");

  kelvorn::TMeasurementStatistics statistics;
  kelvorn::TSampleFileHeader header;
  const kelvorn::TSampleFileResult result = kelvorn::ReadSampleFile(
      path, header, [&statistics](double sample) { statistics.FeedSample(sample); });
  if (!result.Ok()) {
    std::fprintf(stderr, "kelvorn-analyze: %s: %s\n", path.c_str(), result.Message.c_str());
    return kExitFailure;
  }
  statistics.Wavelength = header.Wavelength;
  statistics.SameLaserClass = sameClass;
  statistics.ComputeResults();

  std::string out =
      "averaging_time_s\tblocks\tmean_frequency_hz\tstandard_deviation_hz\t"
      "relative_allan_deviation\n";
  for (std::size_t i = 0; i < statistics.AvgList.size(); ++i) {
    if (!statistics.HasGridRow(i)) continue;
    AppendNumber(out, statistics.AveragingTime(i));
    out += '\t';
    out += std::to_string(statistics.BlockCount(i));
    out += '\t';
    AppendNumber(out, statistics.MeanFreq[i]);
    out += '\t';
    AppendNumber(out, statistics.StandardDeviation[i]);
    out += '\t';
    AppendNumber(out, statistics.AllanVariance[i]);
    out += '\n';
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kelvorn-analyze: cannot write the output\n");
    return kExitFailure;
  }
  return 0;
}
