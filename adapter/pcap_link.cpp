/*
 * Captures and sends raw frames through libpcap, one capture per interface. A handle is an index
 * into `captures_`, and a slot is free (no pcap), active or idle: Open makes it active, Close only
 * marks it idle, and ReleaseIdle, Enumerate or the destructor close the pcap. Calls on a handle go
 * through Find, which treats an idle slot as closed, except ReceiveError. Failures are kept as
 * text in `lastError_`, and a denied permission also in `accessProblem_`.
 */
#include "adapter/pcap_link.h"

#include <pcap/pcap.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "adapter/interface_survey.h"

namespace qs {

namespace {

// Enough for any frame the receive slots can hold.
constexpr int kSnapLength = 2048;
// Frames queued on a kept handle while it was idle are dropped at reopen, a bounded number so a
// flooded interface cannot hold the thread.
constexpr int kMaxDrainedFrames = 65536;

std::string ProgramPath() {
  char path[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // The placeholder keeps the command in PermissionAdvice readable when the path cannot be read.
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "<program>";
}

// Depends on the non-blocking mode set in Open: once the queue is empty pcap_next_ex returns 0 and
// the loop ends. An error ends it too and is not reported here.
void Drain(pcap_t* pcap) {
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  for (int i = 0; i < kMaxDrainedFrames && pcap_next_ex(pcap, &header, &data) == 1; ++i) {
  }
}

}  // namespace

std::string PermissionAdvice() {
  return PermissionAdvice(ProgramPath());
}

std::string PermissionAdvice(const std::string& program) {
  return "Raw frames need the capability CAP_NET_RAW; grant it with: sudo setcap cap_net_raw+ep " +
         program;
}

PcapBackend::PcapBackend(std::vector<std::string> interfaces) : requested_(std::move(interfaces)) {}

PcapBackend::~PcapBackend() {
  for (Capture& capture : captures_)
    if (capture.pcap != nullptr) pcap_close(capture.pcap);
}

// Null for a number out of range, a free slot or an idle one, so a caller that kept a handle after
// Close gets a failure and does not touch the kept capture.
PcapBackend::Capture* PcapBackend::Find(int handle) {
  if (handle < 0 || handle >= static_cast<int>(captures_.size())) return nullptr;
  Capture& capture = captures_[handle];
  return capture.pcap != nullptr && capture.active ? &capture : nullptr;
}

void PcapBackend::Fail(std::string message) {
  lastError_ = std::move(message);
}

// Requested names that are not Ethernet interfaces are left out with a note in `lastError_`, yet
// the result is still true; only a failed survey gives false, and the idle captures then stay as
// they are.
bool PcapBackend::Enumerate(std::vector<std::string>& names) {
  accessProblem_.clear();
  names.clear();
  if (requested_.empty()) {
    std::vector<InterfaceVerdict> verdicts;
    if (!SurveyInterfaces(verdicts)) {
      Fail("cannot list the network interfaces in " + kInterfaceDirectory.string());
      return false;
    }
    for (const InterfaceVerdict& verdict : verdicts)
      if (verdict.use == InterfaceUse::Used) names.push_back(verdict.name);
  } else {
    for (const std::string& name : requested_) {
      // A name requested twice is listed once, at its first place.
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      if (IsEthernetInterface(name))
        names.push_back(name);
      else
        Fail(name + ": no such Ethernet interface");
    }
  }
  // Kept handles of interfaces that are no longer listed are closed for real now.
  KeepOnly(names);
  return true;
}

void PcapBackend::KeepOnly(const std::vector<std::string>& names) {
  for (Capture& capture : captures_) {
    if (capture.pcap == nullptr || capture.active) continue;
    if (std::find(names.begin(), names.end(), capture.name) != names.end()) continue;
    pcap_close(capture.pcap);
    // The slot is emptied, not erased: erasing would shift the index, and so the handle, of those
    // behind it.
    capture.pcap = nullptr;
  }
}

// An interface has at most one capture. Opening it again while it is active returns the same
// handle without counting, so a single Close ends it for both users.
int PcapBackend::Open(const std::string& name) {
  for (size_t i = 0; i < captures_.size(); ++i) {
    Capture& capture = captures_[i];
    if (capture.pcap == nullptr || capture.name != name) continue;
    if (!capture.active) {
      Drain(capture.pcap);
      capture.active = true;
    }
    return static_cast<int>(i);
  }
  if (!IsEthernetInterface(name)) {
    Fail(name + ": no such Ethernet interface");
    return -1;
  }
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* pcap = pcap_create(name.c_str(), error);
  if (pcap == nullptr) {
    Fail(name + ": " + error);
    return -1;
  }
  // libpcap takes these settings only between pcap_create and pcap_activate. Immediate mode hands
  // over each frame on arrival instead of letting the buffer gather several.
  pcap_set_snaplen(pcap, kSnapLength);
  pcap_set_promisc(pcap, 1);
  pcap_set_immediate_mode(pcap, 1);
  // Negative values are errors; positive ones are warnings, and the capture is usable with them.
  int status = pcap_activate(pcap);
  std::string problem;
  if (status == PCAP_ERROR_PERM_DENIED) {
    problem = "permission denied";
    accessProblem_ =
        "Cannot open the network interface " + name + ": permission denied. " + PermissionAdvice();
  } else if (status < 0) {
    problem = pcap_geterr(pcap);
    if (problem.empty()) problem = pcap_statustostr(status);
  } else if (pcap_datalink(pcap) != DLT_EN10MB) {
    problem = "not an Ethernet interface";
  } else if (pcap_setnonblock(pcap, 1, error) < 0) {
    problem = error;
  } else if (pcap_setdirection(pcap, PCAP_D_IN) < 0) {
    // Without it our own sends would come back as received frames.
    problem = pcap_geterr(pcap);
  }
  if (!problem.empty()) {
    // `problem` is a copy of the error text, which has to be fetched before pcap_close because
    // pcap_geterr points into the pcap.
    Fail(name + ": " + problem);
    pcap_close(pcap);
    return -1;
  }
  // The lowest free slot is used first: with 0 and 2 taken, the new handle is 1. A number can
  // therefore stand for another interface once its old capture has been closed for real.
  auto free = std::find_if(captures_.begin(), captures_.end(),
                           [](const Capture& capture) { return capture.pcap == nullptr; });
  if (free == captures_.end()) free = captures_.insert(captures_.end(), Capture{});
  *free = Capture{name, pcap, true, {}, {}};
  return static_cast<int>(free - captures_.begin());
}

void PcapBackend::Close(int handle) {
  // Kept open but idle: a later Open of the same interface takes it up again, a vanished
  // interface's handle is closed at the next enumeration.
  if (Capture* capture = Find(handle)) capture->active = false;
}

// Unlike KeepOnly, this closes idle captures whether or not their interface is still listed;
// active ones stay open.
void PcapBackend::ReleaseIdle() {
  for (Capture& capture : captures_) {
    if (capture.pcap == nullptr || capture.active) continue;
    pcap_close(capture.pcap);
    capture.pcap = nullptr;
  }
}

bool PcapBackend::QueryMac(int handle, uint8_t mac[6]) {
  Capture* capture = Find(handle);
  std::array<uint8_t, 6> address{};
  // The address is read by interface name at each call, not remembered from Open. `mac` is written
  // only on success.
  if (capture == nullptr || !ReadInterfaceMac(capture->name, address)) return false;
  std::memcpy(mac, address.data(), 6);
  return true;
}

// Remembers the installed program and skips libpcap when the same one comes again. Close keeps
// both the filter and this copy, so a reopened interface with an unchanged filter costs only the
// comparison.
bool PcapBackend::InstallFilter(int handle, const FilterInstruction* program, size_t count) {
  Capture* capture = Find(handle);
  if (capture == nullptr || program == nullptr || count == 0) return false;
  const auto same = [](const FilterInstruction& a, const FilterInstruction& b) {
    return a.code == b.code && a.jt == b.jt && a.jf == b.jf && a.k == b.k;
  };
  // With both ends given, std::equal also compares the lengths, so a program that merely begins
  // like the installed one is not taken for it.
  if (std::equal(program, program + count, capture->filter.begin(), capture->filter.end(), same))
    return true;
  std::vector<bpf_insn> instructions(count);
  for (size_t i = 0; i < count; ++i)
    instructions[i] = bpf_insn{program[i].code, program[i].jt, program[i].jf, program[i].k};
  bpf_program filter{static_cast<u_int>(count), instructions.data()};
  if (pcap_setfilter(capture->pcap, &filter) < 0) {
    // Forgetting the old program makes the next call try again even if it asks for that one.
    capture->filter.clear();
    Fail(capture->name + ": " + pcap_geterr(capture->pcap));
    return false;
  }
  capture->filter.assign(program, program + count);
  return true;
}

bool PcapBackend::SetPromiscuous(int handle, bool) {
  // The handle was activated promiscuous and stays so while it is kept; closing it for real ends
  // promiscuous reception. Switching here would toggle it at every reopen of the adapters.
  return Find(handle) != nullptr;
}

bool PcapBackend::Send(int handle, const uint8_t* frame, size_t length) {
  Capture* capture = Find(handle);
  if (capture == nullptr) return false;
  // pcap_inject returns the number of bytes written, so a short write counts as a failure just
  // like an error.
  if (pcap_inject(capture->pcap, frame, length) != static_cast<int>(length)) {
    Fail(capture->name + ": " + pcap_geterr(capture->pcap));
    return false;
  }
  return true;
}

// The descriptor belongs to the pcap and is closed with it, so the caller may wait on it but not
// close it.
int PcapBackend::SelectableFd(int handle) {
  Capture* capture = Find(handle);
  return capture != nullptr ? pcap_get_selectable_fd(capture->pcap) : -1;
}

std::string PcapBackend::ReceiveError(int handle) const {
  if (handle < 0 || handle >= static_cast<int>(captures_.size())) return {};
  return captures_[handle].receiveError;
}

// False with an empty ReceiveError means that no frame is waiting; with a text, that reading
// failed. `length` is set only on true.
bool PcapBackend::Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) {
  Capture* capture = Find(handle);
  if (capture == nullptr) return false;
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  int status = pcap_next_ex(capture->pcap, &header, &data);
  // Cleared on each attempt, so an old failure does not outlast a later read that works.
  capture->receiveError.clear();
  if (status != 1) {
    if (status < 0) {
      capture->receiveError = capture->name + ": " + pcap_geterr(capture->pcap);
      Fail(capture->receiveError);
    }
    return false;
  }
  // A frame longer than the buffer is cut and its rest lost: 2000 captured bytes with a capacity
  // of 1514 give a length of 1514. The copy is needed because `data` is valid only until the next
  // read.
  length = std::min(capacity, static_cast<size_t>(header->caplen));
  std::memcpy(frame, data, length);
  return true;
}

}  // namespace qs
