// quillstream-sim: simulated powerline devices answering on a real network interface. The local
// devices of the simulated network (HomePlug 1.0, AV or both) sit on the interface; every HomePlug
// 1.0 or AV management frame that arrives there is answered as the simulated devices answer it.
#include <CLI/CLI.hpp>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"
#include "adapter/adapter_link.h"
#include "adapter/pcap_link.h"
#include "platform/clock.h"
#include "platform/program_version.h"
#include "protocol/frame_io.h"
#include "protocol/mac_text.h"
#include "sim/sim_config.h"
#include "sim/sim_network.h"

namespace {

// The type a signal handler may write to; volatile makes both receive loops in main read it afresh
// on every pass.
volatile std::sig_atomic_t stopRequested = 0;

// Sets the flag and nothing more, because few library calls are allowed inside a signal handler.
// The cleanup is left to main, after its loop.
void RequestStop(int) {
  stopRequested = 1;
}

// What a received AV frame asks for, in a few words.
std::string DescribeAvRequest(const qs::AvHeader& header, const uint8_t* frame, size_t length) {
  // The message type carries its request bits along with the message number, so each case combines
  // the two. Other types, replies included, are shown as a hexadecimal number by the default case.
  switch (header.mmtype) {
    case qs::kAvSoftwareVersion | qs::kAvRequest:
      return "AV version request";
    case qs::kAvNetworkInfo | qs::kAvRequest:
      return "AV network information request";
    case qs::kAvSetKey | qs::kAvRequest: {
      // The result is empty when the frame cannot be read as a set key request, and the address
      // may also be unset. Both cases fall back to the text without a device.
      const std::optional<qs::AvSetKey> key = qs::ReadSetKeyRequest(frame, length);
      if (key && qs::MacIsSet(key->remote.data()))
        return "AV set key for " + qs::MacText(key->remote.data());
      return "AV set key";
    }
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "AV message 0x%04X", header.mmtype);
      return text;
    }
  }
}

// What a received management frame asks for, in a few words.
std::string DescribeRequest(const uint8_t* frame, size_t length) {
  const qs::FrameReader reader(frame, length);
  const int type = reader.Byte(qs::kEntryTypeField);
  const int data = reader.Byte(qs::kFirstDataField);
  // A negative value means the frame ends before this field. Returning here keeps it out of the
  // texts and the bit test below, which use it as a byte.
  if (data < 0) return "short frame";
  char text[64];
  switch (type) {
    case qs::kEntryChannelEstimation:
      return "channel estimation request";
    case qs::kEntryVendor:
      // Vendor frames share one entry type and are told apart by their subtype field; one that
      // matches neither subtype gets the general text.
      if (reader.ByteIs(qs::kVendorSubtypeField, qs::kVendorVersion)) return "version request";
      if (reader.ByteIs(qs::kVendorSubtypeField, qs::kVendorStats))
        return "vendor statistics request";
      return "vendor-specific frame";
    case qs::kEntrySetKey:
      std::snprintf(text, sizeof text, "key installation (select %d)", data);
      return text;
    case qs::kEntryPoll:
      return "poll";
    case qs::kEntryIdentify:
      return "identification request";
    case qs::kEntryRekey:
      return "re-key request";
    case qs::kEntryParamBlock:
      std::snprintf(text, sizeof text, "parameter read (selector 0x%02X)", data);
      return text;
    case qs::kEntryNetworkStats:
      // With bit 7 clear the device clears its counters after replying.
      return (data & qs::kStatsRequestMarker) != 0 ? "network statistics request"
                                                   : "network statistics request and clear";
    case qs::kEntryLocalOverride:
      return "local override";
    default:
      std::snprintf(text, sizeof text, "entry type %d", type);
      return text;
  }
}

// What a received HomePlug 1.0 or AV frame asks for.
std::string DescribeFrame(const uint8_t* frame, size_t length) {
  // The AV header is tried first. Only a frame that does not yield one is read as HomePlug 1.0,
  // whose fields are laid out differently.
  if (const std::optional<qs::AvHeader> av = qs::ReadAvHeader(frame, length))
    return DescribeAvRequest(*av, frame, length);
  return DescribeRequest(frame, length);
}

std::string TimeText() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[32];
  // Local time with milliseconds cut, not rounded: 45,678,901 nanoseconds are printed as .045.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03ld", local.tm_hour, local.tm_min,
                local.tm_sec, now.tv_nsec / 1000000);
  return text;
}

