#include "simulators/FaultInjector.h"

#include <algorithm>

namespace simulators {

namespace {

constexpr std::uint64_t kDropStream = 0x64726f70;  // "drop"

}  // namespace

FaultInjector::FaultInjector(FaultSettings settings, std::uint64_t seed)
    : settings_(settings), random_(seed, kDropStream) {
  settings_.dropProbability = std::clamp(settings_.dropProbability, 0.0, 1.0);
}

void FaultInjector::setCorruptEvery(unsigned k) {
  settings_.corruptEvery = k;
  checkedFrames_ = 0;
}

void FaultInjector::setDropEvery(unsigned k) {
  settings_.dropEvery = k;
  bytesSeen_ = 0;
}

void FaultInjector::setDropProbability(double probability) {
  settings_.dropProbability = std::clamp(probability, 0.0, 1.0);
}

bool FaultInjector::nextCheckedFrameCorrupted() {
  ++checkedFrames_;
  return settings_.corruptEvery != 0 && checkedFrames_ % settings_.corruptEvery == 0;
}

std::size_t FaultInjector::loseBytes(std::vector<std::uint8_t>& bytes) {
  if (settings_.dropEvery == 0 && settings_.dropProbability <= 0.0) {
    bytesSeen_ += bytes.size();
    return 0;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ++bytesSeen_;
    bool lost = settings_.dropEvery != 0 && bytesSeen_ % settings_.dropEvery == 0;
    if (!lost) lost = random_.chance(settings_.dropProbability);
    if (!lost) bytes[kept++] = bytes[i];
  }
  const std::size_t removed = bytes.size() - kept;
  bytes.resize(kept);
  return removed;
}

}  // namespace simulators
