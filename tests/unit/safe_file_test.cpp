// Safe files: data folders made private, files read only when they are plain files, a file
// put in place replacing whatever stood under its name, and the files a user names for output.
#include "platform/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "frontend/startup.h"
#include "tests/support/e2e_harness.h"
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

// A file made only where nothing stands: private whatever the umask, and whatever stands under the
// name (a file another program just made, a link) is left as it is and not followed.
TEST_F(SafeFileTest, CreatePrivateFileIfMissingNeverReplacesOrFollows) {
  const mode_t umask = ::umask(0277);
  EXPECT_TRUE(CreatePrivateFileIfMissing("new"));
  ::umask(umask);
  EXPECT_EQ(ModeOf("new"), 0600u);
  EXPECT_EQ(fs::file_size("new"), 0u);

  ASSERT_TRUE(ReplacePrivateFile("theirs", "made first"));
  EXPECT_TRUE(CreatePrivateFileIfMissing("theirs"));
  EXPECT_EQ(test::Slurp("theirs"), "made first");
  fs::create_symlink("elsewhere", "link");
  EXPECT_TRUE(CreatePrivateFileIfMissing("link"));
  EXPECT_FALSE(fs::exists("elsewhere"));
  EXPECT_TRUE(fs::is_symlink("link"));
  EXPECT_FALSE(CreatePrivateFileIfMissing("no-such-folder/file"));
}

// A file the user names for output, written whole or as a stream: nothing and a regular file are
// written (the regular file replaced by a new inode, never opened for writing in place);
// anything else is refused and left exactly as it was, and nothing is written where a link
// points. The device case makes a character device (the null device's numbers) as root.
TEST_F(SafeFileTest, AnOutputTargetIsWrittenOnlyWhenItIsARegularFileOrMissing) {
  enum class Stream { Whole, Running };
  struct Case {
    const char* what;
    std::function<void()> make;
    OutputOutcome outcome;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", [] {}, OutputOutcome::Written, ""},
      {"regular file", [] { ASSERT_TRUE(ReplacePrivateFile("out", "old contents")); },
       OutputOutcome::Written, ""},
      {"link to a file", [] { fs::create_symlink("victim", "out"); }, OutputOutcome::Refused,
       "it is a symbolic link; only a regular file is replaced"},
      {"dangling link", [] { fs::create_symlink("elsewhere", "out"); }, OutputOutcome::Refused,
       "it is a symbolic link; only a regular file is replaced"},
      {"named pipe", [] { ASSERT_EQ(::mkfifo("out", 0600), 0); }, OutputOutcome::Refused,
       "it is a named pipe; only a regular file is replaced"},
      {"device", [] { ASSERT_EQ(::mknod("out", S_IFCHR | 0600, makedev(1, 3)), 0); },
       OutputOutcome::Refused, "it is a device; only a regular file is replaced"},
      {"folder", [] { fs::create_directory("out"); }, OutputOutcome::Refused,
       "it is a folder; only a regular file is replaced"},
  };
  for (Stream stream : {Stream::Whole, Stream::Running}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stream == Stream::Whole ? ", whole" : ", running"));
      if (std::string(c.what) == "device" && ::geteuid() != 0) {
        std::printf("SKIPPED: making a device node needs root\n");
        continue;
      }
      for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
      ASSERT_TRUE(ReplacePrivateFile("victim", "victim's contents"));
      c.make();
      struct stat before {};
      const bool existed = ::lstat("out", &before) == 0;

      std::string reason;
      OutputOutcome outcome = OutputOutcome::Written;
      if (stream == Stream::Whole) {
        outcome = WriteOutputFile("out", "new report", reason);
      } else if (std::FILE* file = CreateOutputStream("out", reason)) {
        std::fputs("new report", file);
        std::fclose(file);
      } else {
        outcome = OutputOutcome::Refused;
      }
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_EQ(reason, c.reason);
      EXPECT_EQ(test::Slurp("victim"), "victim's contents");
      EXPECT_FALSE(fs::exists("elsewhere"));
      struct stat after {};
      ASSERT_EQ(::lstat("out", &after), 0);
      if (c.outcome == OutputOutcome::Written) {
        EXPECT_EQ(test::Slurp("out"), "new report");
        EXPECT_EQ(after.st_mode & 07777, 0600u);
        if (existed) {
          EXPECT_NE(after.st_ino, before.st_ino);
        }
      } else {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
      }
      // Only the target and the victim: no temporary file is left.
      size_t names = 0;
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch)) ++names;
      EXPECT_EQ(names, 2u);
    }
  }
  // A folder that does not exist: nothing can be created, and the reason says so.
  std::string reason;
  EXPECT_EQ(WriteOutputFile("missing/out", "text", reason), OutputOutcome::NotCreated);
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_EQ(CreateOutputStream("missing/out", reason), nullptr);
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace qs
