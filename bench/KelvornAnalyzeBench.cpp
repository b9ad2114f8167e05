// Wall time and peak resident memory of kelvorn-analyze on a sample file of 10 million samples
// (a measurement of about 11.6 days). The file is written once into the temporary folder and
// removed at the end unless --keep_file is given.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchSampleFiles.h"
#include "kelvorn/SampleFileUnit.h"

namespace {

constexpr std::size_t kSampleCount = 10000000;

std::filesystem::path SampleFilePath() {
  return std::filesystem::temp_directory_path() / "kelvorn-analyze-bench-10M.dat";
}

// Runs the tool with its output thrown away; returns the child's peak RSS in KiB, or -1.
long RunAnalyze(const std::filesystem::path& file) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execl(KELVORN_ANALYZE_PATH, KELVORN_ANALYZE_PATH, file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return bench_support::ChildPeakMemoryKiB(child);
}

void BM_AnalyzeTenMillionSamples(benchmark::State& state) {
  const auto path = SampleFilePath();
  if (!bench_support::HaveBigSampleFile(state, path, kSampleCount)) return;
  const long peak = bench_support::PeakMemoryOfRuns(
      state, [&path] { return RunAnalyze(path); }, "kelvorn-analyze failed");
  state.counters["peak_rss_KiB"] = static_cast<double>(peak);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["samples/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kSampleCount), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyzeTenMillionSamples)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunSampleFileBenchmarks(argc, argv, SampleFilePath());
}
