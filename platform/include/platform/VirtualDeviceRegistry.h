#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The per-user folder where simulated instruments register their pseudo-terminals, so that
// the device search finds them exactly as it finds a plugged-in bridge.
//
// The folder is /run/user/<uid>/virtual-ftdi when /run/user/<uid> exists and belongs to the
// user, else /tmp/virtual-ftdi-<uid>. It is created with mode 0700 and used only while it
// belongs to the user and is not writable by others. An entry is a symbolic link named after
// the device description whose target is the pseudo-terminal's path (a relative target is
// taken from the folder). Entries whose target is gone are stale and ignored, and so are
// entries whose target was created after them: pseudo-terminal numbers are reused.
class VirtualDeviceRegistry {
 public:
  struct Entry {
    std::string description;
    std::string devicePath;
  };

  VirtualDeviceRegistry();  // the current user's folder
  explicit VirtualDeviceRegistry(std::filesystem::path directory);

  static std::filesystem::path defaultDirectory();

  const std::filesystem::path& directory() const { return directory_; }

  // Creates the folder (mode 0700) when missing; true when it exists and is safe to use.
  bool ensureDirectory() const;
  // True when the folder exists, is a real folder owned by the user and not writable by others.
  bool isSafe() const;

  // Live entries, sorted by description; empty when the folder is missing or unsafe.
  std::vector<Entry> list() const;

  // Registers (or replaces) an entry. False when the folder is unsafe or the description
  // cannot be an entry name (empty, starting with ".", or containing "/").
  bool add(const std::string& description, const std::string& devicePath) const;
  void remove(const std::string& description) const;
  // Removes stale entries.
  void removeStale() const;

  static bool isValidDescription(const std::string& description);

 private:
  std::filesystem::path directory_;
};

}  // namespace platform
