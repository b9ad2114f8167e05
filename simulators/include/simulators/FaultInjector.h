#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulators/SeededRandom.h"

namespace simulators {

// Line faults an instrument can be told to produce. Zero turns a fault off.
struct FaultSettings {
  unsigned corruptEvery = 0;     // spoil the check of every k-th checked frame
  unsigned dropEvery = 0;        // lose every k-th byte sent
  double dropProbability = 0.0;  // lose each byte sent with this probability
};

// Decides which outgoing frames get a spoilt check and which bytes are lost on the line.
// Not thread-safe: used by the simulator's loop thread only.
class FaultInjector {
 public:
  FaultInjector(FaultSettings settings, std::uint64_t seed);

  const FaultSettings& settings() const { return settings_; }
  // Each setter restarts its own count, so "every k-th" counts from the change.
  void setCorruptEvery(unsigned k);
  void setDropEvery(unsigned k);
  void setDropProbability(double probability);

  // Counts one frame that carries a check; true when this frame's check is to be spoilt.
  bool nextCheckedFrameCorrupted();
  // Removes the bytes the line loses from `bytes`; returns how many were removed.
  std::size_t loseBytes(std::vector<std::uint8_t>& bytes);

 private:
  FaultSettings settings_;
  SeededRandom random_;
  std::uint64_t checkedFrames_ = 0;
  std::uint64_t bytesSeen_ = 0;
};

}  // namespace simulators
