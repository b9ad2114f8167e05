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

// What a child process used: its peak resident memory in KiB (-1 when it could not be started
// or did not end with status 0) and the user and system time of all its threads.
struct TChildUsage {
  long PeakKiB = -1;
  double CpuSeconds = 0;
};

// Waits for `child` and says what it used.
inline TChildUsage WaitForChild(pid_t child) {
  TChildUsage result;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return result;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
  result.PeakKiB = usage.ru_maxrss;
  result.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return result;
}

// Waits for `child`; its peak resident memory in KiB, or -1 as above.
inline long ChildPeakMemoryKiB(pid_t child) { return WaitForChild(child).PeakKiB; }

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

// The benchmarks' main: runs them, then removes the sample files at `paths` unless the command
// line asks for --keep_file (the option is not passed on to the benchmark library).
inline int RunSampleFileBenchmarks(int argc, char** argv,
                                   const std::vector<std::filesystem::path>& paths) {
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
  for (const std::filesystem::path& path : paths) {
    if (keep) {
      std::printf("sample file kept: %s\n", path.c_str());
    } else {
      std::filesystem::remove(path);
    }
  }
  return 0;
}

inline int RunSampleFileBenchmarks(int argc, char** argv, const std::filesystem::path& path) {
  return RunSampleFileBenchmarks(argc, argv, std::vector<std::filesystem::path>{path});
}

}  // namespace bench_support
