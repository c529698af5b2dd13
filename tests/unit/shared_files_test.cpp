// Shared files: the data folder's own copy first, then the installed one beside the programs.
#include "platform/shared_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fixture.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

// The installed folder is made inside the scratch folder, so a lookup can be pointed at it by
// argument without touching a real installation.
class SharedFilesTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    installed = scratch / "installed";
    fs::create_directories(installed);
  }
  // The stream is a temporary, so the file is closed by the end of the statement and is on disk
  // before the lookup.
  static void Touch(const fs::path& path) { std::ofstream(path) << "x\n"; }
  fs::path installed;
};

TEST_F(SharedFilesTest, TheDataFolderCopyComesFirstThenTheInstalledOne) {
  struct Case {
    const char* what;
    bool inDataFolder;
    bool installed;
    bool expectInstalled;
  };
  const Case cases[] = {
      {"both", true, true, false},
      {"installed only", false, true, true},
      {"data folder only", true, false, false},
      {"neither", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one scratch folder, so both copies go before each case; removing a missing
    // file is no error.
    fs::remove("OUIList.txt");
    fs::remove(installed / "OUIList.txt");
    if (c.inDataFolder) Touch("OUIList.txt");
    if (c.installed) Touch(installed / "OUIList.txt");
    // With neither copy present the bare name is still expected, so a returned name does not prove
    // that a file exists.
    EXPECT_EQ(LocateSharedFile("OUIList.txt", installed.string()),
              c.expectInstalled ? (installed / "OUIList.txt").string() : "OUIList.txt");
  }
}

TEST_F(SharedFilesTest, AFolderOrNoInstalledFolderIsNoFile) {
  fs::create_directories(installed / "cert.bmp");
  EXPECT_EQ(LocateSharedFile("cert.bmp", installed.string()), "cert.bmp");
  // The installed copy does exist here, so only the empty folder argument keeps it from being
  // found.
  Touch(installed / "cert.bmp2");
  EXPECT_EQ(LocateSharedFile("cert.bmp2", ""), "cert.bmp2");
}

TEST(SharedDataDir, IsTheInstallPrefixDataFolderBesideTheProgramFolder) {
  // The link names the running test program. Two steps up leave its folder and then the prefix:
  // /opt/x/bin/prog gives /opt/x, hence /opt/x/share/quillstream.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(fs::path(SharedDataDir()),
            program.parent_path().parent_path() / "share" / "quillstream");
}

}  // namespace
}  // namespace qs
