#include "metrics/metrics_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <prometheus/collectable.h>
#include <prometheus/exposer.h>
#include <prometheus/labels.h>
#include <prometheus/metric_family.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/model/av_stations.h"
#include "engine/model/records.h"
#include "protocol/field_text.h"
#include "protocol/mac_address.h"
#include "protocol/mac_text.h"
#include "protocol/stored_text.h"
#include "store/device_database.h"
#include "store/device_entries.h"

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

using prometheus::Labels;

// Label values are UTF-8, stored names Latin-1; control characters are escaped as on a terminal.
template <size_t N>
std::string LabelText(const char (&field)[N]) {
  return Utf8FromStored(FieldText(field));
}

// The name of a device's entry, of either family; empty without an entry.
std::string DeviceName(const uint8_t* mac) {
  const std::optional<DeviceEntryFacts> entry = FindDeviceEntry(mac);
  return entry ? Utf8FromStored(entry->name) : std::string();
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

// Mbps as the engine measures it, in bytes per second: Prometheus's base unit of information is
// the byte (its linter refuses "bits").
double BytesPerSecond(double mbps) {
  return mbps * 1e6 / 8;
}

prometheus::ClientMetric Sample(Labels labels, prometheus::MetricType type, double value) {
  prometheus::ClientMetric sample;
  for (auto& [name, text] : labels) sample.label.push_back({name, text});
  if (type == prometheus::MetricType::Counter)
    sample.counter.value = value;
  else
    sample.gauge.value = value;
  return sample;
}

// What one scrape serves: the families of the last publish, copied whole under a lock, so a
// scrape never sees half of a cycle and never touches the engine state.
class Snapshot : public prometheus::Collectable {
 public:
  std::vector<prometheus::MetricFamily> Collect() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return families_;
  }
  void Replace(std::vector<prometheus::MetricFamily> families) {
    std::lock_guard<std::mutex> lock(mutex_);
    families_ = std::move(families);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<prometheus::MetricFamily> families_;
};

// The families being built for one publish, in the order they are served.
class Families {
 public:
  void Add(const char* name, const char* help, prometheus::MetricType type, const Labels& labels,
           double value) {
    auto found = std::find_if(families_.begin(), families_.end(),
                              [name](const auto& family) { return family.name == name; });
    if (found == families_.end()) {
      families_.push_back({name, help, type, {}});
      found = families_.end() - 1;
    }
    found->metric.push_back(Sample(labels, type, value));
  }
  std::vector<prometheus::MetricFamily> Take() { return std::move(families_); }

 private:
  std::vector<prometheus::MetricFamily> families_;
};

constexpr auto kGauge = prometheus::MetricType::Gauge;
constexpr auto kCounter = prometheus::MetricType::Counter;

constexpr const char* kScanning = "quillstream_scanning";
constexpr const char* kScanningHelp =
    "1 while this program drives the adapters, 0 while it has handed them to another copy";

// The HomePlug AV series: every interface asked for an AV local device (those of `seen` too, which
// gains the new ones), and every station of the open interfaces' networks.
void PublishAv(Families& families, std::set<std::string>& seen) {
  const EngineState& engine = Engine();
  std::map<std::string, bool> localUp;
  for (const std::string& name : seen) localUp[name] = false;
  struct Station {
    std::string adapter;
    const AvStation* station;
  };
  std::map<Labels, Station> stations;
  for (const AvNetwork& network : AvNetworks()) {
    const int position = AdapterPositionOf(network);
    if (position < 0) continue;
    const std::string adapter = LabelText(engine.adapters[position].name);
    localUp[adapter] = network.local.present;
    for (const AvStation& station : network.stations)
      stations[{{"adapter", adapter},
                {"mac", MacText(station.mac.data())},
                {"name", DeviceName(station.mac.data())}}] = {adapter, &station};
  }
  for (const auto& [adapter, up] : localUp) {
    seen.insert(adapter);
    families.Add("quillstream_av_local_device_up",
                 "1 when the HomePlug AV local device behind the interface answered in the last "
                 "scan cycle, 0 when it did not or the interface has gone",
                 kGauge, {{"adapter", adapter}}, up ? 1 : 0);
  }
  for (const auto& [labels, entry] : stations)
    families.Add("quillstream_av_device_present",
                 "1 when the HomePlug AV local device listed the station in the last scan cycle, "
                 "else 0",
                 kGauge, labels, entry.station->present ? 1 : 0);
  for (const auto& [labels, entry] : stations) {
    const AvStation& station = *entry.station;
    if (!station.present) continue;
    for (const auto& [direction, mbps] :
         {std::pair{"tx", station.txRateMbps}, std::pair{"rx", station.rxRateMbps}}) {
      if (mbps == 0) continue;
      Labels withDirection = labels;
      withDirection["direction"] = direction;
      families.Add("quillstream_av_device_rate_bytes_per_second",
                   "Average PHY rate of the HomePlug AV link, towards the station (direction "
                   "tx) or from it (rx), in bytes per second",
                   kGauge, withDirection, BytesPerSecond(mbps));
    }
  }
}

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

struct MetricsEndpoint::Server {
  std::shared_ptr<Snapshot> snapshot = std::make_shared<Snapshot>();
  std::unique_ptr<prometheus::Exposer> exposer;
  MetricsAddress address;
};

MetricsEndpoint::MetricsEndpoint() : server_(std::make_unique<Server>()) {
  Withdraw();
}

MetricsEndpoint::~MetricsEndpoint() {
  Server& server = *server_;
  if (server.exposer == nullptr) return;
  const int port = Port();
  std::atomic<bool> stopped = false;
  std::thread waker([&] {
    while (!stopped) {
      Knock(server.address, port);
      std::this_thread::sleep_for(kWakePeriod);
    }
  });
  server.exposer.reset();
  stopped = true;
  waker.join();
}

bool MetricsEndpoint::Start(const MetricsAddress& address, std::string& error) {
  try {
    server_->exposer = std::make_unique<prometheus::Exposer>(
        std::vector<std::string>{"listening_ports", MetricsAddressText(address), "num_threads",
                                 kServerThreads, "request_timeout_ms", kRequestTimeoutMs});
  } catch (const std::exception&) {
    error =
        "cannot serve the metrics at " + MetricsAddressText(address) + ": " + BindProblem(address);
    return false;
  }
  server_->exposer->RegisterCollectable(server_->snapshot);
  server_->address = address;
  return true;
}

int MetricsEndpoint::Port() const {
  if (server_->exposer == nullptr) return 0;
  const std::vector<int> ports = server_->exposer->GetListeningPorts();
  return ports.empty() ? 0 : ports.front();
}

void MetricsEndpoint::Publish() {
  const EngineState& engine = Engine();
  Families families;
  // Every interface seen since the start keeps its series; one whose adapter has gone reads 0.
  std::map<std::string, bool> localUp;
  for (const std::string& name : adaptersSeen_) localUp[name] = false;
  for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
    const DeviceTable& table = engine.tables[i];
    localUp[LabelText(engine.adapters[i].name)] =
        table.localPresent != 0 && MacIsSet(table.localMac);
  }
  for (const auto& [adapter, up] : localUp) {
    adaptersSeen_.insert(adapter);
    families.Add("quillstream_local_device_up",
                 "1 when the local powerline device behind the interface answered in the last "
                 "scan cycle, 0 when it did not or the interface has gone",
                 kGauge, {{"adapter", adapter}}, up ? 1 : 0);
  }

  const int selected = engine.selectedAdapter;
  if (selected >= 0 && selected < engine.adapterCount && selected < kMaxAdapters) {
    const DeviceTable& table = engine.tables[selected];
    const std::string adapter = LabelText(engine.adapters[selected].name);
    auto labelsOf = [&adapter](const uint8_t* mac) {
      return Labels{{"adapter", adapter}, {"mac", MacText(mac)}, {"name", DeviceName(mac)}};
    };
    const bool localPresent = table.localPresent != 0 && MacIsSet(table.localMac);
    auto isLocal = [&](const uint8_t* mac) {
      return localPresent && std::memcmp(mac, table.localMac, 6) == 0;
    };

    // Remote devices only: the table's, then those the database knows that the table does not
    // hold, which are absent.
    std::map<Labels, const RemoteDevice*> remotes;
    for (const RemoteDevice& device : table.devices)
      if (MacIsSet(device.mac) && !isLocal(device.mac)) remotes[labelsOf(device.mac)] = &device;
    const DeviceDatabase& database = Database();
    for (int i = 0; i < database.count && i < kEntryCapacity; ++i) {
      const DeviceEntry& entry = database.entries[i];
      if (MacIsSet(entry.mac) && !isLocal(entry.mac)) remotes.emplace(labelsOf(entry.mac), nullptr);
    }
    for (const auto& [labels, device] : remotes) {
      const bool present = device != nullptr && device->present != 0;
      families.Add("quillstream_device_present",
                   "1 when the remote powerline device answered in the last scan cycle, else 0",
                   kGauge, labels, present ? 1 : 0);
    }
    for (const auto& [labels, device] : remotes) {
      if (device == nullptr || device->present == 0 || device->stats.current == 0) continue;
      families.Add("quillstream_device_rate_bytes_per_second",
                   "Data rate of the powerline link to the remote device, in bytes per second",
                   kGauge, labels, BytesPerSecond(device->stats.current));
    }
    for (const auto& [labels, device] : remotes) {
      if (device == nullptr || device->present == 0) continue;
      families.Add("quillstream_device_fails_total",
                   "Failed transmissions on the link, as the local device counts them (starts "
                   "again from 0 when the device restarts)",
                   kCounter, labels, device->stats.fails);
    }
    for (const auto& [labels, device] : remotes) {
      if (device == nullptr || device->present == 0) continue;
      families.Add("quillstream_device_drops_total",
                   "Dropped frames on the link, as the local device counts them (starts again "
                   "from 0 when the device restarts)",
                   kCounter, labels, device->stats.drops);
    }
    if (localPresent)
      families.Add("quillstream_local_average_rate_bytes_per_second",
                   "Average data rate of the local powerline device over its links, in bytes per "
                   "second",
                   kGauge, labelsOf(table.localMac), BytesPerSecond(table.localStats.current));
  }
  PublishAv(families, avAdaptersSeen_);
  families.Add(kScanning, kScanningHelp, kGauge, {}, 1);
  server_->snapshot->Replace(families.Take());
}

void MetricsEndpoint::Withdraw() {
  Families families;
  families.Add(kScanning, kScanningHelp, kGauge, {}, 0);
  server_->snapshot->Replace(families.Take());
}

}  // namespace qs
