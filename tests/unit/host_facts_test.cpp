/*
 * Checks the parsers and formatters behind the host facts against exact answers, then the live
 * query against properties a Linux test host has, such as non-empty names and a major version
 * above 0. The last test replaces the source that CurrentHostFacts asks. That source is
 * program-wide state, so the test must take it out again before it ends.
 */
#include "platform/host_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/program_version.h"

namespace qs {
namespace {

TEST(HostFactsTest, KernelReleaseGivesMajorMinorAndThirdNumber) {
  struct Case {
    const char* release;
    int major, minor, build;
  };
  const Case cases[] = {
      {"6.1.0-25-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
      {"6.8.12", 6, 8, 12},
      {"4.19", 4, 19, 0},
      {"3", 3, 0, 0},
      {"6.1-rc7", 6, 1, 0},
      {"", 0, 0, 0},
      {"unknown", 0, 0, 0},
      {"99999999999.1.2", 2147483647, 1, 2},
  };
  for (const Case& c : cases) {
    KernelVersion v = ParseKernelRelease(c.release);
    EXPECT_EQ(v.major, c.major) << c.release;
    EXPECT_EQ(v.minor, c.minor) << c.release;
    EXPECT_EQ(v.build, c.build) << c.release;
  }
}

TEST(HostFactsTest, MachineNamesMapToWindowsProcessorTypes) {
  struct Case {
    const char* machine;
    int type;
  };
  const Case cases[] = {
      {"x86_64", 8664}, {"i386", 386},      {"i486", 486},    {"i586", 586},    {"i686", 586},
      {"ia64", 2200},   {"aarch64", 43620}, {"armv7l", 2577}, {"armv6l", 2577}, {"riscv64", 0},
      {"", 0},          {"ppc64le", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessorType(c.machine), c.type) << c.machine;
}

TEST(HostFactsTest, ProgramVersionHasFourParts) {
  EXPECT_EQ(ProgramVersionText("0.1.0"), "V0.1, Build 0.0");
  EXPECT_EQ(ProgramVersionText("1.2.3.4"), "V1.2, Build 3.4");
  EXPECT_EQ(ProgramVersionText("2"), "V2.0, Build 0.0");
}

TEST(HostFactsTest, DriverQueryThatFailsSaysNotPresent) {
  EXPECT_EQ(DriverVersionText("qsnosuchif0"), "Not Present");
  EXPECT_EQ(DriverVersionText(""), "Not Present");
  // Longer than an interface name can be: never cut down to some other interface's name.
  EXPECT_EQ(DriverVersionText("lo-and-a-much-longer-name"), "Not Present");
}

TEST(HostFactsTest, QueryAnswersForThisHost) {
  HostFacts facts = QueryHostFacts({"qsnosuchif0", "lo"});
  EXPECT_FALSE(facts.computerName.empty());
  EXPECT_FALSE(facts.userName.empty());
  EXPECT_EQ(facts.osName, "Linux");
  EXPECT_GT(facts.osMajor, 0);
  EXPECT_EQ(facts.programVersion, ProgramVersionText(QS_VERSION));
  EXPECT_EQ(facts.libraryName, "libpcap");
  EXPECT_NE(facts.libraryVersion.find("libpcap"), std::string::npos);
  // The size is asserted because the lines below index both entries. An interface that can't be
  // queried keeps its place in the answer.
  ASSERT_EQ(facts.drivers.size(), 2u);
  EXPECT_EQ(facts.drivers[0].interfaceName, "qsnosuchif0");
  EXPECT_EQ(facts.drivers[0].versionText, "Not Present");
  EXPECT_EQ(facts.drivers[1].interfaceName, "lo");
  EXPECT_FALSE(facts.drivers[1].versionText.empty());
}

TEST(HostFactsTest, InstalledSourceAnswersUntilRemoved) {
  SetHostFactsSource([](const std::vector<std::string>& names) {
    HostFacts facts;
    facts.computerName = "fixed";
    for (const std::string& name : names) facts.drivers.push_back({name, "drv 1.0"});
    return facts;
  });
  HostFacts fixed = CurrentHostFacts({"eth9"});
  // Removed before the checks, since a failing ASSERT_EQ leaves the test at once and would
  // otherwise keep the fixed source installed for later tests.
  SetHostFactsSource(nullptr);
  EXPECT_EQ(fixed.computerName, "fixed");
  ASSERT_EQ(fixed.drivers.size(), 1u);
  EXPECT_EQ(fixed.drivers[0].versionText, "drv 1.0");
  EXPECT_EQ(CurrentHostFacts({}).osName, "Linux");
}

}  // namespace
}  // namespace qs
