/*
 * Carries frames between the host side and the simulated network, using an adapter's index in the
 * network directly as its handle. Open clears the handle's state, InstallFilter then gives it a
 * filter program, Send hands frames to the network, and Receive takes due replies out and runs
 * that program over them. The network is shared with the caller of UseSimulatedNetwork, who can
 * inspect it or inject frames while the backend runs.
 */
#include "sim/sim_link.h"

#include <pcap/bpf.h>

#include <algorithm>
#include <cstring>

#include "adapter/adapter_link.h"

namespace qs {

namespace {

// Runs a classic BPF program over a frame; true when it accepts the frame.
bool FilterPasses(const std::vector<FilterInstruction>& program,
                  const std::vector<uint8_t>& frame) {
  if (program.empty()) return true;
  std::vector<bpf_insn> code(program.size());
  for (size_t i = 0; i < program.size(); ++i)
    code[i] = bpf_insn{program[i].code, program[i].jt, program[i].jf, program[i].k};
  // A program that libpcap finds invalid accepts nothing, so under such a filter just the
  // unfiltered replies get through.
  if (!bpf_validate(code.data(), static_cast<int>(code.size()))) return false;
  auto length = static_cast<u_int>(frame.size());
  // bpf_filter returns how many bytes to keep, 0 meaning reject. The length is passed twice
  // because captured size and wire size are the same here.
  return bpf_filter(code.data(), frame.data(), length, length) != 0;
}

}  // namespace

SimBackend::SimBackend(std::shared_ptr<SimNetwork> network) : network_(std::move(network)) {}

bool SimBackend::Valid(int handle) const {
  return handle >= 0 && static_cast<size_t>(handle) < network_->AdapterCount();
}

bool SimBackend::Enumerate(std::vector<std::string>& names) {
  for (size_t i = 0; i < network_->AdapterCount(); ++i)
    if (network_->Adapter(i).present) names.push_back(network_->Adapter(i).name);
  return true;
}

int SimBackend::Open(const std::string& name) {
  int index = network_->AdapterIndex(name);
  if (index < 0 || !network_->Adapter(index).present) return -1;
  // The list grows as adapters are opened: with none opened yet, index 2 makes three slots, two of
  // them closed.
  if (handles_.size() <= static_cast<size_t>(index)) handles_.resize(index + 1);
  handles_[index] = HandleState{};
  handles_[index].open = true;
  // Replies that arrived while the adapter was closed are gone.
  network_->DropDueReplies(index);
  return index;
}

void SimBackend::Close(int handle) {
  if (!IsOpen(handle)) return;
  handles_[handle] = HandleState{};
  // Replies not yet due stay queued and can still be read if the adapter is reopened before their
  // time.
  network_->DropDueReplies(handle);
}

bool SimBackend::IsOpen(int handle) const {
  return Valid(handle) && static_cast<size_t>(handle) < handles_.size() && handles_[handle].open;
}

bool SimBackend::QueryMac(int handle, uint8_t mac[6]) {
  // Needs a known adapter, not an open one.
  if (!Valid(handle)) return false;
  std::memcpy(mac, network_->Adapter(handle).mac.data(), 6);
  return true;
}

bool SimBackend::InstallFilter(int handle, const FilterInstruction* program, size_t count) {
  if (!IsOpen(handle)) return false;
  handles_[handle].filter.assign(program, program + count);
  return true;
}

// Every simulated frame reaches the host adapter anyway: there is nothing to switch.
bool SimBackend::SetPromiscuous(int handle, bool) {
  return IsOpen(handle);
}

bool SimBackend::Send(int handle, const uint8_t* frame, size_t length) {
  if (!IsOpen(handle)) return false;
  network_->Transmit(handle, frame, length);
  return true;
}

bool SimBackend::Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) {
  if (!IsOpen(handle)) return false;
  std::vector<uint8_t> next;
  bool unfiltered = false;
  while (network_->TakeReply(handle, next, unfiltered)) {
    // A reply the filter rejects has already left the queue, so it is gone and the loop tries the
    // next.
    if (!unfiltered && !FilterPasses(handles_[handle].filter, next)) continue;
    length = std::min(capacity, next.size());
    std::memcpy(frame, next.data(), length);
    return true;
  }
  return false;
}

std::shared_ptr<SimNetwork> UseSimulatedNetwork(const SimConfig& config) {
  auto network = std::make_shared<SimNetwork>(config);
  SetAdapterBackend(std::make_unique<SimBackend>(network));
  return network;
}

}  // namespace qs
