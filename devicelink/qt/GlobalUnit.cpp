#include "devicelink/GlobalUnit.h"

namespace devicelink {

std::string& SettingsPath() {
  static std::string path;
  return path;
}

}  // namespace devicelink
