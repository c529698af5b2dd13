// The set-up the end-to-end tests share: the built programs, a veth pair, a private scratch folder
// with a runtime folder for the programs' single-instance lock, and the simulator process, all
// undone after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/e2e_harness.h"

namespace qs::test {

class VethFixture : public ::testing::Test {
 protected:
  // Called from a test's SetUp; skips the test (check IsSkipped() after it) when a program is
  // not built or the machine cannot make the pair. `pairPrefix` names the pair's ends,
  // `folderPrefix` the scratch folder.
  void SetUpVeth(const std::string& pairPrefix, bool farInNamespace,
                 const std::string& folderPrefix);
  void TearDown() override;

  // The environment that points the programs at the scratch runtime folder.
  Environment RuntimeEnvironment() const { return {{"XDG_RUNTIME_DIR", (work_ / "run").string()}}; }

  std::filesystem::path cli_, sim_, work_;
  std::unique_ptr<VethPair> veth_;
  Process simulator_;
};

}  // namespace qs::test
