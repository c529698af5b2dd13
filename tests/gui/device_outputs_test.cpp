// One network, three outputs: on the example network, the window's device list (through its
// model), the report and `quillstream-cli scan --json` list the same devices under the same names
// with the same rates, of both families; the window and the CLI in the same order. The report
// keeps its own order, the table's.
#include <QProcess>
#include <QTableView>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "engine/av_poll.h"
#include "sim/sim_config.h"
#include "tests/gui/support/dialog_test_base.h"

using qs::test::GuiFixture;

namespace {

constexpr char kExample[] = QS_TEST_SOURCE_DIR "/sim/example_network.json";

struct Listed {
  std::string name, mac, rate;
  bool operator==(const Listed&) const = default;
};

// The report's device lines: name, MAC, password, rate, ... separated by tabs.
std::map<std::string, Listed> ReportDevices(const std::string& report) {
  std::map<std::string, Listed> devices;
  size_t start = report.find("Remote Powerline Devices:");
  while (start != std::string::npos && start < report.size()) {
    const size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end - start);
    start = end == std::string::npos ? end : end + 1;
    std::vector<std::string> cells;
    size_t from = 0;
    for (size_t tab = line.find('\t'); from <= line.size(); tab = line.find('\t', from)) {
      const std::string cell = line.substr(from, tab - from);
      if (!cell.empty()) cells.push_back(cell);
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (cells.size() >= 4 && cells[1].size() == 17 && cells[1][2] == ':')
      devices[cells[1]] = {cells[0], cells[1], cells[3]};
  }
  return devices;
}

}  // namespace

class DeviceOutputsTest : public qs::test::DialogTestBase {
  Q_OBJECT

 private slots:
  void cleanup() { CloseWindow(); }

  void theListTheReportAndTheCliAgree() {
    qs::SimConfig config;
    std::string error;
    QVERIFY2(qs::LoadSimConfig(kExample, config, error), error.c_str());
    OpenWindow("device-outputs", config, [] { qs::SetAvPolling(true); });
    f.RunCycles(3);

    QAbstractItemModel* model = Devices()->model();
    int rateColumn = -1;
    for (int i = 0; i < model->columnCount(); ++i)
      if (model->headerData(i, Qt::Horizontal).toString() == "Rate (Mbps)") rateColumn = i;
    QVERIFY(rateColumn >= 0);
    std::vector<Listed> shown;
    for (int row = 0; row < model->rowCount(); ++row)
      shown.push_back({model->index(row, 0).data().toString().toStdString(),
                       model->index(row, 1).data().toString().toStdString(),
                       model->index(row, rateColumn).data().toString().toStdString()});
    // Both families are there: 1.0 rates with two decimals, AV ones as TX/RX.
    QVERIFY(shown.size() >= 7);
    QVERIFY(std::any_of(shown.begin(), shown.end(),
                        [](const Listed& row) { return row.rate == "480/420"; }));

    char* text = nullptr;
    size_t size = 0;
    QVERIFY(qs::WriteReportFile(open_memstream(&text, &size)));
    const std::map<std::string, Listed> reported = ReportDevices(std::string(text, size));
    std::free(text);
    for (const Listed& row : shown) {
      const auto found = reported.find(row.mac);
      QVERIFY2(found != reported.end(), row.mac.c_str());
      QCOMPARE(found->second, row);
    }

    // The CLI on the same network and data folder, which now holds the window's names.
    f.Close(window);
    QProcess cli;
    cli.start(QString::fromLocal8Bit(std::getenv("QS_BUILD_DIR")) + "/quillstream-cli",
              {QString("--simulate=") + kExample, "--scan-period", "7", "--data-dir",
               QString::fromStdString(f.folder), "--json", "scan"});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const nlohmann::json page = nlohmann::json::parse(cli.readAllStandardOutput().toStdString());
    std::vector<Listed> printed;
    for (const nlohmann::json& device : page["devices"]) {
      char rate[32];
      if (device["family"] == "AV")
        std::snprintf(rate, sizeof rate, "%.0f/%.0f", device["txRateMbps"].get<double>(),
                      device["rxRateMbps"].get<double>());
      else
        std::snprintf(rate, sizeof rate, "%.2f", device["rateMbps"].get<double>());
      printed.push_back({device["name"], device["mac"], rate});
    }
    QCOMPARE(printed, shown);
  }
};

QTEST_MAIN(DeviceOutputsTest)
#include "device_outputs_test.moc"
