#pragma once

#include <cstdint>
#include <string_view>

namespace devicelink {

// Everything in which the two instrument families differ below the decoders, in one place.
struct DeviceFamily {
  std::string_view descriptionFilter;  // case-sensitive substring of the USB description
  std::uint32_t baudRate;
  std::uint8_t incomingSync;          // first byte of every frame from the instrument
  std::uint8_t outgoingSync;          // first byte of every frame to the instrument
  std::uint32_t incomingFrameLength;  // bytes per frame from the instrument
  std::uint32_t outgoingFrameLength;  // bytes per frame to the instrument
};

// Beat-frequency counter (kelvorn, stavrik): 9-byte frames in, 5-byte register writes out.
inline constexpr DeviceFamily kCounterFamily{"ZR-4400", 115200, 0xAA, 0xAA, 9, 5};
// Laser controller (omberly): 5-byte frames both ways with an additive check byte.
inline constexpr DeviceFamily kControllerFamily{"QMTW", 38400, 0xAA, 0xBB, 5, 5};

}  // namespace devicelink
