// The adapter backend of the window, the CLI and quillstream-probe: raw frames go through
// quillstream-link, the small helper that alone carries CAP_NET_RAW, over a socket pair. The
// helper is started at the first enumeration (and again there when it has ended). Requests wait
// for their reply; received frames arrive on their own, several per message, and are queued per
// handle, so Receive never blocks. Frames to send are gathered and go to the helper several per
// message, without waiting for an answer: at Flush, when the batch is full, and before any other
// request or receive, so they never overtake or trail what the program does next. A frame the
// helper then refuses (a source address it does not allow on that interface) or fails to send
// is reported by LastError.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"
#include "adapter/link_helper_process.h"
#include "adapter/link_protocol.h"

namespace qs {

class LinkBackend : public AdapterBackend {
 public:
  // With no names: every interface the helper finds usable. With names: exactly those, in that
  // order, when they are Ethernet-type interfaces. `helper` empty: the one FindLinkHelper finds.
  explicit LinkBackend(std::vector<std::string> interfaces = {},
                       std::filesystem::path helper = FindLinkHelper());
  ~LinkBackend() override;
  LinkBackend(const LinkBackend&) = delete;
  LinkBackend& operator=(const LinkBackend&) = delete;

  bool Enumerate(std::vector<std::string>& names) override;
  int Open(const std::string& name) override;
  void Close(int handle) override;
  void ReleaseIdle() override;
  bool QueryMac(int handle, uint8_t mac[6]) override;
  // Only kHomePlugFrameFilter, or a filter of the shape of kManagementFrameFilter for a HomePlug
  // ethertype: the helper builds and installs it itself.
  bool InstallFilter(int handle, const FilterInstruction* program, size_t count) override;
  bool SetPromiscuous(int handle, bool on) override;
  // True when the frame is taken for sending: a frame that is not a HomePlug frame from an
  // individual address of at most 1514 bytes is refused here at once.
  bool Send(int handle, const uint8_t* frame, size_t length) override;
  void Flush() override;
  bool Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) override;
  std::string ReceiveError(int handle) const override;
  std::string LastError() const override { return lastError_; }
  std::string AccessProblem() const override { return accessProblem_; }

  // Starts the helper unless it runs; false (LastError or AccessProblem say why) when it cannot.
  bool Start();
  // The helper's capabilities for raw frames (kLinkHasNetRaw), once started.
  uint8_t HelperPermissions() const { return permissions_; }
  const std::filesystem::path& HelperPath() const { return helper_; }
  // What the helper counted on an open handle; false when it cannot tell.
  bool HelperCounters(int handle, LinkCounters& counters);

 private:
  struct Handle {
    std::string name;
    std::array<uint8_t, 6> mac{};
    std::deque<std::vector<uint8_t>> frames;
    std::string receiveError;
  };
  void Stop(const std::string& why);
  // Sends `request` and waits for its reply, queueing the frames that come first. False, with
  // LastError set, when the helper is gone or did not answer.
  bool Exchange(const LinkMessage& request, LinkMessage& reply);
  // Exchange, then false with LastError (and AccessProblem for a permission) on a Failed reply.
  bool Ask(const LinkMessage& request, LinkMessage& reply);
  // Reads one message within `timeoutMs`: 1 when one came, 0 when none did, -1 when the helper
  // is gone (it is stopped then).
  int ReadMessage(int timeoutMs, LinkMessage& message);
  // Queues frames, a receive failure or takes note of a send failure; false for any other
  // message.
  bool Take(LinkMessage& message);
  void ReadWaiting();
  // Writes one encoded message to the helper; false (the helper stopped) when it cannot.
  bool Write(const LinkMessage& message);
  Handle* Find(int handle);

  std::vector<std::string> requested_;
  std::filesystem::path helper_;
  LinkHelperProcess process_;
  uint8_t permissions_ = 0;
  std::map<int, Handle> handles_;
  LinkBatch sending_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> encoded_;
  std::string lastError_;
  std::string accessProblem_;
};

}  // namespace qs
