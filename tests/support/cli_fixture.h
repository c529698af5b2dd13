// A test of the built quillstream-cli: each test gets its own scratch folder holding the data
// folder, a private runtime folder and the data home the default data folder lies in, removed
// again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"

namespace qs::test {

class CliFixture : public ::testing::Test {
 protected:
  // `scratchPrefix` names the test's scratch folder under the temporary folder.
  explicit CliFixture(std::string scratchPrefix) : scratchPrefix_(std::move(scratchPrefix)) {}

  void SetUp() override;
  void TearDown() override;

  // The program and `args`, ready to spawn.
  std::vector<std::string> WithProgram(const std::vector<std::string>& args) const;
  // `args` after the usual options: the simulated network (the built-in one, or `network`), a
  // short scan period and the test's data folder.
  std::vector<std::string> OnSimulator(const std::vector<std::string>& args,
                                       const std::string& network = "") const;
  // The programs' environment: the runtime folder, and $XDG_DATA_HOME (`dataHome_`) in place of
  // the user's own with $QS_DATA_DIR empty, so the default data folder is the test's too.
  Environment TestEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtime_.string()},
            {"XDG_DATA_HOME", dataHome_.string()},
            {"QS_DATA_DIR", ""}};
  }

  // Runs the program with `args`, `input` on its standard input, in the test's environment.
  Outcome Cli(const std::vector<std::string>& args, const std::string& input = "") const;
  // The usual form: Cli with OnSimulator's options in front of `args`.
  Outcome Sim(const std::vector<std::string>& args, const std::string& input = "",
              const std::string& network = "") const;
  // Sim as user and group 65534 (through setpriv), to meet files another user owns.
  Outcome SimAsNobody(const std::vector<std::string>& args) const;
  // Starts the program with `args` in the background, in the test's environment.
  Process Start(const std::vector<std::string>& args, const Streams& streams) const;

  std::filesystem::path program_, root_, data_, runtime_, dataHome_;

 private:
  std::string scratchPrefix_;
};

}  // namespace qs::test
