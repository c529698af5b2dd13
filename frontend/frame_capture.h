// --capture: an adapter backend that passes everything to the real one and writes every frame
// sent and received to a pcap file (Ethernet link type) that Wireshark and tshark read. Key
// material is overwritten with a fixed filler in the file unless keys were asked for; the frames
// on the wire are unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"

typedef struct pcap pcap_t;
typedef struct pcap_dumper pcap_dumper_t;

namespace qs {

constexpr uint8_t kCaptureKeyFiller = 0xAA;

// Overwrites the keys a management frame carries: the key of a key installation (entry type 4,
// data bytes 1 to 8), the device key and the embedded network key of a re-key frame (type 20),
// and the two key fields of a parameter block reply (type 25, block bytes 6 to 13 and 15 to 22);
// and the NMK and DAK of a HomePlug AV set-key request (VS_SET_KEY). Never touches a byte beyond
// `length`.
void RedactKeys(uint8_t* frame, size_t length);

class CaptureBackend : public AdapterBackend {
 public:
  // Opens `path` for writing; nullptr with `error` set when it cannot be created.
  static std::unique_ptr<CaptureBackend> Create(std::unique_ptr<AdapterBackend> inner,
                                                const std::string& path, bool keepKeys,
                                                std::string& error);
  ~CaptureBackend() override;
  CaptureBackend(const CaptureBackend&) = delete;
  CaptureBackend& operator=(const CaptureBackend&) = delete;

  bool Enumerate(std::vector<std::string>& names) override { return inner_->Enumerate(names); }
  int Open(const std::string& name) override { return inner_->Open(name); }
  void Close(int handle) override { inner_->Close(handle); }
  void ReleaseIdle() override { inner_->ReleaseIdle(); }
  bool QueryMac(int handle, uint8_t mac[6]) override { return inner_->QueryMac(handle, mac); }
  bool InstallFilter(int handle, const FilterInstruction* program, size_t count) override {
    return inner_->InstallFilter(handle, program, count);
  }
  bool SetPromiscuous(int handle, bool on) override { return inner_->SetPromiscuous(handle, on); }
  bool Send(int handle, const uint8_t* frame, size_t length) override;
  bool Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) override;
  std::string ReceiveError(int handle) const override { return inner_->ReceiveError(handle); }
  std::string LastError() const override { return inner_->LastError(); }
  std::string AccessProblem() const override { return inner_->AccessProblem(); }

  AdapterBackend& Inner() { return *inner_; }

 private:
  CaptureBackend(std::unique_ptr<AdapterBackend> inner, pcap_t* dead, pcap_dumper_t* dumper,
                 bool keepKeys)
      : inner_(std::move(inner)), dead_(dead), dumper_(dumper), keepKeys_(keepKeys) {}
  void Write(const uint8_t* frame, size_t length);

  std::unique_ptr<AdapterBackend> inner_;
  pcap_t* dead_;
  pcap_dumper_t* dumper_;
  bool keepKeys_;
};

}  // namespace qs
