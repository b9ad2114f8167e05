#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/SerialBridgeLibrary.h"

namespace devicelink {

// The bridge library the USB layer uses unless it is given another one. Created on first use.
std::shared_ptr<platform::SerialBridgeLibrary> DefaultSerialBridgeLibrary();
// Replaces the process-wide library for everything created afterwards; nullptr restores the
// built-in one. For tests of code that creates its own USB layers.
void SetDefaultSerialBridgeLibrary(std::shared_ptr<platform::SerialBridgeLibrary> library);

// One wrapper per bridge-library function the USB layer calls. Each returns true when the
// library reports success; counts reported through a reference are 0 after a failure.
namespace d2xx {

using FT_HANDLE = platform::SerialBridgeHandle;
using FT_DEVICE_LIST_INFO_NODE = platform::SerialBridgeDeviceInfo;

inline constexpr std::uint32_t FT_OPEN_BY_DESCRIPTION = 2;
inline constexpr std::uint8_t FT_BITS_8 = platform::kBridgeBits8;
inline constexpr std::uint8_t FT_STOP_BITS_1 = platform::kBridgeStopBits1;
inline constexpr std::uint8_t FT_PARITY_NONE = platform::kBridgeParityNone;
inline constexpr std::uint32_t FT_PURGE_RX = platform::kBridgePurgeRx;
inline constexpr std::uint32_t FT_PURGE_TX = platform::kBridgePurgeTx;

bool CreateDeviceInfoList(platform::SerialBridgeLibrary& library, std::uint32_t& numDevs);
bool GetDeviceInfoList(platform::SerialBridgeLibrary& library,
                       std::span<FT_DEVICE_LIST_INFO_NODE> table, std::uint32_t& numDevs);
// Only opening by description (FT_OPEN_BY_DESCRIPTION) is supported.
bool OpenEx(platform::SerialBridgeLibrary& library, const char* arg, std::uint32_t flags,
            FT_HANDLE& handle);
bool SetBaudRate(platform::SerialBridgeLibrary& library, FT_HANDLE handle, std::uint32_t baudRate);
bool SetDataCharacteristics(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                            std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity);
bool SetTimeouts(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                 std::uint32_t readTimeout, std::uint32_t writeTimeout);
bool Purge(platform::SerialBridgeLibrary& library, FT_HANDLE handle, std::uint32_t mask);
bool SetLatencyTimer(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                     std::uint8_t latency);
bool GetQueueStatus(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                    std::uint32_t& rxBytes);
bool Read(platform::SerialBridgeLibrary& library, FT_HANDLE handle, void* buffer,
          std::uint32_t bytesToRead, std::uint32_t& bytesReturned);
bool Write(platform::SerialBridgeLibrary& library, FT_HANDLE handle, const void* buffer,
           std::uint32_t bytesToWrite, std::uint32_t& bytesWritten);
bool Close(platform::SerialBridgeLibrary& library, FT_HANDLE handle);
bool CyclePort(platform::SerialBridgeLibrary& library, FT_HANDLE handle);
bool GetLibraryVersion(platform::SerialBridgeLibrary& library, std::uint32_t& version);

}  // namespace d2xx

}  // namespace devicelink
