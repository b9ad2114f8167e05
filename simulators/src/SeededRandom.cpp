#include "simulators/SeededRandom.h"

namespace simulators {

namespace {

std::mt19937_64 seededEngine(std::uint64_t seed, std::uint64_t stream) {
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                         static_cast<std::uint32_t>(stream),
                         static_cast<std::uint32_t>(stream >> 32)};
  return std::mt19937_64(sequence);
}

}  // namespace

SeededRandom::SeededRandom(std::uint64_t seed, std::uint64_t stream)
    : engine_(seededEngine(seed, stream)) {}

double SeededRandom::normal(double mean, double sigma) {
  if (!(sigma > 0.0)) return mean;
  return std::normal_distribution<double>(mean, sigma)(engine_);
}

double SeededRandom::uniform(double low, double high) {
  if (!(high > low)) return low;
  return std::uniform_real_distribution<double>(low, high)(engine_);
}

bool SeededRandom::chance(double probability) {
  if (!(probability > 0.0)) return false;
  if (probability >= 1.0) return true;
  return std::bernoulli_distribution(probability)(engine_);
}

}  // namespace simulators
