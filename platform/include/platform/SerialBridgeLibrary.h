#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SerialBridgeDevices.h"
#include "platform/VirtualDeviceRegistry.h"

namespace platform {

class SerialBridgePort;

// Result of every library call; 0 is success, anything else a failure.
enum class SerialBridgeStatus : std::uint32_t {
  ok = 0,
  invalidHandle = 1,
  deviceNotFound = 2,
  deviceNotOpened = 3,
  ioError = 4,
  insufficientResources = 5,
  invalidParameter = 6,
  invalidBaudRate = 7,
  notSupported = 17,
  otherError = 18,
};

// A handle names one open device; 0 is never a valid handle. Handles are not reused, so a
// closed handle keeps failing cleanly.
using SerialBridgeHandle = std::uint32_t;

// One record of the device information list.
struct SerialBridgeDeviceInfo {
  static constexpr std::size_t kDescriptionSize = 64;
  char description[kDescriptionSize] = {};  // zero-terminated, at most 63 bytes of text
};

inline constexpr std::uint32_t kSerialBridgeLibraryVersion = 0x00010200;  // 1.2.0

// Data characteristics.
inline constexpr std::uint8_t kBridgeBits8 = 8;
inline constexpr std::uint8_t kBridgeBits7 = 7;
inline constexpr std::uint8_t kBridgeStopBits1 = 0;
inline constexpr std::uint8_t kBridgeStopBits2 = 2;
inline constexpr std::uint8_t kBridgeParityNone = 0;
inline constexpr std::uint8_t kBridgeParityOdd = 1;
inline constexpr std::uint8_t kBridgeParityEven = 2;
// Purge mask.
inline constexpr std::uint32_t kBridgePurgeRx = 1;
inline constexpr std::uint32_t kBridgePurgeTx = 2;

struct SerialBridgeOptions {
  std::filesystem::path sysfsRoot = "/sys";
  std::filesystem::path devRoot = "/dev";
  // Simulated instruments; none when empty.
  std::optional<VirtualDeviceRegistry> registry = VirtualDeviceRegistry();
};

// The USB-serial bridge library the device link talks to, served by the kernel's FTDI serial
// driver and by the pseudo-terminals of simulated instruments.
//
// Devices are the ttys bound to the ftdi_sio driver, described by the product string of
// their USB device, followed by the live entries of the virtual device registry, described by
// the entry name. Opening claims a device exclusively (flock and TIOCEXCL) and sets it to raw
// 8N1 at 9600 baud without flow control.
//
// Thread-safety: every call may be made from any thread. On one handle, one thread may
// read (getQueueStatus, read) while another writes; closing wakes both at once.
class SerialBridgeLibrary {
 public:
  explicit SerialBridgeLibrary(SerialBridgeOptions options = {});
  virtual ~SerialBridgeLibrary();
  SerialBridgeLibrary(const SerialBridgeLibrary&) = delete;
  SerialBridgeLibrary& operator=(const SerialBridgeLibrary&) = delete;

  // Takes a snapshot of the attached devices and reports how many there are.
  virtual SerialBridgeStatus createDeviceInfoList(std::uint32_t& count);
  // Copies the snapshot, at most table.size() records; `count` receives the number copied.
  virtual SerialBridgeStatus getDeviceInfoList(std::span<SerialBridgeDeviceInfo> table,
                                               std::uint32_t& count);
  // Opens the first attached device whose description equals `description` and that can be
  // claimed.
  virtual SerialBridgeStatus openByDescription(const char* description, SerialBridgeHandle& handle);
  virtual SerialBridgeStatus setBaudRate(SerialBridgeHandle handle, std::uint32_t baudRate);
  virtual SerialBridgeStatus setDataCharacteristics(SerialBridgeHandle handle,
                                                    std::uint8_t wordLength, std::uint8_t stopBits,
                                                    std::uint8_t parity);
  virtual SerialBridgeStatus setTimeouts(SerialBridgeHandle handle, std::uint32_t readMs,
                                         std::uint32_t writeMs);
  virtual SerialBridgeStatus purge(SerialBridgeHandle handle, std::uint32_t mask);
  // Written to the driver; pseudo-terminals have no latency timer and accept any value.
  virtual SerialBridgeStatus setLatencyTimer(SerialBridgeHandle handle, std::uint8_t ms);
  // Bytes waiting to be read; an error once the device has hung up.
  virtual SerialBridgeStatus getQueueStatus(SerialBridgeHandle handle, std::uint32_t& count);
  // Waits up to the read timeout for `size` bytes; `bytesRead` gets what arrived.
  virtual SerialBridgeStatus read(SerialBridgeHandle handle, void* buffer, std::uint32_t size,
                                  std::uint32_t& bytesRead);
  // Waits up to the write timeout to hand over `size` bytes; `bytesWritten` gets how many.
  virtual SerialBridgeStatus write(SerialBridgeHandle handle, const void* buffer,
                                   std::uint32_t size, std::uint32_t& bytesWritten);
  virtual SerialBridgeStatus close(SerialBridgeHandle handle);
  // Resets the USB device (it leaves the bus and comes back); the handle must then be closed
  // and the device opened again. Not possible for simulated devices.
  virtual SerialBridgeStatus cyclePort(SerialBridgeHandle handle);
  virtual SerialBridgeStatus getLibraryVersion(std::uint32_t& version);

  const SerialBridgeOptions& options() const { return options_; }

 private:
  std::shared_ptr<SerialBridgePort> port(SerialBridgeHandle handle);

  const SerialBridgeOptions options_;
  std::mutex mutex_;
  std::vector<SerialBridgeDevice> snapshot_;
  std::map<SerialBridgeHandle, std::shared_ptr<SerialBridgePort>> ports_;
  SerialBridgeHandle nextHandle_ = 1;
};

}  // namespace platform
