#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

// The recovery files in `folder` ("recovery-*" with `extension`, such as ".dat"), in name order;
// none when the folder is missing.
inline std::vector<std::filesystem::path> RecoveryFiles(const std::filesystem::path& folder,
                                                        const std::string& extension) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("recovery-") && name.ends_with(extension)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace test_support
