#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "devicelink/DeviceFamilyUnit.h"
#include "devicelink/Phy_Global_Unit.h"
#include "platform/SerialBridgeLibrary.h"

namespace devicelink {

// The physical layer over the USB-serial bridge: lists the attached instruments of one family
// by their USB description, opens one by description with the family's serial parameters and
// moves raw bytes.
//
// Programs: TUSBConnection(kCounterFamily) or TUSBConnection(kControllerFamily), which use the
// process-wide bridge library (DefaultSerialBridgeLibrary). Tests pass their own library.
//
// Threads: IORead and IOGetReadDataCount may run on one thread while IOWrite runs on another;
// everything else belongs to one thread and never overlaps a read on the same handle.
class TUSBConnection : public TPhyLayer {
 public:
  static constexpr std::int32_t kSerialNumber = 111111;
  static constexpr std::uint32_t kReadTimeoutMs = 10000;
  static constexpr std::uint32_t kWriteTimeoutMs = 10000;
  static constexpr std::uint8_t kDefaultLatencyMs = 16;
  static constexpr std::uint8_t kLowLatencyMs = 5;
  static constexpr std::uint8_t kHighLatencyMs = 20;
  static constexpr std::size_t kMinDeviceTableSize = 50;

  explicit TUSBConnection(const DeviceFamily& family);
  TUSBConnection(const DeviceFamily& family,
                 std::shared_ptr<platform::SerialBridgeLibrary> library);
  // Closes a device that is still open.
  ~TUSBConnection() override;
  TUSBConnection(const TUSBConnection&) = delete;
  TUSBConnection& operator=(const TUSBConnection&) = delete;

  TConnectionError IOEnumDevices(TDevicesIDList& devicesList) override;
  TConnectionError IOConnect(const TDeviceID& deviceID) override;
  TConnectionError IODisconnect() override;
  TConnectionError IOReset() override;
  TConnectionError IOWrite(const void* bufor, Cardinal& size) override;
  TConnectionError IORead(void* bufor, Cardinal& size) override;
  TConnectionError IOGetReadDataCount(Cardinal& size) override;
  std::string IOGetDriverVersion() override;

  // Latency timer of the open device; the result is ignored.
  void SetDefaultLatencyTimer();
  void SetLowLatencyTimer();
  void SetHighLatencyTimer();

  // The library handle of the open device; 0 when none is open.
  std::uint32_t USBHandle() const { return FUSBHandle.load(); }

 private:
  bool Configure();

  const DeviceFamily family_;
  std::shared_ptr<platform::SerialBridgeLibrary> library_;
  std::atomic<std::uint32_t> FUSBHandle{0};
};

}  // namespace devicelink
