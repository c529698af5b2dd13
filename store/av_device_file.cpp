/*
 * Moves the AV entries between the store state and a JSON file. LoadAvDevices reads the bytes, has
 * DecodeAvDevices turn them into entries and decides by the outcome whether to take them, refuse
 * saves or keep a bad copy; SaveAvDevices encodes the list and writes it back. They share the
 * current list, the list taken to be on file, and the flag that refuses saves. Loading comes
 * first, since it sets what later saves are judged by.
 */
#include "store/av_device_file.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/user_notice.h"
#include "protocol/mac_text.h"
#include "protocol/stored_text.h"
#include "store/database_file.h"
#include "store/device_database.h"
#include "store/store_state.h"

namespace qs {

namespace {

using nlohmann::json;

std::string AbsolutePath(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::absolute(name, ignored).string();
}

void Tell(const std::string& text, NoticeIcon icon) {
  Notice().MessageBox(nullptr, text.c_str(), "Problem Occurred", icon, NoticeButtons::Ok);
}

// An AV file that exists but cannot be used holds the user's entries all the same: nothing is
// saved over it in this run.
void RefuseSaves(const std::string& why) {
  // SaveAvDevices returns at once on this flag, so entries made afterwards stay in memory.
  // LoadAvDevices clears it when it starts.
  Store().avSavesRefused = true;
  Tell("The AV device file \"" + AbsolutePath(AvDeviceFileName()) + "\" " + why +
           ".\nNothing is saved over it in this run.",
       NoticeIcon::Error);
}

// The entries without their last-seen times: what a change worth a save is judged by.
std::vector<AvDeviceEntry> Lasting(std::vector<AvDeviceEntry> entries) {
  // Entries compare by every field, so zeroing the times in this copy leaves the other fields to
  // decide. The caller's list keeps its times.
  for (AvDeviceEntry& entry : entries) entry.lastSeen = 0;
  return entries;
}

// The reading of one entry; each field names itself in the fault.
class EntryReader {
 public:
  // Both references must outlive the reader. Its methods return false once the fault is written,
  // so a caller can chain them with || and keep the text of the first failure.
  EntryReader(const json& object, std::string& fault) : object_(object), fault_(fault) {}

  bool Text(const char* field, size_t length, std::string& stored) {
    const auto found = object_.find(field);
    if (found == object_.end() || !found->is_string()) return Fail(field, "is not a text");
    if (StoredFromUtf8(found->get_ref<const std::string&>(), stored) != TextRefusal::None)
      return Fail(field, "holds a character that cannot be stored");
    // Cut after the conversion, so the limit counts stored bytes: an accented Latin-1 letter takes
    // one, not the two of UTF-8. The min keeps resize from padding a shorter text with zero bytes.
    stored.resize(std::min(stored.size(), length));
    return true;
  }
  bool Mac(MacAddress& mac) {
    const auto found = object_.find("mac");
    // The order matters: mac holds the parsed address for IsStationMac only once ParseMacText has
    // succeeded.
    if (found == object_.end() || !found->is_string() ||
        !ParseMacText(found->get_ref<const std::string&>(), mac.data()) ||
        !IsStationMac(mac.data()))
      return Fail("mac", "is not a device's MAC address");
    return true;
  }
  bool Flag(const char* field, bool& value) {
    const auto found = object_.find(field);
    if (found == object_.end() || !found->is_boolean()) return Fail(field, "is not true or false");
    value = found->get<bool>();
    return true;
  }
  bool Time(const char* field, int64_t& value) {
    const auto found = object_.find(field);
    if (found == object_.end() || !found->is_number_integer())
      return Fail(field, "is not a whole number");
    value = found->get<int64_t>();
    return true;
  }

