// The desktop program's window thread under load: the threaded arrangement (engine thread, window
// thread, snapshots) on the simulated network in real time, with a 5 ms timer on the window
// thread whose longest gap between two ticks shows how long the window was unresponsive. Runs
// with 8 adapters x 32 devices cycling, and during Set All Devices on 32 devices started from the
// Privacy page; then reports the CPU share of idle monitoring of 32 devices and the resident
// memory.
#include "desktop/app/desktop_window.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "adapter/adapter_link.h"
#include "bench/bench_network.h"
#include "desktop/notice/notice_presenter.h"
#include "desktop/notice/qt_notice.h"
#include "diagnostics/trace_logs.h"
#include "engine/model/records.h"
#include "frontend/process_state.h"
#include "page_models/main_page.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "protocol/field_text.h"
#include "sim/sim_link.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"

namespace qs {
namespace {

constexpr int kProbeMs = 5;

using bench::BenchNetwork;
using bench::kDevicesSeen;

// Answers the engine's boxes at once (the engine thread still waits for the window thread).
class AnsweringPresenter : public NoticePresenter {
 public:
  NoticeAnswer Ask(const NoticeRequest&) override {
    boxes += 1;
    return NoticeAnswer::Ok;
  }
  int boxes = 0;
};

// A program-start state on a fresh data folder, the network installed, the engine threaded.
struct Session {
  explicit Session(int adapters) {
    ResetProcessState();
    ConnectTraceLogs();
    folder = std::filesystem::temp_directory_path() / "quillstream-bench-window";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    SetAdapterBackend(
        std::make_unique<SimBackend>(std::make_shared<SimNetwork>(BenchNetwork(adapters))));
    SetUserNotice(&notice);
    window = std::make_unique<DesktopWindow>(EngineHost::Mode::Threaded);
    window->Sheet().show();
    devices = window->Sheet().findChild<QTableView*>("id1062");
  }
  ~Session() {
    QEventLoop loop;
    QObject::connect(window.get(), &DesktopWindow::finished, &loop, &QEventLoop::quit);
    window->Sheet().close();
    loop.exec();
    window.reset();
    SetTimerService(nullptr);
    SetUserNotice(nullptr);
    SetAdapterBackend(nullptr);
  }
  // Runs the window thread's loop until `done` or `limitMs`; returns the elapsed milliseconds.
  qint64 RunUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (done() || elapsed.elapsed() >= limitMs) loop.quit();
    });
    check.start(10);
    loop.exec();
    return elapsed.elapsed();
  }
  // Runs the window thread's loop for `ms` without waking it for anything of its own.
  qint64 RunFor(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return elapsed.elapsed();
  }

  AnsweringPresenter presenter;
  QtNotice notice{presenter};
  std::filesystem::path folder;
  std::unique_ptr<DesktopWindow> window;
  QTableView* devices = nullptr;
};

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Gap {
  double ms = 0;     // longest time between two ticks
  double cpuMs = 0;  // CPU time the window thread itself spent in that gap
};

// The longest gap between two ticks of a 5 ms timer on the window thread while `run` runs the
// window thread's loop, and how much of it the window thread spent working (the rest it waited
// for a processor: on a loaded machine other processes run first).
Gap LongestGap(const std::function<void()>& run) {
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QElapsedTimer since;
  double cpuAtTick = 0;
  Gap longest;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const double cpu = ThreadCpuMs();
    if (since.isValid()) {
      const double gap = static_cast<double>(since.nsecsElapsed()) / 1e6;
      if (gap > longest.ms) longest = {gap, cpu - cpuAtTick};
    }
    since.restart();
    cpuAtTick = cpu;
  });
  probe.start(kProbeMs);
  run();
  return longest;
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void WindowWhileCycling(benchmark::State& state) {
  const int adapters = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Session session(adapters);
    session.RunUntil([&] { return session.devices->model()->rowCount() >= kDevicesSeen; }, 60000);
    // Two full cycles at least, each with an engine restart over every adapter.
    const Gap gap = LongestGap([&] { session.RunFor(20000); });
    state.counters["longest_gap_ms"] = gap.ms;
    state.counters["window_cpu_in_gap_ms"] = gap.cpuMs;
    state.counters["rows"] = session.devices->model()->rowCount();
    state.counters["boxes"] = session.presenter.boxes;
    state.counters["rss_mb"] = ResidentMegabytes();
  }
}
BENCHMARK(WindowWhileCycling)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

// Set All Devices as the user starts it: the Privacy page, a typed name, a click on "Set All
// Devices"; it ends when the page takes operations again. Also counts the device lines the
// page's progress line showed.
void WindowDuringSetAllDevices(benchmark::State& state) {
  for (auto _ : state) {
    Session session(1);
    session.RunUntil([&] { return session.devices->model()->rowCount() >= kDevicesSeen; }, 60000);
    QObject::connect(&session.presenter, &NoticePresenter::progressText, &session.window->Sheet(),
                     &PropertySheet::ShowProgress);
    EngineHost& host = session.window->Host();
    int entries = 0;
    host.Post([&entries] {
      DeviceDatabase& db = Database();
      for (int i = 0; i < db.count; ++i) SetFieldText(db.entries[i].password, "REMOTEPASSWORD");
      entries = db.count;
    });
    auto* tabs = session.window->Sheet().findChild<QTabWidget*>("tabs");
    tabs->setCurrentIndex(1);
    QWidget* page = tabs->currentWidget();
    auto* name = page->findChild<QLineEdit*>("id1028");
    auto* setAll = page->findChild<QPushButton*>("id1081");
    auto* line = page->findChild<QLabel*>("id1099");
    session.RunUntil([&] { return !name->text().isEmpty(); }, 60000);
    name->setText("BenchNetwork1");
    int deviceLines = 0;
    QObject::connect(&session.presenter, &NoticePresenter::progressText, [&] {
      if (line->text().startsWith("Setting device ")) deviceLines += 1;
    });
    qint64 operationMs = 0;
    const Gap gap = LongestGap([&] {
      setAll->click();
      operationMs = session.RunUntil([&] { return setAll->isEnabled(); }, 600000);
    });
    state.counters["longest_gap_ms"] = gap.ms;
    state.counters["window_cpu_in_gap_ms"] = gap.cpuMs;
    state.counters["entries"] = entries;
    state.counters["device_lines_shown"] = deviceLines;
    state.counters["operation_s"] = static_cast<double>(operationMs) / 1000.0;
    state.counters["boxes"] = session.presenter.boxes;
  }
}
BENCHMARK(WindowDuringSetAllDevices)->Iterations(1)->Unit(benchmark::kSecond);

void IdleMonitoring(benchmark::State& state) {
  for (auto _ : state) {
    Session session(1);
    session.RunUntil([&] { return session.devices->model()->rowCount() >= kDevicesSeen; }, 60000);
    const double cpuBefore = ProcessCpuSeconds();
    const qint64 wallMs = session.RunFor(20000);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / (static_cast<double>(wallMs) / 1000.0);
    state.counters["rss_mb"] = ResidentMegabytes();
  }
}
BENCHMARK(IdleMonitoring)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qs

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
