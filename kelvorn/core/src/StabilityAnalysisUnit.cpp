#include "kelvorn/StabilityAnalysisUnit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace kelvorn {

namespace {

// What one task computes; every task writes only its own result slots.
enum class TTaskKind : std::uint8_t {
  overlapping,
  adev,
  hdev,
  modifiedTotal,
  hadamardTotal,
  noise
};

struct TTask {
  TTaskKind Kind;
  std::int64_t Factor;
  int Order = 0;    // noise tasks: difference order
  double Cost = 0;  // rough number of steps, for the order of work and the progress
};

// The noise exponent at factor m is identified at m, or, where m leaves fewer than
// kMinNoiseIdPoints averages, at the longest factor that leaves enough; under 1 (a series
// shorter than that) means white frequency noise (0) is assumed.
std::int64_t NoiseFactor(const TStabilitySeries& series, std::int64_t m) {
  return std::min(m, series.SampleCount() / kMinNoiseIdPoints);
}

// Runs the tasks on `threads` threads, the costliest first; reports progress on this thread.
template <typename TRun>
void RunTasks(std::vector<TTask>& tasks, unsigned threads,
              const std::function<void(double)>& progress, TRun run) {
  std::sort(tasks.begin(), tasks.end(),
            [](const TTask& a, const TTask& b) { return a.Cost > b.Cost; });
  double totalCost = 0;
  for (const TTask& task : tasks) totalCost += task.Cost;
  std::atomic<std::size_t> next{0};
  std::atomic<double> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = 0;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t i = next++; i < tasks.size(); i = next++) {
        run(tasks[i]);
        double before = done.load();
        while (!done.compare_exchange_weak(before, before + tasks[i].Cost)) {
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      next = tasks.size();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    --running;
    finished.notify_all();
  };
  const unsigned count =
      std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(tasks.size())));
  std::vector<std::thread> pool;
  running = count;
  for (unsigned t = 0; t < count; ++t) pool.emplace_back(work);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(200));
      if (running > 0 && progress && totalCost > 0) {
        lock.unlock();
        progress(std::min(1.0, done.load() / totalCost));
        lock.lock();
      }
    }
  }
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

