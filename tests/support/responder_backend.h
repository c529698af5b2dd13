// A scripted backend that can answer what the engine sends: a responder callback sees every sent
// frame and queues replies, which become readable after a delay on the platform clock (virtual in
// tests). Also builds management frames for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scripted_link.h"

namespace qs::test {

using Bytes = std::vector<uint8_t>;

class ResponderBackend : public ScriptedBackend {
 public:
  // Called after every sent frame with the adapter's name and the frame as it went out.
  using Responder = std::function<void(const std::string& adapter, const Bytes& frame)>;

  bool Send(int handle, const uint8_t* frame, size_t length) override;
  bool Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) override;

  // Queues a frame that becomes readable `delayMs` after now.
  void QueueAfter(const std::string& adapter, uint32_t delayMs, Bytes frame);
  // The sent frames whose type byte (offset 15) is `type`.
  std::vector<Bytes> SentOfType(uint8_t type) const;

  Responder responder;

 private:
  struct Delayed {
    uint64_t dueMs;
    std::string adapter;
    Bytes frame;
  };
  std::vector<Delayed> delayed_;
};

// A management frame: header, one entry of `type` with length byte `length`, then `data`.
Bytes MgmtFrame(const Bytes& destination, const Bytes& source, uint8_t type, uint8_t length,
                const Bytes& data = {});

// Installs a ResponderBackend with adapters "eth0", "eth1", ... of MACs 02:00:00:00:00:01, ...,
// opens them all and returns the backend (owned by the adapter layer).
ResponderBackend& InstallResponderBackend(int adapterCount);

}  // namespace qs::test
