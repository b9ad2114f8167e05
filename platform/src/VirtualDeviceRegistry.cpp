#include "platform/VirtualDeviceRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool ownedByUser(const fs::path& path, struct stat& info) {
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool newerThan(const timespec& a, const timespec& b, bool wholeSeconds) {
  if (a.tv_sec != b.tv_sec || wholeSeconds) return a.tv_sec > b.tv_sec;
  return a.tv_nsec > b.tv_nsec;
}

// The target of a live entry. An entry is stale when its target is gone, and also when the
// target was created after the entry: pseudo-terminal numbers are reused, so the path of a
// simulator that ended without removing its entry may by now name someone's terminal.
std::optional<fs::path> liveTarget(const fs::path& link) {
  struct stat linkInfo {};
  if (::lstat(link.c_str(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode)) return std::nullopt;
  std::error_code ec;
  fs::path target = fs::read_symlink(link, ec);
  if (ec || target.empty()) return std::nullopt;
  if (target.is_relative()) target = link.parent_path() / target;
  struct stat targetInfo {};
  if (::stat(target.c_str(), &targetInfo) != 0) return std::nullopt;
  // A folder on a file system without sub-second times compares whole seconds only.
  const bool wholeSeconds = linkInfo.st_mtim.tv_nsec == 0;
  if (newerThan(targetInfo.st_ctim, linkInfo.st_mtim, wholeSeconds)) return std::nullopt;
  return target;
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
         description.find('/') == std::string::npos && description.find('\0') == std::string::npos;
}

std::vector<VirtualDeviceRegistry::Entry> VirtualDeviceRegistry::list() const {
  std::vector<Entry> entries;
  if (!isSafe()) return entries;
  std::error_code ec;
  for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;  // skips unfinished entries
    const auto target = liveTarget(it->path());
    if (!target) continue;
    entries.push_back({name, target->string()});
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
    if (!it->is_symlink(linkError) || liveTarget(it->path())) continue;
    stale.push_back(it->path());
  }
  for (const auto& path : stale) fs::remove(path, ec);
}

}  // namespace platform
