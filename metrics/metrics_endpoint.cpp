#include "metrics/metrics_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <prometheus/exposer.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "engine/model/records.h"
#include "protocol/field_text.h"
#include "protocol/mac_address.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"

namespace qs {

namespace {

// Worker threads of the web server: a scrape finds one free beside several clients that connect
// and send nothing, each of which holds a thread until its request times out.
constexpr char kServerThreads[] = "8";
// How long a client may take to send its request (and to take the answer): a scrape sends its
// few lines at once, so a client still silent after this holds a thread for nothing.
constexpr char kRequestTimeoutMs[] = "1000";
// While the server stops, how often a connection is opened and closed at once to wake its
// listening thread, which otherwise sees the stop request only when its 2-second poll ends.
constexpr auto kWakePeriod = std::chrono::milliseconds(10);

using prometheus::Family;
using prometheus::Gauge;
using prometheus::Labels;
using Values = std::map<Labels, double>;

// Label values are UTF-8. Stored names are 8-bit text: one that is valid UTF-8 is kept, any
// other is read as Latin-1, as the window reads it.
template <size_t N>
std::string LabelText(const char (&field)[N]) {
  const std::string bytes = FieldText(field);
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Lead bytes 0xC0, 0xC1 and above 0xF4 never start valid UTF-8.
    const size_t length = lead < 0x80    ? 1
                          : lead < 0xC2  ? 0
                          : lead < 0xE0  ? 2
                          : lead < 0xF0  ? 3
                          : lead <= 0xF4 ? 4
                                         : 0;
    if (length == 0 || i + length > bytes.size()) break;
    size_t k = 1;
    while (k < length && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80) ++k;
    if (k < length) break;
    i += length;
  }
  if (i == bytes.size()) return bytes;
  std::string converted;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      converted += c;
    } else {
      converted += static_cast<char>(0xC0 | (byte >> 6));
      converted += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return converted;
}

// The database's name for a device; empty without an entry.
std::string DeviceName(const uint8_t* mac) {
  const int position = FindEntryByMac(mac);
  if (position <= 0) return {};
  const DeviceEntry& entry = Database().entries[position - 1];
  return LabelText(entry.name);
}

// The system's reason why nothing can listen at `address`, found by trying it.
std::string BindProblem(const MetricsAddress& address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::strerror(errno);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(static_cast<uint16_t>(address.port));
  inet_pton(AF_INET, address.host.c_str(), &socketAddress.sin_addr);
  const int result = ::bind(fd, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress);
  const int error = errno;
  ::close(fd);
  return result == 0 ? "the web server did not start" : std::strerror(error);
}

// One gauge family and the series it shows now.
struct GaugeFamily {
  Family<Gauge>* family = nullptr;
  std::set<Labels> shown;

  // Shows exactly `values`: series not among them are removed.
  void Show(const Values& values) {
    for (const Labels& labels : shown)
      if (values.count(labels) == 0) family->Remove(&family->Add(labels));
    shown.clear();
    for (const auto& [labels, value] : values) {
      family->Add(labels).Set(value);
      shown.insert(labels);
    }
  }
};

// Opens a connection to `address` and closes it at once.
void Knock(const MetricsAddress& address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.host.c_str(), &socketAddress.sin_addr);
  // A server listening on every address is reached on loopback.
  if (socketAddress.sin_addr.s_addr == htonl(INADDR_ANY))
    socketAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress);
  ::close(fd);
}

}  // namespace

struct MetricsEndpoint::Gauges {
  std::shared_ptr<prometheus::Registry> registry = std::make_shared<prometheus::Registry>();
  std::unique_ptr<prometheus::Exposer> exposer;
  MetricsAddress address;
  GaugeFamily present, rate, fails, drops, localRate, scanning;

  GaugeFamily Make(const char* name, const char* help) {
    return {&prometheus::BuildGauge().Name(name).Help(help).Register(*registry), {}};
  }
};

