/*
 * Prepares and dismantles what an end-to-end test runs on. The cheap check for built programs
 * comes before the pair is made.
 */
#include "tests/support/veth_fixture.h"

#include <csignal>

namespace qs::test {

namespace fs = std::filesystem;

void VethFixture::SetUpVeth(const std::string& pairPrefix, bool farInNamespace,
                            const std::string& folderPrefix) {
  cli_ = BuiltProgram("quillstream-cli");
  sim_ = BuiltProgram("quillstream-sim");
  if (cli_.empty() || sim_.empty()) GTEST_SKIP() << "SKIPPED: programs not built";
  veth_ = std::make_unique<VethPair>(pairPrefix, farInNamespace);
  if (!veth_->ok()) GTEST_SKIP() << veth_->skipReason();
  work_ = ScratchFolder(folderPrefix);
  ASSERT_FALSE(work_.empty());
  fs::create_directories(work_ / "run");
  fs::permissions(work_ / "run", fs::perms::owner_all);
}

// Runs after a skipped or failed set-up too, so each member may still be empty. The simulator ends
// before its pair is deleted.
void VethFixture::TearDown() {
  simulator_.Stop(SIGTERM);
  veth_.reset();
  if (!work_.empty()) fs::remove_all(work_);
}

}  // namespace qs::test
