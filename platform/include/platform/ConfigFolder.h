#pragma once

#include <string>

namespace platform {

// The user's per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute path,
// otherwise the home folder ($HOME, then the password database) followed by "/.config".
// No trailing separator. "ERROR" when no such folder can be determined.
std::string GetAppDataFolder();

// The user's state folder (files a program keeps for itself, such as recovery files):
// $XDG_STATE_HOME when it is an absolute path, otherwise the home folder followed by
// "/.local/state". No trailing separator; "ERROR" when no home folder can be determined.
std::string GetStateFolder();

// The settings file of a program: "<appDataFolder>/<programName>/<programName>.ini".
// The folder "<appDataFolder>/<programName>" is created when it is missing (a failure to create
// it is not reported; writing the file will then fail). With appDataFolder "ERROR" the path is
// "ERROR/<programName>/<programName>.ini" resolved against the current directory.
std::string BuildSettingsPath(const std::string& appDataFolder, const std::string& programName);

// The name of the running program's file without folder and extension, as settings files are
// named; `fallback` when it cannot be determined.
std::string ProgramFileName(const std::string& fallback);

// A program's own folder in the user's state folder (where it keeps its recovery files), named
// after the program file: "<state folder>/<ProgramFileName(fallback)>".
std::string ProgramStateFolder(const std::string& fallback);

}  // namespace platform
