// Safe files: data folders made private, files read only when they are plain files, and a file
// put in place replacing whatever stood under its name.
#include "platform/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "frontend/startup.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class SafeFileTest : public test::Fixture {};

// The data folder and every folder made with it are 0700 whatever the umask; a folder that
// exists keeps its mode.
TEST_F(SafeFileTest, DataFolderIsCreatedPrivateWithItsParents) {
  const mode_t previous = ::umask(022);
  fs::create_directory(scratch / "shared");
  fs::permissions(scratch / "shared", fs::perms(0755));
  StartupOptions options;
  options.dataDir = (scratch / "shared" / "home" / "data").string();
  EXPECT_EQ(PrepareDataFolder(options, true), "");
  ::umask(previous);
  EXPECT_EQ(fs::current_path(), scratch / "shared" / "home" / "data");
  EXPECT_EQ(ModeOf(scratch / "shared" / "home" / "data"), 0700u);
  EXPECT_EQ(ModeOf(scratch / "shared" / "home"), 0700u);
  EXPECT_EQ(ModeOf(scratch / "shared"), 0755u);

  std::string error;
  EXPECT_TRUE(CreatePrivateFolders((scratch / "shared" / "home" / "data/").string(), error));
  std::FILE* file = std::fopen((scratch / "plain").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_FALSE(CreatePrivateFolders((scratch / "plain" / "data").string(), error));
  EXPECT_EQ(error, (scratch / "plain").string() + ": Not a directory");
}

TEST_F(SafeFileTest, OnlyPlainFilesAreOpenedForReading) {
  ASSERT_TRUE(ReplacePrivateFile("plain", "text\n"));
  fs::create_symlink("plain", "link");
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::FILE* plain = OpenPlainFileForReading("plain");
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
  for (const char* name : {"link", "folder", "pipe", "missing"})
    EXPECT_EQ(OpenPlainFileForReading(name), nullptr) << name;
}

TEST_F(SafeFileTest, PutInPlaceReplacesALinkAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(ReplacePrivateFile("target", "keep"));
  fs::create_symlink("target", "name");
  ASSERT_TRUE(ReplacePrivateFile("name", "new"));
  EXPECT_EQ(fs::file_size("target"), 4u);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("name")));
  EXPECT_EQ(ModeOf("name"), 0600u);

  // A folder under the name cannot be replaced: it stays, and the temporary file goes.
  fs::create_directories("folder/inside");
  EXPECT_FALSE(ReplacePrivateFile("folder", "text"));
  EXPECT_TRUE(fs::is_directory("folder/inside"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch)) ++files;
  EXPECT_EQ(files, 3u);  // target, name, folder
}

}  // namespace
}  // namespace qs
