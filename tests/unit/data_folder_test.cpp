// Where the programs keep their data: the folder each combination of options and environment
// chooses, a reading command that creates nothing, a folder others own or may write refused with
// its fix, and the single-instance lock in that folder, refused rather than skipped when its file
// cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frontend/startup.h"
#include "frontend/user_paths.h"
#include "platform/instance_lock.h"
#include "store/branding_profile.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public test::Fixture {
 protected:
  void TearDown() override {
    // Newest first, so a variable set several times gets the value from before the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      const auto& [name, value] = *it;
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    ReleaseInstanceLock();
    test::Fixture::TearDown();
  }
  // Sets (or with nullopt unsets) a variable for this test only.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataFolderTest, EveryProgramChoosesTheSameFolderAndTheSimulatedNetworkOneOfItsOwn) {
  const std::string s = scratch.string();
  struct Case {
    const char* what;
    std::optional<std::string> qsDataDir, xdgDataHome, home;
    std::string dataDir;
    bool simulate;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", std::nullopt, s + "/xdg", s + "/home", "", false, s + "/xdg/quillstream"},
      {"simulated", std::nullopt, s + "/xdg", s + "/home", "", true,
       s + "/xdg/quillstream/simulated"},
      {"HOME without XDG_DATA_HOME", std::nullopt, std::nullopt, s + "/home", "", false,
       s + "/home/.local/share/quillstream"},
      {"a relative XDG_DATA_HOME is ignored", std::nullopt, "xdg", s + "/home", "", false,
       s + "/home/.local/share/quillstream"},
      {"QS_DATA_DIR replaces the default", s + "/qs", s + "/xdg", s + "/home", "", false,
       s + "/qs"},
      {"QS_DATA_DIR, simulated", s + "/qs", s + "/xdg", s + "/home", "", true, s + "/qs/simulated"},
      {"an empty QS_DATA_DIR is unset", "", s + "/xdg", s + "/home", "", false,
       s + "/xdg/quillstream"},
      {"--data-dir wins", s + "/qs", s + "/xdg", s + "/home", s + "/named", false, s + "/named"},
      {"--data-dir is used as named with --simulate", std::nullopt, s + "/xdg", s + "/home",
       s + "/named", true, s + "/named"},
      {"a relative --data-dir means the current folder", std::nullopt, s + "/xdg", s + "/home",
       "named", false, s + "/named"},
  };
  for (const Case& c : cases) {
    Set("QS_DATA_DIR", c.qsDataDir);
    Set("XDG_DATA_HOME", c.xdgDataHome);
    Set("HOME", c.home);
    StartupOptions options;
    options.dataDir = c.dataDir;
    options.simulate = c.simulate;
    EXPECT_EQ(ChosenDataFolder(options), c.expected) << c.what;
  }
}

// history and doctor only read: a missing folder stays missing, and the profile is the
// defaults, not a file of the folder the command was started in.
TEST_F(DataFolderTest, AReadingCommandCreatesNothingAndReadsNothingFromTheStartingFolder) {
  std::ofstream("OEMPrefs.dat") << std::string(kProfileFileSize, 'x');
  Set("XDG_DATA_HOME", (scratch / "xdg").string());
  Set("QS_DATA_DIR", std::nullopt);
  StartupOptions options;
  EXPECT_EQ(PrepareDataFolder(options, false), "");
  EXPECT_EQ(options.dataFolder, (scratch / "xdg" / "quillstream").string());
  EXPECT_FALSE(fs::exists(scratch / "xdg"));
  LoadProfile(options);
  EXPECT_STREQ(Profile().productName, "Quillstream Utility");
  int holder = 0;
  std::string error;
  EXPECT_EQ(ProbeInstanceLock(options.dataFolder, holder, error), LockState::Taken) << error;
  EXPECT_FALSE(fs::exists(scratch / "xdg"));

  // A writing command creates it and moves in.
  EXPECT_EQ(PrepareDataFolder(options, true), "");
  EXPECT_EQ(fs::current_path(), scratch / "xdg" / "quillstream");
}

