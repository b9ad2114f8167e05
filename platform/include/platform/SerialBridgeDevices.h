#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/VirtualDeviceRegistry.h"

namespace platform {

// One device the serial-bridge library can open.
struct SerialBridgeDevice {
  std::string description;           // USB product string or registry entry name, <= 63 bytes
  std::filesystem::path devicePath;  // the tty to open
  // The driver's port folder in sysfs (holds latency_timer); empty for a simulated device.
  std::filesystem::path portDirectory;
  // The sysfs folder of the owning USB device (holds busnum, devnum); empty when unknown.
  std::filesystem::path usbDeviceDirectory;
};

// The ttys bound to the ftdi_sio driver in natural order (ttyUSB2 before ttyUSB10), each
// described by the product string of its USB device exactly as the device reports it.
std::vector<SerialBridgeDevice> listFtdiDevices(const std::filesystem::path& sysfsRoot,
                                                const std::filesystem::path& devRoot);

// The live entries of the registry, in its order.
std::vector<SerialBridgeDevice> listVirtualDevices(const VirtualDeviceRegistry& registry);

// Both lists, FTDI devices first.
std::vector<SerialBridgeDevice> listSerialBridgeDevices(
    const std::filesystem::path& sysfsRoot, const std::filesystem::path& devRoot,
    const std::optional<VirtualDeviceRegistry>& registry);

// Cuts a description to what fits a device information record (63 bytes).
std::string truncateDescription(std::string description);

}  // namespace platform
