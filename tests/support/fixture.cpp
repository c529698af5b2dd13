#include "tests/support/fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "diagnostics/trace_logs.h"
#include "frontend/process_state.h"
#include "page_models/device_list.h"
#include "tests/support/e2e_harness.h"

namespace qs::test {

void Fixture::SetUp() {
  // The state a program has after loading the default profile, before any database.
  ResetProcessState();
  // The engine's upward events reach the trace logs and the device list, as in the programs.
  ConnectTraceLogs();
  ConnectDeviceList();
  SetUserNotice(&notice);
  SetClock(&clock);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A private folder of its own (mkdtemp), so two test runs at once never share one.
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
  scratch = ScratchFolder("quillstream-tests-" + name + "-");
  ASSERT_FALSE(scratch.empty());
  previousDir_ = std::filesystem::current_path();
  std::filesystem::current_path(scratch);
}

void Fixture::TearDown() {
  // Nothing the test installed (notice, clock, views, backend) outlives it.
  ResetProcessState();
  if (scratch.empty()) return;
  std::filesystem::current_path(previousDir_);
  std::error_code ignored;  // a folder a test left unreadable is not the test's failure
  std::filesystem::remove_all(scratch, ignored);
}

void Fixture::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(scratch / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Fixture::ReadFile(const std::string& name) const {
  std::ifstream in(scratch / name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::vector<uint8_t> Mac(const std::string& text) {
  std::vector<uint8_t> mac(6, 0);
  unsigned v[6] = {};
  if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6)
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i]);
  return mac;
}

}  // namespace qs::test
