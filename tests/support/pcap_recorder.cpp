/*
 * Captures an interface through libpcap into a dump file. The constructor activates a non-blocking
 * capture and opens the dump, and Finish drains the waiting frames into it, so the file is
 * complete only after Finish or the destructor.
 */
#include "tests/support/pcap_recorder.h"

namespace qs::test {

PcapRecorder::PcapRecorder(const std::string& interface, const std::filesystem::path& file) {
  char error[PCAP_ERRBUF_SIZE] = {};
  capture_ = pcap_create(interface.c_str(), error);
  if (capture_ == nullptr) {
    error_ = error;
    return;
  }
  pcap_set_immediate_mode(capture_, 1);
  pcap_set_snaplen(capture_, 2048);
  if (pcap_activate(capture_) != 0) {
    error_ = pcap_geterr(capture_);
    return;
  }
  // Frames wait in the kernel's buffer until Finish takes them.
  pcap_setnonblock(capture_, 1, error);
  dumper_ = pcap_dump_open(capture_, file.c_str());
  if (dumper_ == nullptr) error_ = pcap_geterr(capture_);
}

PcapRecorder::~PcapRecorder() {
  Finish();
  if (capture_ != nullptr) pcap_close(capture_);
}

void PcapRecorder::Finish() {
  if (dumper_ == nullptr) return;
  // Non-blocking, so a dispatch returns 0 once nothing is waiting and a negative value on error;
  // either ends the loop.
  while (pcap_dispatch(capture_, -1, pcap_dump, reinterpret_cast<u_char*>(dumper_)) > 0) {
  }
  pcap_dump_close(dumper_);
  dumper_ = nullptr;
}

}  // namespace qs::test