 private:
  bool Fail(const char* field, const char* what) {
    fault_ = std::string("\"") + field + "\" " + what;
    return false;
  }
  const json& object_;
  std::string& fault_;
};

}  // namespace

std::string AvDeviceFileName() {
  std::string name = DatabaseFileName();
  // Cuts five characters off the end, so the database name has to end in ".data": "x.data" gives
  // "x.av.json".
  return name.substr(0, name.size() - std::string_view(".data").size()) + ".av.json";
}

std::string EncodeAvDevices(const std::vector<AvDeviceEntry>& entries) {
  json devices = json::array();
  for (const AvDeviceEntry& entry : entries)
    devices.push_back({{"name", Utf8FromStored(entry.name, ControlCharacters::Kept)},
                       {"mac", MacText(entry.mac.data())},
                       {"password", Utf8FromStored(entry.password, ControlCharacters::Kept)},
                       {"verified", entry.verified},
                       {"network", Utf8FromStored(entry.network, ControlCharacters::Kept)},
                       {"lastSeen", entry.lastSeen}});
  return json{{"schema", kAvDeviceFileSchema}, {"devices", devices}}.dump(2) + "\n";
}

AvDecodeOutcome DecodeAvDevices(std::string_view text) {
  AvDecodeOutcome outcome;
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    outcome.fault = "it is not a JSON object";
    return outcome;
  }
  const auto schema = root.find("schema");
  if (schema == root.end() || !schema->is_number_integer()) {
    outcome.fault = "it has no \"schema\" number";
    return outcome;
  }
  // Comes before the mismatch test: schema 3 is reported as newer with an empty fault, while
  // schema 1 becomes a fault.
  if (schema->get<int64_t>() > kAvDeviceFileSchema) {
    outcome.newerSchema = schema->get<int>();
    return outcome;
  }
  if (schema->get<int64_t>() != kAvDeviceFileSchema) {
    outcome.fault = "its \"schema\" is not " + std::to_string(kAvDeviceFileSchema);
    return outcome;
  }
  const auto devices = root.find("devices");
  if (devices == root.end() || !devices->is_array()) {
    outcome.fault = "it has no \"devices\" list";
    return outcome;
  }
  for (size_t i = 0; i < devices->size(); ++i) {
    const std::string where = "device " + std::to_string(i + 1) + ": ";
    // Of 257 devices the first 256 are kept and the fault is set, so LoadAvDevices treats the file
    // as damaged but still takes those over.
    if (i == kMaxAvEntries) {
      outcome.fault = "it holds more than " + std::to_string(kMaxAvEntries) + " devices";
      return outcome;
    }
    const json& object = (*devices)[i];
    if (!object.is_object()) {
      outcome.fault = where + "not a JSON object";
      return outcome;
    }
    AvDeviceEntry entry;
    std::string fault;
    EntryReader reader(object, fault);
    if (!reader.Text("name", kAvNameLength, entry.name) || !reader.Mac(entry.mac) ||
        !reader.Text("password", kAvPasswordLength, entry.password) ||
        !reader.Flag("verified", entry.verified) ||
        !reader.Text("network", kAvNetworkLength, entry.network) ||
        !reader.Time("lastSeen", entry.lastSeen)) {
      outcome.fault = where + fault;
      return outcome;
    }
    // A repeated MAC ends the reading: the earlier entry stays, and the second and whatever
    // follows it are not taken over.
    for (const AvDeviceEntry& earlier : outcome.entries) {
      if (earlier.mac != entry.mac) continue;
      outcome.fault = where + "a second entry for " + MacText(entry.mac.data());
      return outcome;
    }
    outcome.entries.push_back(std::move(entry));
  }
  return outcome;
}

void LoadAvDevices() {
  StoreState& store = Store();
  store.avEntries.clear();
  store.avSavesRefused = false;
  // An empty list, not an absent value: after a missing file an empty list then counts as
  // unchanged and no file is made.
  store.avOnFile = std::vector<AvDeviceEntry>{};
  const std::string name = AvDeviceFileName();
  std::vector<uint8_t> bytes;
  bool closeFailed = false;
  std::string reason;
  // One byte more than the limit is asked for, to tell a file of exactly 1048576 bytes from a
  // larger one.
  const ReadOutcome read =
      ReadDatabaseFile(name, kAvDeviceFileLimit + 1, bytes, closeFailed, reason);
  if (read == ReadOutcome::Missing) return;
  if (read == ReadOutcome::Unreadable) return RefuseSaves("cannot be read: " + reason);
  AvDecodeOutcome outcome;
  if (bytes.size() > kAvDeviceFileLimit)
    outcome.fault = "it is larger than " + std::to_string(kAvDeviceFileLimit) + " bytes";
  else
    outcome = DecodeAvDevices(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Decided before any entries are taken over and before KeepBadCopy, so a newer file is left
  // where it is and is not called damaged.
  if (outcome.newerSchema != 0)
    return RefuseSaves("was written by a newer version of the program (schema " +
                       std::to_string(outcome.newerSchema) + ")");
  store.avEntries = outcome.entries;
  // What was taken over counts as held, so only a change is saved over a damaged file, whose
  // content is kept as the ".bad" copy.
  store.avOnFile = outcome.entries;
  if (outcome.fault.empty()) return;
  KeepBadCopy(name);
  const std::string path = AbsolutePath(name);
  Tell("The AV device file \"" + path + "\" is damaged: " + outcome.fault + ".\nIt is kept as \"" +
           path + ".bad\"; " + std::to_string(outcome.entries.size()) +
           " devices were read before the fault.",
       NoticeIcon::Warning);
}

void SaveAvDevices() {
  StoreState& store = Store();
  if (store.avSavesRefused) return;
  // Where nothing was loaded, just a non-empty list is written. After a load, deleting the last
  // entry makes the lists differ, so the empty list is written too.
  if (store.avOnFile ? *store.avOnFile == store.avEntries : store.avEntries.empty()) return;
  const std::string name = AvDeviceFileName();
  const WriteOutcome outcome = WriteDatabaseFile(name, [&store] {
    const std::string text = EncodeAvDevices(store.avEntries);
    return std::vector<uint8_t>(text.begin(), text.end());
  });
  // Also after a failure: it is tried again once something changes, not at every cycle.
  store.avOnFile = store.avEntries;
  if (outcome == WriteOutcome::WriteFailed || outcome == WriteOutcome::NotReplaced)
    Tell("The AV device file \"" + AbsolutePath(name) +
             "\" could not be written; the file there is left as it was.",
         NoticeIcon::Error);
}

void SaveAvDevicesIfChanged() {
  const StoreState& store = Store();
  // When just a last-seen time moved, say from 100 to 200, nothing is written here, whereas a
  // direct call of SaveAvDevices compares the times as well and writes.
  const bool changed = store.avOnFile ? Lasting(*store.avOnFile) != Lasting(store.avEntries)
                                      : !store.avEntries.empty();
  if (changed) SaveAvDevices();
}

}  // namespace qs
