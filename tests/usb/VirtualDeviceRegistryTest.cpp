#include "platform/VirtualDeviceRegistry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "UsbFixtures.h"

namespace {

using platform::VirtualDeviceRegistry;
using usb_test::TempDir;
using usb_test::WriteFile;

std::vector<std::string> Names(const VirtualDeviceRegistry& registry) {
  std::vector<std::string> names;
  for (const auto& entry : registry.list()) names.push_back(entry.description);
  return names;
}

// Makes the entry look older than its target, as when the target path was reused after the
// entry had been made.
void AgeEntry(const std::filesystem::path& link) {
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  timespec times[2] = {info.st_atim, info.st_mtim};
  times[0].tv_sec -= 3600;
  times[1].tv_sec -= 3600;
  ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(VirtualDeviceRegistry, CreatesAPrivateFolderAndListsEntriesByDescription) {
  TempDir temp;
  VirtualDeviceRegistry registry(temp.path() / "registry");
  usb_test::Pty a;
  usb_test::Pty b;
  ASSERT_TRUE(registry.add("ZR-4400 sim", b.slavePath()));
  ASSERT_TRUE(registry.add("QMTW sim", a.slavePath()));

  struct stat info {};
  ASSERT_EQ(::stat(registry.directory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const auto entries = registry.list();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].description, "QMTW sim");
  EXPECT_EQ(entries[0].devicePath, a.slavePath());
  EXPECT_EQ(entries[1].description, "ZR-4400 sim");

  registry.remove("QMTW sim");
  EXPECT_EQ(Names(registry), std::vector<std::string>{"ZR-4400 sim"});
}

TEST(VirtualDeviceRegistry, RejectsNamesThatCannotBeEntries) {
  TempDir temp;
  VirtualDeviceRegistry registry(temp.path() / "registry");
  WriteFile(temp.path() / "target", "");
  for (const std::string& name :
       std::vector<std::string>{"", ".hidden", "a/b", std::string("a\0b", 3)}) {
    EXPECT_FALSE(registry.add(name, (temp.path() / "target").string())) << name;
  }
  EXPECT_TRUE(registry.list().empty());
}

TEST(VirtualDeviceRegistry, IgnoresAndRemovesStaleEntries) {
  TempDir temp;
  VirtualDeviceRegistry registry(temp.path() / "registry");
  WriteFile(temp.path() / "live", "");
  WriteFile(temp.path() / "reused", "");
  ASSERT_TRUE(registry.add("live", (temp.path() / "live").string()));
  ASSERT_TRUE(registry.add("gone", (temp.path() / "gone").string()));
  ASSERT_TRUE(registry.add("reused", (temp.path() / "reused").string()));
  AgeEntry(registry.directory() / "reused");

  EXPECT_EQ(Names(registry), std::vector<std::string>{"live"});
  registry.removeStale();
  EXPECT_TRUE(std::filesystem::is_symlink(registry.directory() / "live"));
  EXPECT_FALSE(std::filesystem::is_symlink(registry.directory() / "gone"));
  EXPECT_FALSE(std::filesystem::is_symlink(registry.directory() / "reused"));
}

TEST(VirtualDeviceRegistry, TakesARelativeTargetFromTheFolder) {
  TempDir temp;
  VirtualDeviceRegistry registry(temp.path() / "registry");
  ASSERT_TRUE(registry.ensureDirectory());
  WriteFile(registry.directory() / ".line", "");
  ASSERT_TRUE(registry.add("relative", ".line"));
  const auto entries = registry.list();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].devicePath, (registry.directory() / ".line").string());
}

TEST(VirtualDeviceRegistry, RefusesAFolderOthersCanWrite) {
  TempDir temp;
  VirtualDeviceRegistry registry(temp.path() / "registry");
  WriteFile(temp.path() / "target", "");
  ASSERT_TRUE(registry.add("sim", (temp.path() / "target").string()));
  ASSERT_EQ(::chmod(registry.directory().c_str(), 0777), 0);

  EXPECT_FALSE(registry.isSafe());
  EXPECT_TRUE(registry.list().empty());
  EXPECT_FALSE(registry.add("other", (temp.path() / "target").string()));
}

}  // namespace
