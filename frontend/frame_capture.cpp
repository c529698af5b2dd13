/*
 * Records the traffic of another adapter backend in a pcap file while passing it through. Create
 * opens the file and takes over the inner backend; Send and Receive then forward to that backend
 * and hand each frame that went through to Write. Write works on a private copy, in which
 * RedactKeys overwrites the key fields unless keys are to be kept, so callers and the network see
 * the frame unaltered.
 */
#include "frontend/frame_capture.h"

#include <pcap/pcap.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/safe_file.h"
#include "protocol/av_frames.h"
#include "protocol/frame_io.h"

namespace qs {

namespace {
constexpr size_t kSnapLength = 65535;
}  // namespace

void RedactKeys(uint8_t* frame, size_t length) {
  // AV key frames are handled first and return, as the entry types below apply only to frames that
  // IsManagement accepts.
  if (const auto av = ReadAvVendorHeader(frame, length, kAvSetKey | kAvRequest)) {
    FrameWriter writer(frame, length);
    writer.Fill(Within(av->payloadOffset, kAvSetKeyNmk), kCaptureKeyFiller);
    writer.Fill(Within(av->payloadOffset, kAvSetKeyDak), kCaptureKeyFiller);
    return;
  }
  const FrameReader reader(frame, length);
  if (!reader.IsManagement()) return;
  FrameWriter writer(frame, length);
  switch (reader.Byte(kEntryTypeField)) {
    case kEntrySetKey:
      writer.Fill(kSetKeyField, kCaptureKeyFiller);
      break;
    case kEntryRekey:
      writer.Fill(kRekeyDeviceKeyField, kCaptureKeyFiller);
      writer.Fill(kRekeyNetworkKeyField, kCaptureKeyFiller);  // of the embedded key entry
      break;
    case kEntryParamBlock:
      // Only a reply carries a block; a read request is a few bytes of padding.
      if (reader.Holds(kParamBlockField)) {
        writer.Fill(Within(kParamBlockReplyOffset, kBlockReportedKey), kCaptureKeyFiller);
        writer.Fill(Within(kParamBlockReplyOffset, kBlockBroadcastKey), kCaptureKeyFiller);
      }
      break;
    default:
      break;
  }
}

// The inner backend is taken by value, so when Create fails it is destroyed and the caller does
// not get it back.
std::unique_ptr<CaptureBackend> CaptureBackend::Create(std::unique_ptr<AdapterBackend> inner,
                                                       const std::string& path, bool keepKeys,
                                                       std::string& error) {
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, static_cast<int>(kSnapLength));
  if (dead == nullptr) {
    error = "the capture library cannot write Ethernet captures";
    return nullptr;
  }
  // A file the user named: a symbolic link, device or pipe under the name is refused.
  std::string reason;
  std::FILE* file = CreateOutputStream(path, reason);
  if (file == nullptr) {
    error = path + ": " + reason;
    pcap_close(dead);
    return nullptr;
  }
  pcap_dumper_t* dumper = pcap_dump_fopen(dead, file);
  if (dumper == nullptr) {
    // The error text lives inside the pcap handle, so it is copied out before the handle is
    // closed. The file still belongs to this function here and needs its own fclose.
    error = pcap_geterr(dead);
    std::fclose(file);
    pcap_close(dead);
    return nullptr;
  }
  return std::unique_ptr<CaptureBackend>(
      new CaptureBackend(std::move(inner), dead, dumper, keepKeys));
}

CaptureBackend::~CaptureBackend() {
  // Closing the dumper also closes the file stream it was given, so no separate fclose follows.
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
  // Bounded by the capacity, so a larger reported length cannot make Write read past the caller's
  // buffer.
  Write(frame, std::min(length, capacity));
  return true;
}

void CaptureBackend::Write(const uint8_t* frame, size_t length) {
  std::vector<uint8_t> copy(frame, frame + std::min(length, kSnapLength));
  if (!keepKeys_) RedactKeys(copy.data(), copy.size());
  pcap_pkthdr header{};
  gettimeofday(&header.ts, nullptr);
  header.caplen = static_cast<bpf_u_int32>(copy.size());
  // The full length is kept beside the stored one: a sent frame of 70000 bytes gets caplen 65535
  // and len 70000, which marks it as cut.
  header.len = static_cast<bpf_u_int32>(length);
  pcap_dump(reinterpret_cast<u_char*>(dumper_), &header, copy.data());
  // Flushed at once, so an interrupted run leaves a readable file.
  pcap_dump_flush(dumper_);
}

}  // namespace qs
