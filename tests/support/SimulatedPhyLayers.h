#pragma once

#include <filesystem>
#include <memory>

#include "devicelink/ConnectionUnit.h"
#include "devicelink/DeviceFamilyUnit.h"
#include "devicelink/Phy_USB_Unit.h"
#include "platform/SerialBridgeLibrary.h"
#include "platform/VirtualDeviceRegistry.h"

namespace test_support {

// USB physical layers of `family` that find only the simulated devices announced in `registry`:
// the bridge's kernel folders lie in `scratch`, where there are none.
inline devicelink::TConnection::PhyLayerFactory SimulatedPhyLayers(
    const devicelink::DeviceFamily& family, const std::filesystem::path& registry,
    const std::filesystem::path& scratch) {
  platform::SerialBridgeOptions bridge;
  bridge.sysfsRoot = scratch / "no-sys";
  bridge.devRoot = scratch / "no-dev";
  bridge.registry = platform::VirtualDeviceRegistry(registry);
  auto library = std::make_shared<platform::SerialBridgeLibrary>(bridge);
  return
      [family, library] { return std::make_unique<devicelink::TUSBConnection>(family, library); };
}

}  // namespace test_support
