// What the sample-file benchmarks share: a large measurement file and the peak memory of a
// child process that works on it.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "kelvorn/SampleFileUnit.h"

namespace bench_support {

// A measurement of `count` samples around 80 MHz, 632.8 nm, as kelvorn saves one.
inline bool WriteBigSampleFile(const std::filesystem::path& path, std::size_t count) {
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int> scatter(-50, 50);
  kelvorn::TSampleSeries samples(count);
  for (kelvorn::TSample& sample : samples) {
    sample = static_cast<kelvorn::TSample>(80000000 + scatter(random));
  }
  return kelvorn::WriteSampleFile(path, 632.8, static_cast<std::int64_t>(count / 10), samples).Ok();
}

// The file of a previous run, or a new one written as above; false, with the benchmark skipped,
// when it cannot be written.
inline bool HaveBigSampleFile(benchmark::State& state, const std::filesystem::path& path,
                              std::size_t count) {
  if (std::filesystem::exists(path) || WriteBigSampleFile(path, count)) return true;
  state.SkipWithError("cannot write the sample file");
  return false;
}

// Waits for `child`; its peak resident memory in KiB, or -1 when it could not be started or
// did not end with status 0.
inline long ChildPeakMemoryKiB(pid_t child) {
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// Runs `runChild` (a child process on the sample file: its peak memory in KiB, or -1) once per
// iteration; the highest peak. A failed run skips the benchmark with `failure`.
template <typename TRunChild>
long PeakMemoryOfRuns(benchmark::State& state, TRunChild runChild, const char* failure) {
  long peak = 0;
  for (auto _ : state) {
    const long rss = runChild();
    if (rss < 0) {
      state.SkipWithError(failure);
      break;
    }
    peak = std::max(peak, rss);
  }
  return peak;
}

// The benchmarks' main: runs them, then removes the sample file at `path` unless the command
// line asks for --keep_file (the option is not passed on to the benchmark library).
inline int RunSampleFileBenchmarks(int argc, char** argv, const std::filesystem::path& path) {
  bool keep = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep_file") == 0) {
      keep = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (keep) {
    std::printf("sample file kept: %s\n", path.c_str());
  } else {
    std::filesystem::remove(path);
  }
  return 0;
}

}  // namespace bench_support
