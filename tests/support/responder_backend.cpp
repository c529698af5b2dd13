/*
 * Lets a test play the remote device on top of the scripted backend. Send records a frame and then
 * shows it to the responder, which may call QueueAfter; Receive first moves the replies that have
 * come due into the scripted queues and then reads from those.
 */
#include "tests/support/responder_backend.h"

#include <algorithm>
#include <memory>

#include "adapter/adapter_link.h"
#include "platform/clock.h"

namespace qs::test {

bool ResponderBackend::Send(int handle, const uint8_t* frame, size_t length) {
  if (!ScriptedBackend::Send(handle, frame, length)) return false;
  if (responder) {
    // A copy, because the responder may send again, and growing `sent` would invalidate a
    // reference into it.
    const SentFrame last = sent.back();
    responder(last.adapter, last.bytes);
  }
  return true;
}

bool ResponderBackend::Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) {
  const uint64_t now = CurrentClock().NowMs();
  // Due frames move to the scripted queues in the order they were queued.
  auto due = std::stable_partition(delayed_.begin(), delayed_.end(),
                                   [now](const Delayed& d) { return d.dueMs <= now; });
  std::vector<Delayed> ready(std::make_move_iterator(delayed_.begin()),
                             std::make_move_iterator(due));
  delayed_.erase(delayed_.begin(), due);
  for (Delayed& d : ready) Queue(d.adapter, std::move(d.frame));
  return ScriptedBackend::Receive(handle, frame, capacity, length);
}

void ResponderBackend::QueueAfter(const std::string& adapter, uint32_t delayMs, Bytes frame) {
  delayed_.push_back(Delayed{CurrentClock().NowMs() + delayMs, adapter, std::move(frame)});
}

std::vector<Bytes> ResponderBackend::SentOfType(uint8_t type) const {
  std::vector<Bytes> frames;
  for (const SentFrame& s : sent)
    if (s.bytes.size() > 15 && s.bytes[15] == type) frames.push_back(s.bytes);
  return frames;
}

Bytes MgmtFrame(const Bytes& destination, const Bytes& source, uint8_t type, uint8_t length,
                const Bytes& data) {
  Bytes frame(destination.begin(), destination.end());
  frame.insert(frame.end(), source.begin(), source.end());
  // With six-byte addresses the type lands at offset 15, where SentOfType looks, and data starts
  // at 17. The length byte is written as given, not checked against `data`.
  frame.insert(frame.end(), {0x88, 0x7B, 0x01, type, length});
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

ResponderBackend& InstallResponderBackend(int adapterCount) {
  auto backend = std::make_unique<ResponderBackend>();
  for (int i = 0; i < adapterCount; ++i) {
    ScriptedBackend::Adapter adapter;
    adapter.name = "eth" + std::to_string(i);
    adapter.mac = {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<uint8_t>(i + 1)};
    backend->adapters.push_back(adapter);
  }
  ResponderBackend& ref = *backend;
  SetAdapterBackend(std::move(backend));
  OpenAllAdapters();
  return ref;
}

}  // namespace qs::test
