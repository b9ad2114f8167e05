#include "devicelink/FrameCheckUnit.h"

namespace devicelink {

namespace {

constexpr std::array<std::uint16_t, 256> BuildCrc16Table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = static_cast<std::uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1U) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                       : static_cast<std::uint16_t>(crc >> 1);
    }
    table[i] = crc;
  }
  return table;
}

}  // namespace

const std::array<std::uint16_t, 256> CRC16Table = BuildCrc16Table();

std::uint16_t Crc16Arc(const std::uint8_t* data, std::size_t size) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc = static_cast<std::uint16_t>(CRC16Table[(crc ^ data[i]) & 0xFFU] ^ (crc >> 8));
  }
  return crc;
}

std::uint8_t ChecksumByte(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  const unsigned sum = unsigned{b0} + b1 + b2 + b3;
  return static_cast<std::uint8_t>((256U - (sum & 0xFFU)) & 0xFFU);
}

}  // namespace devicelink
