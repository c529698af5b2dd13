// One adapter whose HomePlug AV local device lists 16 AV stations, answered by quillstream-sim at
// the far end of a veth pair in a network namespace of its own (needs root; skipped where veth
// pairs cannot be made), in one run:
//
// - The engine in this process on the near end, through libpcap, ticked at the scan timer's
//   interval of the real clock: the time from the start of monitoring to the full list (the local
//   device and all 16 stations present, each with its rates and firmware), and the engine thread's
//   CPU per scan cycle over the following cycles.
// - The same network listed by a plc-utils tool on the same interface: plcstat -t where installed
//   (Debian's plc-utils-extra, which setup.sh installs), else plctool -m, which lists the stations
//   with their rates but not their firmware. full_list_ratio is our time to the full list over the
//   tool's run.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapter/adapter_link.h"
#include "adapter/pcap_link.h"
#include "bench/bench_timer.h"
#include "engine/av_poll.h"
#include "engine/engine_records.h"
#include "engine/model/av_stations.h"
#include "engine/scan_cycle.h"
#include "store/device_database.h"
#include "tests/support/e2e_harness.h"

namespace qs {
namespace {

constexpr int kStations = 16;
constexpr int kCycles = 3;
constexpr int kToolRuns = 5;
constexpr auto kFullListLimit = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

std::filesystem::path BesideThisProgram(const std::string& name) {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::filesystem::path(std::string(path, static_cast<size_t>(std::max<ssize_t>(length, 0))))
             .parent_path() /
         name;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The simulator's network: the AV local device and 16 stations with rates from 40 to 490 Mbit/s.
std::string NetworkJson() {
  std::string json = R"({"latencyMs": 1, "adapters": [{"name": "sim0", )"
                     R"("avLocal": {"mac": "00:B0:52:BE:00:01", "kind": "av", )"
                     R"("password": "BNCH-LOCL-AVDV-WXYZ"}}], "remotes": [)";
  for (int i = 0; i < kStations; ++i) {
    char station[200];
    std::snprintf(
        station, sizeof station,
        R"(%s{"mac": "00:B0:52:BE:01:%02X", "kind": "av", "password": "BNCH-STAT-%04d-AVDV", )"
        R"("txRate": %d, "rxRate": %d})",
        i == 0 ? "" : ", ", i + 1, i + 1, 40 + i * 30, 35 + i * 28);
    json += station;
  }
  return json + "]}";
}

// Whether the engine's AV network of the one adapter is complete.
bool FullList() {
  const AvNetwork* network = AvNetworkOf(0);
  if (network == nullptr || !network->local.present || network->local.firmware.empty())
    return false;
  int complete = 0;
  for (const AvStation& station : network->stations)
    complete += station.present && !station.firmware.empty() && station.txRateMbps > 0 &&
                station.rxRateMbps > 0;
  return complete == kStations;
}

// The tool that lists the network, and its arguments for interface `near`.
std::vector<std::string> ToolCommand(const std::string& near) {
  if (test::OnPath("plcstat")) return {"plcstat", "-i", near, "-t"};
  return {"plctool", "-i", near, "-m", "local"};
}

// Whether a tool's output names every station.
bool ListsEveryStation(const std::string& output) {
  for (int i = 0; i < kStations; ++i) {
    char mac[20];
    std::snprintf(mac, sizeof mac, "00:B0:52:BE:01:%02X", i + 1);
    if (output.find(mac) == std::string::npos) return false;
  }
  return true;
}

void BM_AvNetworkOnVeth(benchmark::State& state) {
  test::VethPair veth("qv", true);
  if (!veth.ok()) return state.SkipWithError(veth.skipReason().c_str());
  if (!test::OnPath("plcstat") && !test::OnPath("plctool"))
    return state.SkipWithError("plc-utils (plcstat or plctool) is not installed");
  const std::filesystem::path work = test::ScratchFolder("quillstream-av-bench-");
  std::ofstream(work / "network.json") << NetworkJson();
  test::Process simulator =
      test::Spawn(veth.InNamespace({BesideThisProgram("quillstream-sim").string(), "--interface",
                                    veth.far(), "--config", (work / "network.json").string()}),
                  {{}, work / "sim.out", work / "sim.err"});
  if (!simulator.started()) return state.SkipWithError("quillstream-sim did not start");
  const std::vector<std::string> tool = ToolCommand(veth.near());

  // The simulator opens its end in its own time: the tool is asked until it lists the network.
  const Clock::time_point waitStart = Clock::now();
  while (!ListsEveryStation(test::RunCollecting(tool).out))
    if (Clock::now() - waitStart > kFullListLimit)
      return state.SkipWithError("the tool never listed the 16 stations");

  std::vector<double> toolMs;
  for (int run = 0; run < kToolRuns; ++run) {
    const Clock::time_point start = Clock::now();
    const test::Outcome listed = test::RunCollecting(tool);
    if (ListsEveryStation(listed.out)) toolMs.push_back(MsSince(start));
  }
  if (toolMs.empty()) return state.SkipWithError("the tool's runs missed stations");
  std::sort(toolMs.begin(), toolMs.end());

  double fullListMs = -1, cpuPerCycle = 0;
  int cycles = 0;
  for (auto _ : state) {
    Records().Reset();
    ResetDatabaseState();
    bench::BenchTimer timer;
    SetTimerService(&timer);
    SetAdapterBackend(std::make_unique<PcapBackend>(std::vector<std::string>{veth.near()}));
    SetAvPolling(true);
    const Clock::time_point start = Clock::now();
    StartMonitoring(
        30, 3, [&cycles](int phase) { cycles += phase == kPhaseEndOfCycle; }, 1);
    // Ticks come at the timer's interval of the real clock, as in the programs.
    Clock::time_point nextTick = Clock::now();
    auto tickOnce = [&] {
      nextTick += std::chrono::milliseconds(timer.interval);
      std::this_thread::sleep_until(nextTick);
      TimerCallback tick = timer.tick;
      tick();
    };
    while (timer.tick && fullListMs < 0 && Clock::now() - start < kFullListLimit) {
      tickOnce();
      if (FullList()) fullListMs = MsSince(start);
    }
    // CPU over whole cycles after the full list: from the next cycle's start.
    const int firstCycle = cycles + 1;
    while (timer.tick && fullListMs >= 0 && cycles < firstCycle) tickOnce();
    const double cpuBefore = ThreadCpuMs();
    while (timer.tick && fullListMs >= 0 && cycles < firstCycle + kCycles) tickOnce();
    if (fullListMs >= 0) cpuPerCycle = (ThreadCpuMs() - cpuBefore) / kCycles;
    StopMonitoring();
    SetAdapterBackend(nullptr);
    SetTimerService(nullptr);
  }
  simulator.Stop(SIGTERM);
  std::filesystem::remove_all(work);
  if (fullListMs < 0) return state.SkipWithError("the engine never had the full list");
  state.SetLabel(tool[0]);
  state.counters["full_list_ms"] = fullListMs;
  state.counters["engine_cpu_ms_per_cycle"] = cpuPerCycle;
  state.counters["tool_median_ms"] = toolMs[toolMs.size() / 2];
  state.counters["full_list_ratio"] = fullListMs / toolMs[toolMs.size() / 2];
}
BENCHMARK(BM_AvNetworkOnVeth)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
