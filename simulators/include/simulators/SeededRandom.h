#pragma once

#include <cstdint>
#include <random>

namespace simulators {

// Reproducible random numbers: the same seed and stream number give the same sequence on every
// run. Each simulated quantity draws from its own stream, so that how often one of them is drawn
// (which may depend on timing) never shifts the sequence of another.
class SeededRandom {
 public:
  SeededRandom(std::uint64_t seed, std::uint64_t stream);

  // Normally distributed value; exactly `mean` when sigma <= 0.
  double normal(double mean, double sigma);
  // Uniformly distributed value in [low, high).
  double uniform(double low, double high);
  // True with the given probability (never for p <= 0, always for p >= 1).
  bool chance(double probability);

  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace simulators
