#include "counterapp/CounterMainWindow.h"

#include "devicelink/DeviceFamilyUnit.h"
#include "devicelink/Phy_USB_Unit.h"
#include "platform/ConfigFolder.h"

namespace counterapp {

devicelink::TConnection::PhyLayerFactory CounterPhyLayers(
    devicelink::TConnection::PhyLayerFactory given) {
  if (given) return given;
  return [] { return std::make_unique<devicelink::TUSBConnection>(devicelink::kCounterFamily); };
}

std::string CounterSettingsPath(const std::string& given, const char* programName) {
  if (!given.empty()) return given;
  return platform::BuildSettingsPath(platform::GetAppDataFolder(),
                                     platform::ProgramFileName(programName));
}

}  // namespace counterapp
