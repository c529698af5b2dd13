// The hand-over of the single-instance lock between two ends in one process: the exchange, who
// is asked, and what the listener does with whatever already lies at its socket's path.
#include "platform/lock_hand_over.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/e2e_harness.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

class LockHandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::ScratchFolder("quillstream-hand-over-");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Socket() const { return HandOverSocketPath(folder_); }

  fs::path folder_;  // the data folder
};

TEST_F(LockHandOverTest, TheHolderAnswersAndWaitsUntilTheAskerHasTakenTheLock) {
  EXPECT_EQ(Socket(), (folder_ / "quillstream-yield.sock").string());
  HandOverListener listener;
  std::string error;
  ASSERT_TRUE(listener.Listen(folder_, error)) << error;
  struct stat info {};
  ASSERT_EQ(::lstat(Socket().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(listener.Asked());  // nobody asked yet, and it does not wait for anybody

  std::atomic<bool> lockTaken{false};
  std::atomic<bool> answeredAfterTaking{false};
  std::thread holder([&] {
    while (!listener.Asked()) std::this_thread::yield();
    EXPECT_EQ(listener.AskerPid(), static_cast<int>(::getpid()));
    listener.StopListening();
    listener.Released(60000);
    answeredAfterTaking = lockTaken.load();
  });
  EXPECT_TRUE(AskHolderToStepAside(folder_, ::getpid(), 60000, [&] { return lockTaken = true; }));
  holder.join();
  EXPECT_TRUE(answeredAfterTaking);
  EXPECT_FALSE(fs::exists(Socket()));
  EXPECT_EQ(listener.AskerPid(), 0);
}

TEST_F(LockHandOverTest, NobodyIsAskedButTheLocksHolderListening) {
  bool called = false;
  auto take = [&] { return called = true; };
  // No listener at all.
  EXPECT_FALSE(AskHolderToStepAside(folder_, ::getpid(), 60000, take));
  // A listener that is not the process the lock file names: the request is never sent.
  HandOverListener listener;
  std::string error;
  ASSERT_TRUE(listener.Listen(folder_, error)) << error;
  EXPECT_FALSE(AskHolderToStepAside(folder_, ::getpid() + 1, 60000, take));
  EXPECT_FALSE(listener.Asked());
  EXPECT_FALSE(called);
}

// A window answers "raise" and turns a request to step aside away; a monitor does the reverse.
TEST_F(LockHandOverTest, EachHolderAnswersOnlyItsOwnRequest) {
  HandOverListener listener;
  std::string error;
  ASSERT_TRUE(listener.Listen(folder_, error)) << error;
  std::atomic<bool> stop{false};
  std::atomic<int> raises{0};
  std::thread window([&] {
    while (!stop) raises += listener.AnswerRaise() ? 1 : 0;
  });
  EXPECT_FALSE(AskHolderToStepAside(folder_, ::getpid(), 60000, [] { return true; }));
  EXPECT_TRUE(AskHolderToRaise(folder_, ::getpid(), 60000));
  EXPECT_FALSE(AskHolderToRaise(folder_, ::getpid() + 1, 60000));  // not the lock's holder
  stop = true;
  window.join();
  EXPECT_EQ(raises, 1);

  std::thread monitor([&] {
    while (!listener.Asked()) std::this_thread::yield();
    listener.Released(60000);
  });
  EXPECT_FALSE(AskHolderToRaise(folder_, ::getpid(), 60000));
  EXPECT_TRUE(AskHolderToStepAside(folder_, ::getpid(), 60000, [] { return true; }));
  monitor.join();
}

TEST_F(LockHandOverTest, AStaleSocketIsReplacedAndAnythingElseLeftAlone) {
  // A socket left by a holder that ended.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, Socket().c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  {
    HandOverListener listener;
    std::string error;
    EXPECT_TRUE(listener.Listen(folder_, error)) << error;
  }
  EXPECT_FALSE(fs::exists(Socket()));  // removed when the listener went

  std::ofstream(Socket()) << "not a socket";
  HandOverListener listener;
  std::string error;
  EXPECT_FALSE(listener.Listen(folder_, error));
  EXPECT_NE(error.find("not a socket of this user"), std::string::npos) << error;
  EXPECT_EQ(test::Slurp(Socket()), "not a socket");
}

}  // namespace
}  // namespace qs