MetricsEndpoint::MetricsEndpoint() : gauges_(std::make_unique<Gauges>()) {
  Gauges& g = *gauges_;
  g.present = g.Make("quillstream_device_present",
                     "1 when the powerline device answered in the last scan cycle, else 0");
  g.rate = g.Make("quillstream_device_rate_mbps",
                  "Data rate of the link to the powerline device, in Mbps");
  g.fails = g.Make("quillstream_device_fails", "Failed transmissions the device reported");
  g.drops = g.Make("quillstream_device_drops", "Dropped frames the device reported");
  g.localRate = g.Make("quillstream_local_average_rate_mbps",
                       "Average data rate of the local device over its links, in Mbps");
  g.scanning = g.Make("quillstream_scanning",
                      "1 while this program drives the adapters, 0 while another copy does");
}

MetricsEndpoint::~MetricsEndpoint() {
  Gauges& g = *gauges_;
  if (g.exposer == nullptr) return;
  const int port = Port();
  std::atomic<bool> stopped = false;
  std::thread waker([&] {
    while (!stopped) {
      Knock(g.address, port);
      std::this_thread::sleep_for(kWakePeriod);
    }
  });
  g.exposer.reset();
  stopped = true;
  waker.join();
}

bool MetricsEndpoint::Start(const MetricsAddress& address, std::string& error) {
  try {
    gauges_->exposer = std::make_unique<prometheus::Exposer>(
        std::vector<std::string>{"listening_ports", MetricsAddressText(address), "num_threads",
                                 kServerThreads, "request_timeout_ms", kRequestTimeoutMs});
  } catch (const std::exception&) {
    error =
        "cannot serve the metrics at " + MetricsAddressText(address) + ": " + BindProblem(address);
    return false;
  }
  gauges_->exposer->RegisterCollectable(gauges_->registry);
  gauges_->address = address;
  return true;
}

int MetricsEndpoint::Port() const {
  if (gauges_->exposer == nullptr) return 0;
  const std::vector<int> ports = gauges_->exposer->GetListeningPorts();
  return ports.empty() ? 0 : ports.front();
}

void MetricsEndpoint::Publish() {
  const EngineState& engine = Engine();
  const int selected = engine.selectedAdapter;
  if (selected < 0 || selected >= kMaxAdapters) {
    Withdraw();
    return;
  }
  const DeviceTable& table = engine.tables[selected];
  const std::string adapter =
      selected < engine.adapterCount ? LabelText(engine.adapters[selected].name) : "";
  auto labelsOf = [&adapter](const uint8_t* mac) {
    return Labels{{"adapter", adapter}, {"mac", MacText(mac)}, {"name", DeviceName(mac)}};
  };

  Values present, rate, fails, drops, localRate;
  for (const RemoteDevice& device : table.devices) {
    if (!MacIsSet(device.mac)) continue;
    const Labels labels = labelsOf(device.mac);
    present[labels] = device.present != 0 ? 1 : 0;
    if (device.present == 0) continue;
    if (device.stats.current != 0) rate[labels] = device.stats.current;
    fails[labels] = device.stats.fails;
    drops[labels] = device.stats.drops;
  }
  const bool localPresent = table.localPresent != 0 && MacIsSet(table.localMac);
  if (localPresent) {
    const Labels labels = labelsOf(table.localMac);
    present[labels] = 1;
    localRate[labels] = table.localStats.current;
  }
  // Devices the database knows that the table does not hold are absent.
  const DeviceDatabase& database = Database();
  for (int i = 0; i < database.count && i < kEntryCapacity; ++i) {
    const DeviceEntry& entry = database.entries[i];
    if (MacIsSet(entry.mac)) present.emplace(labelsOf(entry.mac), 0);
  }

  Gauges& g = *gauges_;
  g.present.Show(present);
  g.rate.Show(rate);
  g.fails.Show(fails);
  g.drops.Show(drops);
  g.localRate.Show(localRate);
  g.scanning.Show({{Labels{}, 1}});
}

void MetricsEndpoint::Withdraw() {
  Gauges& g = *gauges_;
  for (GaugeFamily* family : {&g.present, &g.rate, &g.fails, &g.drops, &g.localRate})
    family->Show({});
  g.scanning.Show({{Labels{}, 0}});
}

}  // namespace qs
