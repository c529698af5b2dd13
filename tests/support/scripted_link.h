// A backend for tests: a fixed list of adapters, every sent frame recorded, and received frames
// queued by the test.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"

namespace qs {

class ScriptedBackend : public AdapterBackend {
 public:
  struct Adapter {
    std::string name;
    std::array<uint8_t, 6> mac{};
    bool opens = true;
  };
  struct SentFrame {
    std::string adapter;
    std::vector<uint8_t> bytes;
  };

  bool Enumerate(std::vector<std::string>& names) override;
  int Open(const std::string& name) override;
  void Close(int handle) override;
  bool QueryMac(int handle, uint8_t mac[6]) override;
  bool InstallFilter(int handle, const FilterInstruction* program, size_t count) override;
  bool SetPromiscuous(int handle, bool on) override;
  bool Send(int handle, const uint8_t* frame, size_t length) override;
  bool Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) override;
  std::string ReceiveError(int handle) const override;
  std::string LastError() const override { return lastError; }
  std::string AccessProblem() const override { return accessProblem; }

  // Queues a frame to be received on the named adapter.
  void Queue(const std::string& adapter, std::vector<uint8_t> frame);

  std::vector<Adapter> adapters;
  bool enumerationFails = false;
  std::vector<SentFrame> sent;
  std::vector<std::string> opened;  // adapter names in the order they were opened
  int filtersInstalled = 0;
  // What LastError and AccessProblem report (an adapter that does not open, for want of
  // permission).
  std::string lastError, accessProblem;
  // Adapter name -> the error every receive on it fails with (an interface that went away).
  std::map<std::string, std::string> receiveErrors;

 private:
  int IndexOf(const std::string& name) const;
  std::vector<std::deque<std::vector<uint8_t>>> queues_;
};

}  // namespace qs
