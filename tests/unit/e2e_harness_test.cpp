// The harness the end-to-end tests run programs with: exit statuses, streams and environment,
// and the bounded wait that kills a program that does not end.
#include "tests/support/e2e_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace qs::test {
namespace {

TEST(E2eHarnessTest, ExitStatusesSignalsAndMissingPrograms) {
  EXPECT_EQ(test::Run({"sh", "-c", "exit 3"}), 3);
  // The shell signals itself through $$, so it dies by SIGTERM (15) and the status is 143.
  EXPECT_EQ(test::Run({"sh", "-c", "kill -TERM $$"}), 128 + SIGTERM);
  EXPECT_EQ(test::Run({"qs-no-such-program"}), -1);
  EXPECT_TRUE(OnPath("sh"));
  EXPECT_FALSE(OnPath("qs-no-such-program"));
}

TEST(E2eHarnessTest, InputEnvironmentAndStreamsReachTheProgram) {
  const Outcome run = RunCollecting({"sh", "-c", "cat; printf '%s' \"$QS_HARNESS\" >&2; exit 4"},
                                    "typed\n", {{"QS_HARNESS", "set"}, {"PATH", "/usr/bin:/bin"}});
  EXPECT_EQ(run.code, 4);
  EXPECT_EQ(run.out, "typed\n");
  EXPECT_EQ(run.err, "set");
}

TEST(E2eHarnessTest, AProgramPastItsLimitIsKilledAndFailsTheTest) {
  // Static because EXPECT_NONFATAL_FAILURE runs its statement inside a local class, which cannot
  // use the test's automatic variables.
  static int code = 0;
  EXPECT_NONFATAL_FAILURE((code = Spawn({"sleep", "60"}).Wait(std::chrono::seconds(0))),
                          "\"sleep 60\" was still running after 0 s and was killed");
  EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(E2eHarnessTest, AProcessStillRunningIsReapedWhenItGoes) {
  pid_t pid = -1;
  {
    // The inner scope destroys the Process before the check below, so the pid is copied out first.
    const Process sleeper = Spawn({"sleep", "60"});
    ASSERT_TRUE(sleeper.started());
    pid = sleeper.pid();
  }
  errno = 0;
  // Signal 0 delivers nothing and only tests whether the pid exists. A killed but unreaped child
  // would still exist, so ESRCH proves that it was also waited for.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace qs::test
