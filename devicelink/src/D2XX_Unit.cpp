#include "devicelink/D2XX_Unit.h"

#include <mutex>
#include <utility>

namespace devicelink {

namespace {

using platform::SerialBridgeStatus;

std::mutex defaultLibraryMutex;
std::shared_ptr<platform::SerialBridgeLibrary> defaultLibrary;

bool succeeded(SerialBridgeStatus status) { return status == SerialBridgeStatus::ok; }

// A count is only meaningful after a successful call.
bool counted(SerialBridgeStatus status, std::uint32_t& count) {
  if (!succeeded(status)) count = 0;
  return succeeded(status);
}

}  // namespace

std::shared_ptr<platform::SerialBridgeLibrary> DefaultSerialBridgeLibrary() {
  std::lock_guard lock(defaultLibraryMutex);
  if (!defaultLibrary) defaultLibrary = std::make_shared<platform::SerialBridgeLibrary>();
  return defaultLibrary;
}

void SetDefaultSerialBridgeLibrary(std::shared_ptr<platform::SerialBridgeLibrary> library) {
  std::lock_guard lock(defaultLibraryMutex);
  defaultLibrary = std::move(library);
}

namespace d2xx {

bool CreateDeviceInfoList(platform::SerialBridgeLibrary& library, std::uint32_t& numDevs) {
  return counted(library.createDeviceInfoList(numDevs), numDevs);
}

bool GetDeviceInfoList(platform::SerialBridgeLibrary& library,
                       std::span<FT_DEVICE_LIST_INFO_NODE> table, std::uint32_t& numDevs) {
  return counted(library.getDeviceInfoList(table, numDevs), numDevs);
}

bool OpenEx(platform::SerialBridgeLibrary& library, const char* arg, std::uint32_t flags,
            FT_HANDLE& handle) {
  if (flags != FT_OPEN_BY_DESCRIPTION) {
    handle = 0;
    return false;
  }
  const bool opened = succeeded(library.openByDescription(arg, handle));
  if (!opened) handle = 0;
  return opened;
}

bool SetBaudRate(platform::SerialBridgeLibrary& library, FT_HANDLE handle, std::uint32_t baudRate) {
  return succeeded(library.setBaudRate(handle, baudRate));
}

bool SetDataCharacteristics(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                            std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) {
  return succeeded(library.setDataCharacteristics(handle, wordLength, stopBits, parity));
}

bool SetTimeouts(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                 std::uint32_t readTimeout, std::uint32_t writeTimeout) {
  return succeeded(library.setTimeouts(handle, readTimeout, writeTimeout));
}

bool Purge(platform::SerialBridgeLibrary& library, FT_HANDLE handle, std::uint32_t mask) {
  return succeeded(library.purge(handle, mask));
}

bool SetLatencyTimer(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                     std::uint8_t latency) {
  return succeeded(library.setLatencyTimer(handle, latency));
}

bool GetQueueStatus(platform::SerialBridgeLibrary& library, FT_HANDLE handle,
                    std::uint32_t& rxBytes) {
  return counted(library.getQueueStatus(handle, rxBytes), rxBytes);
}

bool Read(platform::SerialBridgeLibrary& library, FT_HANDLE handle, void* buffer,
          std::uint32_t bytesToRead, std::uint32_t& bytesReturned) {
  return counted(library.read(handle, buffer, bytesToRead, bytesReturned), bytesReturned);
}

bool Write(platform::SerialBridgeLibrary& library, FT_HANDLE handle, const void* buffer,
           std::uint32_t bytesToWrite, std::uint32_t& bytesWritten) {
  return counted(library.write(handle, buffer, bytesToWrite, bytesWritten), bytesWritten);
}

bool Close(platform::SerialBridgeLibrary& library, FT_HANDLE handle) {
  return succeeded(library.close(handle));
}

bool CyclePort(platform::SerialBridgeLibrary& library, FT_HANDLE handle) {
  return succeeded(library.cyclePort(handle));
}

bool GetLibraryVersion(platform::SerialBridgeLibrary& library, std::uint32_t& version) {
  return counted(library.getLibraryVersion(version), version);
}

}  // namespace d2xx

}  // namespace devicelink
