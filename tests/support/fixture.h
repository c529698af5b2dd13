// A clean process-wide state for every test (ResetProcessState: every owner back to program
// start, the default branding profile, an empty database), the engine's upward events connected
// as in the programs, a recording notice, a virtual clock, and the test's own scratch directory as
// the working directory (every file the system writes lands there).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/recording_notice.h"
#include "tests/support/virtual_clock.h"

namespace qs::test {

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the scratch directory.
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadFile(const std::string& name) const;

  RecordingNotice notice;
  VirtualClock clock;
  std::filesystem::path scratch;

 private:
  std::filesystem::path previousDir_;
};

// Parses "AA:BB:CC:DD:EE:FF" into six bytes.
std::vector<uint8_t> Mac(const std::string& text);

}  // namespace qs::test
