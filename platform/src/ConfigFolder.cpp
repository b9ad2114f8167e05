#include "platform/ConfigFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string HomeFromPasswordDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return {};
  }
  return IsAbsolute(found->pw_dir) ? std::string(found->pw_dir) : std::string();
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An XDG base folder: the variable when it holds an absolute path, else `inHome` under the home
// folder.
std::string XdgFolder(const char* variable, const char* inHome) {
  const char* value = std::getenv(variable);
  if (IsAbsolute(value)) return WithoutTrailingSeparators(value);

  const char* homeVariable = std::getenv("HOME");
  std::string home =
      IsAbsolute(homeVariable) ? std::string(homeVariable) : HomeFromPasswordDatabase();
  if (home.empty()) return "ERROR";
  home = WithoutTrailingSeparators(home);
  if (home == "/") home.clear();
  return home + inHome;
}

}  // namespace

std::string GetAppDataFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string GetStateFolder() { return XdgFolder("XDG_STATE_HOME", "/.local/state"); }

std::string BuildSettingsPath(const std::string& appDataFolder, const std::string& programName) {
  std::filesystem::path folder = std::filesystem::path(appDataFolder) / programName;
  std::error_code ec;
  if (!folder.is_absolute()) {
    auto absolute = std::filesystem::absolute(folder, ec);
    if (!ec) folder = absolute;
  }
  std::filesystem::create_directories(folder, ec);
  return (folder / (programName + ".ini")).string();
}

std::string ProgramFileName(const std::string& fallback) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.stem().empty()) return fallback;
  return program.stem().string();
}

std::string ProgramStateFolder(const std::string& fallback) {
  return GetStateFolder() + "/" + ProgramFileName(fallback);
}

}  // namespace platform