TStabilityTable AnalyzeStability(const TStabilitySeries& series, const TStabilityRequest& request) {
  using K = TStabilityKind;
  const std::int64_t n = series.SampleCount();
  const double nominal = request.NominalFrequencyHz;
  const auto& kinds = request.Kinds;
  std::vector<std::int64_t> factors = request.Factors;
  std::sort(factors.begin(), factors.end());
  factors.erase(std::unique(factors.begin(), factors.end()), factors.end());
  const auto fits = [&](K kind, std::int64_t m) {
    return m >= 1 && m <= MaxAveragingFactor(kind, n) &&
           std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };

  std::vector<TTask> tasks;
  std::map<std::pair<std::int64_t, int>, int> noise;  // (factor of identification, order)
  const double dn = static_cast<double>(n);
  for (std::int64_t m : factors) {
    const double dm = static_cast<double>(m);
    if (fits(K::oadev, m) || fits(K::mdev, m) || fits(K::tdev, m) || fits(K::ohdev, m) ||
        fits(K::totdev, m) || (fits(K::htotdev, m) && m == 1)) {
      tasks.push_back({TTaskKind::overlapping, m, 0, 3 * dn});
    }
    if (fits(K::adev, m)) tasks.push_back({TTaskKind::adev, m, 0, dn / dm + 1});
    if (fits(K::hdev, m)) tasks.push_back({TTaskKind::hdev, m, 0, dn / dm + 1});
    const double totalCost = 21 * dm * std::max(1.0, dn - 3 * dm);
    if (fits(K::mtotdev, m) || fits(K::ttotdev, m)) {
      tasks.push_back({TTaskKind::modifiedTotal, m, 0, totalCost});
    }
    if (fits(K::htotdev, m) && m > 1) tasks.push_back({TTaskKind::hadamardTotal, m, 0, totalCost});
    for (K kind : kinds) {
      if (m > MaxAveragingFactor(kind, n) || !(request.Intervals || IsTotalKind(kind))) continue;
      const std::int64_t factor = NoiseFactor(series, m);
      const int order = DifferenceOrder(kind);
      if (factor >= 1 && noise.emplace(std::make_pair(factor, order), 0).second) {
        tasks.push_back({TTaskKind::noise, factor, order, 4 * dn / static_cast<double>(factor)});
      }
    }
  }

  // The total deviations of every factor work on the same relative phase.
  std::optional<TRelativePhase> relative;
  if (std::any_of(tasks.begin(), tasks.end(), [](const TTask& task) {
        return task.Kind == TTaskKind::modifiedTotal || task.Kind == TTaskKind::hadamardTotal;
      })) {
    relative.emplace(series);
  }
  std::map<std::int64_t, TFactorDeviations> raw;
  for (std::int64_t m : factors) raw[m];
  unsigned threads = request.Threads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  RunTasks(tasks, threads, request.Progress, [&](const TTask& task) {
    const std::int64_t m = task.Factor;
    if (task.Kind == TTaskKind::noise) {
      noise.at({m, task.Order}) = IdentifyNoise(series, m, task.Order).value_or(0);
      return;
    }
    TFactorDeviations& slot = raw.at(m);
    switch (task.Kind) {
      case TTaskKind::overlapping:
        slot.Overlapping = OverlappingDeviations(series, m, nominal);
        break;
      case TTaskKind::adev:
        slot.Adev = StabilityDeviation(K::adev, series, m, nominal);
        break;
      case TTaskKind::hdev:
        slot.Hdev = StabilityDeviation(K::hdev, series, m, nominal);
        break;
      case TTaskKind::modifiedTotal:
        slot.ModifiedTotal = ModifiedTotalDeviation(*relative, m, nominal);
        break;
      case TTaskKind::hadamardTotal:
        slot.HadamardTotal = HadamardTotalDeviation(*relative, m, nominal);
        break;
      case TTaskKind::noise:
        break;
    }
  });

  TStabilityTable table(kinds.size(), std::vector<TStabilityPoint>(request.Factors.size()));
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const K kind = kinds[k];
    for (std::size_t i = 0; i < request.Factors.size(); ++i) {
      const std::int64_t m = request.Factors[i];
      if (m < 1 || m > MaxAveragingFactor(kind, n)) continue;
      std::optional<double> value = DeviationOfKind(kind, m, raw.at(m));
      if (!value) continue;
      TStabilityPoint& point = table[k][i];
      if (request.Intervals || IsTotalKind(kind)) {
        const std::int64_t factor = NoiseFactor(series, m);
        point.Alpha = factor < 1 ? 0 : noise.at({factor, DifferenceOrder(kind)});
      }
      if (IsTotalKind(kind)) *value /= std::sqrt(TotalVarianceBias(kind, *point.Alpha, m, n));
      if (request.Divisor != 1) *value /= request.Divisor;
      point.Value = value;
      if (request.Intervals) {
        point.Edf = StabilityEdf(kind, *point.Alpha, m, n);
        if (std::isfinite(point.Edf) && point.Edf > 0) {
          point.Interval = DeviationInterval(*value, point.Edf, request.Confidence);
        }
      }
      // The estimators count time in samples of kSampleInterval. Another interval scales the
      // finished value and interval, so a series of kelvorn's own samples is left untouched.
      if (IsTimeKind(kind) && request.SampleInterval != kSampleInterval) {
        const double toSeconds = request.SampleInterval / kSampleInterval;
        *point.Value *= toSeconds;
        if (point.Interval) {
          point.Interval->Low *= toSeconds;
          point.Interval->High *= toSeconds;
        }
      }
    }
  }
  return table;
}

}  // namespace kelvorn
