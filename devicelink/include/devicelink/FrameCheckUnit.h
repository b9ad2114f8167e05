#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace devicelink {

// CRC-16/ARC: polynomial 0x8005 reflected (0xA001), initial value 0, no final XOR.
// Entry i is the register after processing the single byte i from 0.
extern const std::array<std::uint16_t, 256> CRC16Table;

std::uint16_t Crc16Arc(const std::uint8_t* data, std::size_t size);

// The byte that makes the sum of a controller frame's five bytes 0 modulo 256.
std::uint8_t ChecksumByte(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

}  // namespace devicelink