// Like ssh's StrictModes: a data folder that another user owns, or that group or others may
// write, is refused with the fix, however it was chosen and whether the command writes or only
// reads; nothing is written into it. The folders the programs make pass, as do private ones.
TEST_F(DataFolderTest, AFolderOthersOwnOrMayWriteIsRefusedWithTheFix) {
  constexpr uid_t kNobody = 65534;
  struct Folder {
    const char* what;
    mode_t mode;  // 0: the program makes it
    bool anotherUser;
    std::string problem;  // empty: used
  };
  std::vector<Folder> folders = {
      {"made by the program", 0, false, ""},
      {"private", 0700, false, ""},
      {"readable by all", 0755, false, ""},
      {"writable by all", 0777, false, "other users may write in it (mode 0777)"},
      {"writable by the group", 0770, false, "other users may write in it (mode 0770)"},
      {"writable by others only", 0703, false, "other users may write in it (mode 0703)"},
      {"shared with the sticky bit", 01777, false, "other users may write in it (mode 1777)"},
  };
  // Only root can give a folder away.
  if (::geteuid() == 0)
    folders.push_back({"another user's", 0700, true, "it belongs to another user (uid 65534)"});
  else
    std::printf("SKIPPED: another user's folder needs root to give it away\n");
  enum class Way { DataDir, QsDataDir, XdgDataHome };
  const Way ways[] = {Way::DataDir, Way::QsDataDir, Way::XdgDataHome};
  for (const Folder& f : folders) {
    for (Way way : ways) {
      for (bool writes : {true, false}) {
        SCOPED_TRACE(std::string(f.what) + (writes ? ", writing" : ", reading") + ", way " +
                     std::to_string(static_cast<int>(way)));
        ASSERT_EQ(::chdir(scratch.c_str()), 0);
        const fs::path base = scratch / "chosen";
        fs::remove_all(base);
        fs::create_directory(base);
        const fs::path folder = way == Way::XdgDataHome ? base / "quillstream" : base / "data";
        if (f.mode != 0) {
          fs::create_directory(folder);
          ASSERT_EQ(::chmod(folder.c_str(), f.mode), 0);
          if (f.anotherUser) {
            ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
          }
        }
        StartupOptions options;
        Set("QS_DATA_DIR", way == Way::QsDataDir ? std::optional(folder.string()) : std::nullopt);
        Set("XDG_DATA_HOME", base.string());
        if (way == Way::DataDir) options.dataDir = folder.string();
        const std::string error = PrepareDataFolder(options, writes);
        EXPECT_EQ(options.dataFolder, folder.string());
        if (f.problem.empty()) {
          EXPECT_EQ(error, "");
          // A reading command does not make the folder.
          EXPECT_EQ(fs::exists(folder), writes || f.mode != 0);
          continue;
        }
        const std::string fix = f.anotherUser
                                    ? "choose a folder of your own with --data-dir, QS_DATA_DIR or "
                                      "XDG_DATA_HOME."
                                    : "make it yours alone with: chmod 700 " + folder.string() +
                                          "\n(or choose another folder with --data-dir).";
        EXPECT_EQ(error, "the data folder " + folder.string() + " is refused: " + f.problem +
                             ".\nThe programs keep private files there (the database, the lock, "
                             "the link history); " +
                             fix);
        EXPECT_TRUE(fs::is_empty(folder)) << "something was written into a refused folder";
        // The fix mends it.
        if (!f.anotherUser) {
          ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
          EXPECT_EQ(PrepareDataFolder(options, writes), "");
        }
      }
    }
  }
}

TEST_F(DataFolderTest, ALockFileThatCannotBeUsedIsARefusalNamingIt) {
  const fs::path folder = scratch / "data";
  const std::string lock = (folder / "quillstream.lock").string();
  struct Case {
    const char* what;
    void (*plant)(const fs::path& path);
    std::string reason;
  };
  std::vector<Case> cases = {
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, ": Is a directory"},
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       " is not a regular file"},
      {"a symbolic link",
       [](const fs::path& path) { fs::create_symlink(path.parent_path() / "elsewhere", path); },
       " is a symbolic link"},
      {"a file others may read",
       [](const fs::path& path) {
         std::ofstream(path) << "1\n";
         fs::permissions(path, fs::perms(0644));
       },
       ": other users have permissions on it (mode 0644); make it private with: chmod 600 " +
           (scratch / "data" / "quillstream.lock").string()},
      {"a file the group may write",
       [](const fs::path& path) {
         std::ofstream(path) << "1\n";
         fs::permissions(path, fs::perms(0620));
       },
       ": other users have permissions on it (mode 0620); make it private with: chmod 600 " +
           (scratch / "data" / "quillstream.lock").string()},
  };
  // Root opens any file; the owner is what tells another user's lock apart.
  if (::geteuid() == 0)
    cases.push_back({"another user's file",
                     [](const fs::path& path) {
                       std::ofstream(path) << "1\n";
                       ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                       fs::permissions(path, fs::perms(0666));
                     },
                     " belongs to another user (uid 65534)"});
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    c.plant(lock);
    int holder = 0;
    std::string error;
    EXPECT_EQ(TakeInstanceLock(folder.string(), holder, error), LockState::Unavailable) << c.what;
    EXPECT_EQ(error, lock + c.reason) << c.what;
    error.clear();
    EXPECT_EQ(ProbeInstanceLock(folder.string(), holder, error), LockState::Unavailable) << c.what;
    const LockOutcome outcome = TakeSingleInstanceLock(folder.string());
    EXPECT_EQ(outcome.state, LockState::Unavailable) << c.what;
    EXPECT_EQ(outcome.detail, LockRefusal(lock + c.reason)) << c.what;
  }
  EXPECT_TRUE(notice.messages.empty());
}

}  // namespace
}  // namespace qs
