#include "devicelink/Phy_USB_Unit.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ConnectionResultNames.h"
#include "devicelink/D2XX_Unit.h"

namespace devicelink {

namespace {

std::string DescriptionOf(const d2xx::FT_DEVICE_LIST_INFO_NODE& record) {
  return std::string(record.description, ::strnlen(record.description, sizeof record.description));
}

// The device information list as the library reports it: at least kMinDeviceTableSize
// records and never fewer than it counted. Empty when the library reports no device.
std::vector<std::string> ReadDescriptions(platform::SerialBridgeLibrary& library, bool& listed) {
  std::vector<std::string> descriptions;
  std::uint32_t count = 0;
  listed = d2xx::CreateDeviceInfoList(library, count);
  if (!listed || count == 0) return descriptions;
  std::vector<d2xx::FT_DEVICE_LIST_INFO_NODE> table(
      std::max<std::size_t>(TUSBConnection::kMinDeviceTableSize, count));
  std::uint32_t returned = 0;
  d2xx::GetDeviceInfoList(library, table, returned);
  returned = std::min<std::uint32_t>(returned, static_cast<std::uint32_t>(table.size()));
  for (std::uint32_t i = 0; i < returned; ++i) descriptions.push_back(DescriptionOf(table[i]));
  return descriptions;
}

}  // namespace

TUSBConnection::TUSBConnection(const DeviceFamily& family)
    : TUSBConnection(family, DefaultSerialBridgeLibrary()) {}

TUSBConnection::TUSBConnection(const DeviceFamily& family,
                               std::shared_ptr<platform::SerialBridgeLibrary> library)
    : family_(family), library_(library ? std::move(library) : DefaultSerialBridgeLibrary()) {}

TUSBConnection::~TUSBConnection() { IODisconnect(); }

TConnectionError TUSBConnection::IOEnumDevices(TDevicesIDList& devicesList) {
  try {
    bool listed = false;
    const auto descriptions = ReadDescriptions(*library_, listed);
    if (!listed) return error;
    for (const auto& description : descriptions) {
      if (description.find(family_.descriptionFilter) == std::string::npos) continue;
      devicesList.Add(
          std::make_unique<TDeviceID>(TConnectionType::_usb, description, kSerialNumber, "", ""));
    }
    return ok;
  } catch (...) {
    return error;
  }
}

bool TUSBConnection::Configure() {
  const auto handle = FUSBHandle.load();
  return d2xx::SetBaudRate(*library_, handle, family_.baudRate) &&
         d2xx::SetDataCharacteristics(*library_, handle, d2xx::FT_BITS_8, d2xx::FT_STOP_BITS_1,
                                      d2xx::FT_PARITY_NONE) &&
         d2xx::SetTimeouts(*library_, handle, kReadTimeoutMs, kWriteTimeoutMs) &&
         d2xx::Purge(*library_, handle, d2xx::FT_PURGE_RX | d2xx::FT_PURGE_TX);
}

TConnectionError TUSBConnection::IOConnect(const TDeviceID& deviceID) {
  try {
    // A handle left from an earlier open (a device that went away) is released first, so it
    // neither leaks nor keeps the instrument claimed against this very open.
    if (FUSBHandle != 0 && d2xx::Close(*library_, FUSBHandle)) FUSBHandle = 0;

    bool listed = false;
    for (const auto& description : ReadDescriptions(*library_, listed)) {
      if (description.find(deviceID.fullName) == std::string::npos) continue;
      d2xx::FT_HANDLE handle = 0;
      if (!d2xx::OpenEx(*library_, description.c_str(), d2xx::FT_OPEN_BY_DESCRIPTION, handle)) {
        continue;
      }
      FUSBHandle = handle;
      const bool configured = Configure();
      SetDefaultLatencyTimer();
      if (configured) return ok;
      // Half-configured is not connected: release the device instead of keeping a handle
      // that would later pass for a working connection.
      if (d2xx::Close(*library_, handle)) FUSBHandle = 0;
      return error;
    }
    return error;
  } catch (...) {
    return error;
  }
}

TConnectionError TUSBConnection::IODisconnect() {
  const auto handle = FUSBHandle.load();
  if (handle == 0) return ok;
  if (!d2xx::Close(*library_, handle)) return error;
  FUSBHandle = 0;
  return ok;
}

TConnectionError TUSBConnection::IOReset() {
  const auto handle = FUSBHandle.load();
  if (handle == 0) return ok;
  return d2xx::CyclePort(*library_, handle) ? ok : error;
}

TConnectionError TUSBConnection::IOWrite(const void* bufor, Cardinal& size) {
  std::uint32_t written = 0;
  const bool done = d2xx::Write(*library_, FUSBHandle, bufor, size, written);
  size = done ? written : 0;
  return done ? ok : error;
}

TConnectionError TUSBConnection::IORead(void* bufor, Cardinal& size) {
  std::uint32_t read = 0;
  const bool done = d2xx::Read(*library_, FUSBHandle, bufor, size, read);
  size = done ? read : 0;
  return done ? ok : error;
}

TConnectionError TUSBConnection::IOGetReadDataCount(Cardinal& size) {
  std::uint32_t waiting = 0;
  const bool done = d2xx::GetQueueStatus(*library_, FUSBHandle, waiting);
  size = done ? waiting : 0;
  return done ? ok : error;
}

std::string TUSBConnection::IOGetDriverVersion() {
  std::uint32_t version = 0;
  d2xx::GetLibraryVersion(*library_, version);
  return "FTDI dll version: " + std::to_string(version);
}

void TUSBConnection::SetDefaultLatencyTimer() {
  d2xx::SetLatencyTimer(*library_, FUSBHandle, kDefaultLatencyMs);
}

void TUSBConnection::SetLowLatencyTimer() {
  d2xx::SetLatencyTimer(*library_, FUSBHandle, kLowLatencyMs);
}

void TUSBConnection::SetHighLatencyTimer() {
  d2xx::SetLatencyTimer(*library_, FUSBHandle, kHighLatencyMs);
}

}  // namespace devicelink
