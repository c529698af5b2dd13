/*
 * Plays a scripted set of adapters from memory and records opens, filter installs and sent frames.
 * A handle is an index into adapters, so that list must keep its order while handles are in use.
 * Frames given to Queue come out of Receive oldest first, one per call; sent frames are not looped
 * back.
 */
#include "adapter/scripted_link.h"

#include <algorithm>
#include <cstring>

namespace qs {

int ScriptedBackend::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < adapters.size(); ++i)
    if (adapters[i].name == name) return static_cast<int>(i);
  return -1;
}

bool ScriptedBackend::Enumerate(std::vector<std::string>& names) {
  if (enumerationFails) return false;
  for (const Adapter& adapter : adapters) names.push_back(adapter.name);
  return true;
}

int ScriptedBackend::Open(const std::string& name) {
  int index = IndexOf(name);
  if (index < 0 || !adapters[index].opens) return -1;
  // Failed opens are not recorded; opening the same adapter again adds its name again.
  opened.push_back(name);
  return index;
}

void ScriptedBackend::Close(int) {}

bool ScriptedBackend::QueryMac(int handle, uint8_t mac[6]) {
  if (handle < 0 || handle >= static_cast<int>(adapters.size())) return false;
  std::memcpy(mac, adapters[handle].mac.data(), 6);
  return true;
}

bool ScriptedBackend::InstallFilter(int, const FilterInstruction*, size_t) {
  ++filtersInstalled;
  return true;
}

bool ScriptedBackend::SetPromiscuous(int, bool) {
  return true;
}

bool ScriptedBackend::Send(int handle, const uint8_t* frame, size_t length) {
  if (handle < 0 || handle >= static_cast<int>(adapters.size())) return false;
  sent.push_back(SentFrame{adapters[handle].name, std::vector<uint8_t>(frame, frame + length)});
  return true;
}

std::string ScriptedBackend::ReceiveError(int handle) const {
  if (handle < 0 || handle >= static_cast<int>(adapters.size())) return {};
  const auto error = receiveErrors.find(adapters[handle].name);
  return error != receiveErrors.end() ? error->second : std::string();
}

bool ScriptedBackend::Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) {
  // A scripted error comes before the queue, so waiting frames stay queued until the error is
  // cleared.
  if (!ReceiveError(handle).empty()) return false;
  if (handle < 0 || handle >= static_cast<int>(queues_.size()) || queues_[handle].empty())
    return false;
  std::vector<uint8_t>& next = queues_[handle].front();
  // A frame longer than the buffer is cut and its rest lost: 100 bytes into a capacity of 60 gives
  // length 60.
  length = std::min(capacity, next.size());
  std::memcpy(frame, next.data(), length);
  queues_[handle].pop_front();
  return true;
}

void ScriptedBackend::Queue(const std::string& adapter, std::vector<uint8_t> frame) {
  int index = IndexOf(adapter);
  if (index < 0) return;
  // Sized on first use and only ever grown here, so frames already waiting are kept.
  if (queues_.size() < adapters.size()) queues_.resize(adapters.size());
  queues_[index].push_back(std::move(frame));
}

}  // namespace qs
