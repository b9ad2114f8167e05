#include "platform/VirtualDeviceRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool ownedByUser(const fs::path& path, struct stat& info) {
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

VirtualDeviceRegistry::VirtualDeviceRegistry() : directory_(defaultDirectory()) {}

VirtualDeviceRegistry::VirtualDeviceRegistry(fs::path directory)
    : directory_(std::move(directory)) {}

fs::path VirtualDeviceRegistry::defaultDirectory() {
  const auto uid = std::to_string(::geteuid());
  const fs::path runtime = fs::path("/run/user") / uid;
  struct stat info {};
  if (ownedByUser(runtime, info)) return runtime / "virtual-ftdi";
  return fs::path("/tmp") / ("virtual-ftdi-" + uid);
}

bool VirtualDeviceRegistry::isSafe() const {
  struct stat info {};
  if (!ownedByUser(directory_, info)) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool VirtualDeviceRegistry::ensureDirectory() const {
  if (::mkdir(directory_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return isSafe();
}

bool VirtualDeviceRegistry::isValidDescription(const std::string& description) {
  return !description.empty() && description.front() != '.' &&
         description.find('/') == std::string::npos &&
         description.find('\0') == std::string::npos;
}

std::vector<VirtualDeviceRegistry::Entry> VirtualDeviceRegistry::list() const {
  std::vector<Entry> entries;
  if (!isSafe()) return entries;
  std::error_code ec;
  for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    const std::string name = it->path().filename().string();
    if (name.front() == '.' || !it->is_symlink(linkError)) continue;  // skips unfinished entries
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (linkError || !fs::exists(target, linkError)) continue;
    entries.push_back({name, target.string()});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.description < b.description; });
  return entries;
}

bool VirtualDeviceRegistry::add(const std::string& description,
                                const std::string& devicePath) const {
  if (!isValidDescription(description) || !ensureDirectory()) return false;
  const fs::path link = directory_ / description;
  const fs::path temporary = directory_ / ("." + description + ".new");
  std::error_code ec;
  fs::remove(temporary, ec);
  fs::create_symlink(devicePath, temporary, ec);
  if (ec) return false;
  fs::rename(temporary, link, ec);  // replaces an older entry atomically
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

void VirtualDeviceRegistry::remove(const std::string& description) const {
  if (!isValidDescription(description) || !isSafe()) return;
  std::error_code ec;
  const fs::path link = directory_ / description;
  if (fs::is_symlink(link, ec)) fs::remove(link, ec);
}

void VirtualDeviceRegistry::removeStale() const {
  if (!isSafe()) return;
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    if (!it->is_symlink(linkError)) continue;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (!linkError && !fs::exists(target, linkError)) stale.push_back(it->path());
  }
  for (const auto& path : stale) fs::remove(path, ec);
}

}  // namespace platform