// Replaces the remote devices by `count` generated ones with varied rates; the first ones keep
// the configured devices' identities.
void SetRemoteCount(qs::SimConfig& config, size_t count) {
  // Built apart from config.remotes, which is still read inside the loop. A count below the
  // configured number shortens the list: with 6 configured and a count of 2, the first two remain,
  // and 0 leaves none.
  std::vector<qs::SimDeviceConfig> remotes;
  for (size_t i = 0; i < count; ++i) {
    if (i < config.remotes.size()) {
      remotes.push_back(config.remotes[i]);
      continue;
    }
    // A generated device starts as a copy of the first configured one, or of the defaults when
    // there is none, so the fields not set below keep sensible common values.
    qs::SimDeviceConfig device = config.remotes.empty() ? qs::SimDeviceConfig{} : config.remotes[0];
    // The index fills the last byte, which keeps the generated addresses distinct up to 256
    // devices; --devices stops at kMaxSimRemotes.
    device.mac = {0x00, 0x50, 0xC2, 0x4A, 0x11, static_cast<uint8_t>(i)};
    // Steps down by 2.9 and wraps, staying above 1.5 and at most 14. Index 4 gives 14 - 11.6 =
    // 2.4, and index 5 gives 14 - (14.5 - 12.5) = 12.
    device.rateMbps = 14.0 - std::fmod(static_cast<double>(i) * 2.9, 12.5);
    const std::string number = std::to_string(i + 1);
    // Pads the number to two digits: index 8 ends in "09" and index 9 in "10".
    device.password = "SIM-DEVICE-" + std::string(number.size() < 2 ? 1 : 0, '0') + number;
    device.fails = static_cast<uint16_t>(i * 3);
    device.drops = static_cast<uint16_t>(i);
    remotes.push_back(device);
  }
  config.remotes = remotes;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Simulated HomePlug 1.0 and AV powerline devices answering on a network interface."};
  app.set_version_flag("--version", "quillstream-sim " QS_VERSION);
  std::string interface;
  // Stands for an option that was not given, because 0 is a valid count that removes every remote
  // device.
  int devices = -1;
  std::string kind;
  std::string password;
  std::string configFile;
  bool verbose = false;
  app.add_option("--interface", interface, "Interface the simulated local device is cabled to")
      ->required();
  app.add_option("--devices", devices, "Number of remote devices (0 to 40)")
      ->check(CLI::Range(0, static_cast<int>(qs::kMaxSimRemotes)));
  app.add_option("--kind", kind, "Kind of every simulated device: 1.0 or hs")
      ->check(CLI::IsMember({"1.0", "hs"}));
  // CLI11 takes an empty text from a check as acceptance and any other text as the error to show.
  app.add_option("--password", password,
                 "Device password of every remote device (4 to 24 characters)")
      ->check([](const std::string& text) {
        return text.size() >= 4 && text.size() <= 24 ? std::string()
                                                     : std::string("must have 4 to 24 characters");
      });
  app.add_option("--config", configFile, "Network description (JSON)")->check(CLI::ExistingFile);
  app.add_flag("-v,--verbose", verbose, "One line for every frame answered");
  CLI11_PARSE(app, argc, argv);

  qs::SimConfig config;
  std::string error;
  if (!qs::LoadSimConfig(configFile, config, error)) {
    std::fprintf(stderr, "quillstream-sim: %s\n", error.c_str());
    return 2;
  }
  // The count is applied before the kind and the password, so that those two also reach the
  // devices generated here.
  if (devices >= 0) SetRemoteCount(config, static_cast<size_t>(devices));
  if (!kind.empty()) {
    // The kind changes only the local and remote devices held in local and remotes; the AV devices
    // in avLocal and avRemotes are left alone.
    qs::SimKind simKind = kind == "hs" ? qs::SimKind::HighSpeed : qs::SimKind::HomePlug10;
    for (qs::SimAdapterConfig& adapter : config.adapters)
      if (adapter.local) adapter.local->kind = simKind;
    for (qs::SimDeviceConfig& remote : config.remotes) remote.kind = simKind;
  }
  if (!password.empty())
    for (qs::SimDeviceConfig& remote : config.remotes) remote.password = password;

  // The first adapter with a local device (of either family) becomes the interface; the others
  // are left out.
  qs::SimAdapterConfig* cabled = nullptr;
  for (qs::SimAdapterConfig& adapter : config.adapters)
    if ((adapter.local || adapter.avLocal) && !cabled) cabled = &adapter;
  if (cabled == nullptr) {
    std::fprintf(stderr, "quillstream-sim: the network has no local device\n");
    return 2;
  }
  // A copy is needed because cabled points into config.adapters, which is replaced three lines
  // further down. The only adapter left then has index 0, the index used in all calls to the
  // network below.
  qs::SimAdapterConfig onInterface = *cabled;
  onInterface.name = interface;
  onInterface.present = true;
  config.adapters = {onInterface};

  qs::PcapBackend backend({interface});
  int handle = backend.Open(interface);
  if (handle < 0) {
    std::fprintf(stderr, "quillstream-sim: cannot open %s: %s\n", interface.c_str(),
                 backend.LastError().c_str());
    // The simulator carries no capabilities: on a real interface it runs as root.
    if (!backend.AccessProblem().empty())
      std::fprintf(stderr,
                   "quillstream-sim needs CAP_NET_RAW to answer on a real "
                   "interface: run it with sudo.\n");
    return 1;
  }
  // Done before the network is built from config, so that the simulation starts with the address
  // of the real interface.
  backend.QueryMac(handle, config.adapters[0].mac.data());
  backend.InstallFilter(handle, qs::kHomePlugFrameFilter, 5);
  // Frames for a simulated device carry an address that is not the interface's own, and a network
  // card normally drops those. The mode is switched off again before the handle is closed.
  backend.SetPromiscuous(handle, true);
  qs::SimNetwork network(config);
  network.SetLogLimit(0);  // the frames answered are printed with --verbose, never kept

  // Empty braces clear the flags too, so an interrupted system call is not restarted
  // automatically. Until the handlers are installed, either signal ends the process in the default
  // way.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // A network may have a local device of either family or both, so these two messages are
  // independent and both can appear.
  if (const auto& local = config.adapters[0].local)
    std::fprintf(stderr, "quillstream-sim: local device %s (%s) on %s, %zu remote devices\n",
                 qs::MacText(local->mac.data()).c_str(),
                 local->kind == qs::SimKind::HighSpeed ? "High Speed" : "HomePlug 1.0",
                 interface.c_str(), config.remotes.size());
  if (const auto& avLocal = config.adapters[0].avLocal)
    std::fprintf(
        stderr, "quillstream-sim: local device %s (HomePlug AV) on %s, %zu remote AV devices\n",
        qs::MacText(avLocal->mac.data()).c_str(), interface.c_str(), config.avRemotes.size());

  uint8_t frame[qs::kMaxFrameLength];
  std::vector<uint8_t> reply;
  // Each round first passes on all waiting frames, then sends all replies that are ready.
  // Everything runs on this one thread, so the network needs no locking here.
  while (!stopRequested) {
    bool busy = false;
    size_t length = 0;
    // The flag is tested here as well, or a steady stream of frames could keep this loop running
    // after a stop request.
    while (!stopRequested && backend.Receive(handle, frame, sizeof frame, length)) {
      busy = true;
      size_t replies = network.Transmit(0, frame, length);
      // An Ethernet frame starts with the 6 bytes of the destination address followed by the 6 of
      // the source, hence frame + 6 for the sender. Frames that drew no reply are not printed.
      if (verbose && replies > 0)
        std::printf("%s %s from %s to %s: %zu %s\n", TimeText().c_str(),
                    DescribeFrame(frame, length).c_str(), qs::MacText(frame + 6).c_str(),
                    qs::MacText(frame).c_str(), replies, replies == 1 ? "reply" : "replies");
    }
    bool unfiltered = false;
    while (network.TakeReply(0, reply, unfiltered)) {
      busy = true;
      backend.Send(handle, reply.data(), reply.size());
    }
    // Output to a pipe or file is held in a buffer; flushing each round makes the lines appear as
    // the frames are answered.
    if (verbose) std::fflush(stdout);
    // Pauses only after a round with nothing received and nothing sent. This keeps an idle
    // simulator from using a whole processor without delaying replies under load.
    if (!busy) qs::Sleep(1);
  }
  backend.SetPromiscuous(handle, false);
  backend.Close(handle);
  std::fprintf(stderr, "quillstream-sim: stopped\n");
  return 0;
}
