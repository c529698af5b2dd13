/*
 * Runs the built program as a child process for a test, with every path it uses inside one scratch
 * folder. Commands are built in layers: the simulator options go before the caller's arguments,
 * the program path before those, and setpriv before everything when the run is to be unprivileged.
 * SetUp has to come first, because it fills in the paths that the other methods put into arguments
 * and environment.
 */
#include "tests/support/cli_fixture.h"

namespace qs::test {

void CliFixture::SetUp() {
  program_ = BuiltProgram("quillstream-cli");
  if (program_.empty()) GTEST_SKIP() << "quillstream-cli is not built";
  root_ = ScratchFolder(scratchPrefix_);
  ASSERT_FALSE(root_.empty());
  data_ = root_ / "data";
  runtime_ = root_ / "run";
  dataHome_ = root_ / "share";
  // Only the runtime folder is created here; the data folder and data home are just paths at this
  // point.
  std::filesystem::create_directories(runtime_);
  std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
}

void CliFixture::TearDown() {
  // GoogleTest calls TearDown even after SetUp has skipped, and root_ is then still empty.
  if (!root_.empty()) std::filesystem::remove_all(root_);
}

std::vector<std::string> CliFixture::WithProgram(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {program_.string()};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::vector<std::string> CliFixture::OnSimulator(const std::vector<std::string>& args,
                                                 const std::string& network) const {
  std::vector<std::string> all = {network.empty() ? "--simulate" : "--simulate=" + network,
                                  "--scan-period", "7", "--data-dir", data_.string()};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

Outcome CliFixture::Cli(const std::vector<std::string>& args, const std::string& input) const {
  return RunCollecting(WithProgram(args), input, TestEnvironment());
}

Outcome CliFixture::Sim(const std::vector<std::string>& args, const std::string& input,
                        const std::string& network) const {
  return Cli(OnSimulator(args, network), input);
}

Outcome CliFixture::SimAsNobody(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {"setpriv", "--reuid", "65534",
                                  "--regid", "65534",   "--clear-groups"};
  for (const std::string& arg : WithProgram(OnSimulator(args))) all.push_back(arg);
  return RunCollecting(all, "", TestEnvironment());
}

Process CliFixture::Start(const std::vector<std::string>& args, const Streams& streams) const {
  return Spawn(WithProgram(args), streams, TestEnvironment());
}

}  // namespace qs::test
