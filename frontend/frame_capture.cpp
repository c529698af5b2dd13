#include "frontend/frame_capture.h"

#include <pcap/pcap.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>

#include "engine/frames.h"

namespace qs {

namespace {

constexpr size_t kSnapLength = 65535;
constexpr size_t kParamBlockAt = 18;  // the block follows the reply's first data byte
constexpr size_t kParamBlockBytes = 50;

void Fill(uint8_t* frame, size_t length, size_t from, size_t count) {
  if (from >= length) return;
  std::memset(frame + from, kCaptureKeyFiller, std::min(count, length - from));
}

bool IsManagementFrame(const uint8_t* frame, size_t length) {
  return length > kOffsetType && frame[kOffsetEthertype] == (kMgmtEthertype >> 8) &&
         frame[kOffsetEthertype + 1] == (kMgmtEthertype & 0xFF);
}

}  // namespace

void RedactKeys(uint8_t* frame, size_t length) {
  if (!IsManagementFrame(frame, length)) return;
  switch (frame[kOffsetType]) {
    case kEntrySetKey:
      Fill(frame, length, kOffsetData + 1, 8);
      break;
    case kEntryRekey:
      Fill(frame, length, 19, 8);  // the device key
      Fill(frame, length, 33, 8);  // the network key of the embedded key entry
      break;
    case kEntryParamBlock:
      // Only a reply carries a block; a read request is a few bytes of padding.
      if (length >= kParamBlockAt + kParamBlockBytes) {
        Fill(frame, length, kParamBlockAt + 6, 8);
        Fill(frame, length, kParamBlockAt + 15, 8);
      }
      break;
    default:
      break;
  }
}

std::unique_ptr<CaptureBackend> CaptureBackend::Create(std::unique_ptr<AdapterBackend> inner,
                                                       const std::string& path, bool keepKeys,
                                                       std::string& error) {
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, static_cast<int>(kSnapLength));
  if (dead == nullptr) {
    error = "the capture library cannot write Ethernet captures";
    return nullptr;
  }
  pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
  if (dumper == nullptr) {
    error = pcap_geterr(dead);
    pcap_close(dead);
    return nullptr;
  }
  return std::unique_ptr<CaptureBackend>(
      new CaptureBackend(std::move(inner), dead, dumper, keepKeys));
}

CaptureBackend::~CaptureBackend() {
  pcap_dump_close(dumper_);
  pcap_close(dead_);
}

bool CaptureBackend::Send(int handle, const uint8_t* frame, size_t length) {
  const bool sent = inner_->Send(handle, frame, length);
  if (sent) Write(frame, length);
  return sent;
}

bool CaptureBackend::Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) {
  if (!inner_->Receive(handle, frame, capacity, length)) return false;
  Write(frame, std::min(length, capacity));
  return true;
}

void CaptureBackend::Write(const uint8_t* frame, size_t length) {
  std::vector<uint8_t> copy(frame, frame + std::min(length, kSnapLength));
  if (!keepKeys_) RedactKeys(copy.data(), copy.size());
  pcap_pkthdr header{};
  gettimeofday(&header.ts, nullptr);
  header.caplen = static_cast<bpf_u_int32>(copy.size());
  header.len = static_cast<bpf_u_int32>(length);
  pcap_dump(reinterpret_cast<u_char*>(dumper_), &header, copy.data());
  // Flushed at once, so an interrupted run leaves a readable file.
  pcap_dump_flush(dumper_);
}

}  // namespace qs
