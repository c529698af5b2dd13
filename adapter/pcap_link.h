// The libpcap backend: the host's wired Ethernet interfaces (or the ones named on the command
// line), opened promiscuous with the management-frame filter, read without blocking. A capture
// handle is kept across the engine's close and reopen of the adapters, so promiscuous mode is not
// switched off and on at every scan cycle.
#pragma once

#include <string>
#include <vector>

#include "adapter/adapter_backend.h"

typedef struct pcap pcap_t;

namespace qs {

class PcapBackend : public AdapterBackend {
 public:
  // With no names: every usable wired Ethernet interface (see SurveyInterfaces). With names:
  // exactly those, in that order, when they are Ethernet-type interfaces, whatever their state.
  explicit PcapBackend(std::vector<std::string> interfaces = {});
  ~PcapBackend() override;
  PcapBackend(const PcapBackend&) = delete;
  PcapBackend& operator=(const PcapBackend&) = delete;

  bool Enumerate(std::vector<std::string>& names) override;
  int Open(const std::string& name) override;
  void Close(int handle) override;
  void ReleaseIdle() override;
  // Really closes the kept handles of interfaces not named in `names` (gone, or no longer used).
  void KeepOnly(const std::vector<std::string>& names);
  bool QueryMac(int handle, uint8_t mac[6]) override;
  bool InstallFilter(int handle, const FilterInstruction* program, size_t count) override;
  bool SetPromiscuous(int handle, bool on) override;
  bool Send(int handle, const uint8_t* frame, size_t length) override;
  bool Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) override;
  std::string ReceiveError(int handle) const override;
  // A descriptor that polls readable when frames may be waiting on an open handle; -1 when the
  // handle is not open.
  int SelectableFd(int handle);

  std::string LastError() const override { return lastError_; }
  std::string AccessProblem() const override { return accessProblem_; }

 private:
  struct Capture {
    std::string name;
    pcap_t* pcap = nullptr;    // nullptr once really closed
    bool active = false;       // false while idle between the engine's close and reopen
    std::string receiveError;  // of the last receive, empty when it did not fail
    // The filter in place: installing the same one again (at each reopen of a kept handle) is
    // skipped, as each installation has the kernel check and compile it anew.
    std::vector<FilterInstruction> filter;
  };
  Capture* Find(int handle);
  void Fail(std::string message);

  std::vector<std::string> requested_;
  std::vector<Capture> captures_;  // a handle is an index here
  std::string lastError_;
  std::string accessProblem_;
};

// "Raw frames need the capability CAP_NET_RAW; grant it with: sudo setcap cap_net_raw+ep
// <program>", naming this program or the one given. Receiving, promiscuous reception (a packet
// socket membership), the kernel filter and sending need no other capability.
std::string PermissionAdvice();
std::string PermissionAdvice(const std::string& program);

}  // namespace qs
