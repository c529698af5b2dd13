// Records every frame an interface sees, both directions, into a pcap file for tshark to decode.
#pragma once

#include <pcap/pcap.h>

#include <filesystem>
#include <string>

namespace qs::test {

class PcapRecorder {
 public:
  // Starts capturing; ok() is false, with the reason in error(), when the capture cannot start.
  PcapRecorder(const std::string& interface, const std::filesystem::path& file);
  ~PcapRecorder();
  PcapRecorder(const PcapRecorder&) = delete;
  PcapRecorder& operator=(const PcapRecorder&) = delete;

  bool ok() const { return dumper_ != nullptr; }
  const std::string& error() const { return error_; }
  // Writes every frame captured so far into the file and closes it.
  void Finish();

 private:
  pcap_t* capture_ = nullptr;
  pcap_dumper_t* dumper_ = nullptr;
  std::string error_;
};

}  // namespace qs::test
