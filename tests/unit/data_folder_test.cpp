// Where the programs keep their data: the folder each combination of options and environment
// chooses, a reading command that creates nothing, and the single-instance lock in that folder,
// refused rather than skipped when its file cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    for (const auto& [name, value] : saved_) {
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
