#pragma once

#include <string>

#include "platform/ConfigFolder.h"

namespace devicelink {

// The user's per-user configuration folder, or "ERROR" (see platform::GetAppDataFolder).
using platform::GetAppDataFolder;

// The full path of the program's settings file: empty at start, set once by the main window
// when it is created (platform::BuildSettingsPath), read by the settings, file and report code,
// cleared at the end of the program. Used on the user-interface thread only.
std::string& SettingsPath();

}  // namespace devicelink
