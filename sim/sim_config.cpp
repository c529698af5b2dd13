// The JSON form of a simulated network and the default network.
#include "sim/sim_config.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "protocol/hex_text.h"
#include "protocol/mac_text.h"

namespace qs {

namespace {

using nlohmann::json;

// The text form of a network key, written by DeviceJson under "networkKey" and read from there by
// Reader::Device through ParseHexBytes.
std::string KeyText(const NetworkKey& key) {
  return HexText(key.data(), key.size());
}

// Reads hexadecimal byte pairs, skipping ':' '-' and ' ' between them.
bool ParseHexBytes(const std::string& text, uint8_t* out, size_t count) {
  // Counts the bytes stored so far. Success needs exactly `count` of them, so a text that is too
  // short fails at the end and one that is too long fails inside the loop. On failure `out` may
  // already hold the first bytes, so callers must give up the object they were filling.
  size_t filled = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    // Separators are optional and may stand anywhere between pairs, so "00:50:C2", "00-50-C2" and
    // "0050C2" give the same three bytes. They cannot split a pair, because the second digit is
    // taken from the very next character.
    if (c == ':' || c == '-' || c == ' ') {
      ++i;
      continue;
    }
    // Tested before anything is stored: a byte beyond `count` would be written past the end of
    // `out`, and a lone last digit would make text[i + 1] read past the pair.
    if (filled == count || i + 1 >= text.size()) return false;
    int high = HexDigitValue(c), low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    // For "C2" the digits are 12 and 2, giving 12 * 16 + 2 = 194.
    out[filled++] = static_cast<uint8_t>(high * 16 + low);
    i += 2;
  }
  return filled == count;
}

// The texts of SimFirmware are empty by default, so whoever creates a HomePlug 1.0 device puts
// this in place first. Version numbers and form stay at the struct's own defaults.
SimFirmware DefaultFirmware() {
  SimFirmware firmware;
  firmware.text1 = "HomePlug 1.0 powerline bridge";
  firmware.text2 = "Simulated device";
  return firmware;
}

// Builds one device of the default network. Fields not passed in keep the defaults of
// SimDeviceConfig, so all devices built here share the same network name and wiring and can hear
// each other.
SimDeviceConfig Device(const MacAddress& mac, double rate, const char* password, uint16_t fails,
                       uint16_t drops) {
  SimDeviceConfig device;
  device.mac = mac;
  device.rateMbps = rate;
  device.password = password;
  device.fails = fails;
  device.drops = drops;
  device.firmware = DefaultFirmware();
  return device;
}

// Reading with a path for messages: "remotes[2].rate".
class Reader {
 public:
  // Each reading method returns false after storing a message and true otherwise. A field that is
  // absent counts as success and leaves its target alone, so the caller sets defaults before
  // reading. `error` is held by reference and must outlive the reader.
  explicit Reader(std::string& error) : error_(error) {}

  bool Fail(const std::string& path, const std::string& what) {
    // Callers stop at the first failure, so the message kept is that of the first problem met, for
    // example "remotes[2].rate: expected a number from 0 to 200".
    error_ = path + ": " + what;
    return false;
  }

  // Has to run before the fields of an object are read: it establishes that the value is an
  // object, and it turns a misspelt field into an error instead of a silently kept default. A new
  // field must therefore be added to the `allowed` list as well as to the code that reads it.
  bool Keys(const json& object, const std::string& path, std::set<std::string> allowed) {
    if (!object.is_object()) return Fail(path, "expected an object");
    for (const auto& item : object.items())
      if (allowed.count(item.key()) == 0) return Fail(path + "." + item.key(), "unknown field");
    return true;
  }

  // The caller picks `low` and `high` so that the range fits T, since the cast below would
  // otherwise cut the value; a uint16_t field is read with 0 to 65535. The bounds are long long so
  // that UINT32_MAX can be one of them.
  template <typename T>
  bool Integer(const json& object, const char* key, const std::string& path, T& out, long long low,
               long long high) {
    if (!object.contains(key)) return true;
    const json& value = object[key];
    // The type is tested first because get would throw on a text or a list. A value written as 5.0
    // is a floating-point number to the JSON library and is refused here, though Number accepts
    // both 5 and 5.0.
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high)
      return Fail(path + "." + key, "expected a whole number from " + std::to_string(low) + " to " +
                                        std::to_string(high));
    out = static_cast<T>(value.get<long long>());
    return true;
  }

  bool Number(const json& object, const char* key, const std::string& path, double& out, double low,
              double high) {
    if (!object.contains(key)) return true;
    const json& value = object[key];
    if (!value.is_number() || value.get<double>() < low || value.get<double>() > high) {
      char range[64];
      // %g keeps the bounds short: 200 appears as "200", where std::to_string would give
      // "200.000000".
      std::snprintf(range, sizeof range, "expected a number from %g to %g", low, high);
      return Fail(path + "." + key, range);
    }
    out = value.get<double>();
    return true;
  }

  bool Boolean(const json& object, const char* key, const std::string& path, bool& out) {
    if (!object.contains(key)) return true;
    if (!object[key].is_boolean()) return Fail(path + "." + key, "expected true or false");
    out = object[key].get<bool>();
    return true;
  }

  // maxLength is compared with the size of a std::string, which counts UTF-8 bytes, so an accented
  // letter uses up two or more of them.
  bool Text(const json& object, const char* key, const std::string& path, std::string& out,
            size_t maxLength) {
    if (!object.contains(key)) return true;
    if (!object[key].is_string() || object[key].get<std::string>().size() > maxLength)
      return Fail(path + "." + key,
                  "expected a text of at most " + std::to_string(maxLength) + " characters");
    out = object[key].get<std::string>();
    return true;
  }

  bool Mac(const json& object, const char* key, const std::string& path, MacAddress& out) {
    if (!object.contains(key)) return true;
    // A bad address may leave `out` partly overwritten. This does no harm to the caller's network,
    // because ParseSimConfig reads into a local copy and drops it on failure.
    if (!object[key].is_string() || !ParseHexBytes(object[key].get<std::string>(), out.data(), 6))
      return Fail(path + "." + key, "expected a MAC address like \"00:50:C2:4A:10:02\"");
    return true;
  }

  // Changes only the fields given: with {"major": 2} the minor number and both texts stay as the
  // caller prepared them. The && chain runs Keys first and stops at the first field that fails.
  bool Firmware(const json& object, const std::string& path, SimFirmware& firmware) {
    return Keys(object, path, {"form", "major", "minor", "text1", "text2"}) &&
           Integer(object, "form", path, firmware.form, 0, 255) &&
           Integer(object, "major", path, firmware.major, 0, 255) &&
           Integer(object, "minor", path, firmware.minor, 0, 255) &&
           Text(object, "text1", path, firmware.text1, 120) &&
           Text(object, "text2", path, firmware.text2, 120);
  }

  // Reads a HomePlug 1.0 or high-speed device over the defaults already in `device`. The presence
  // of "mac" is tested separately because Mac treats a missing field as success.
  bool Device(const json& object, const std::string& path, SimDeviceConfig& device) {
    if (!Keys(object, path,
              {"mac", "kind", "statsKind", "password", "network", "networkKey", "rate", "fails",
               "drops", "firmware", "wiring", "plugged", "latencyMs", "loss", "blankParamBlock",
               "blankFill"}))
      return false;
    if (!object.contains("mac")) return Fail(path, "a device needs a \"mac\"");
    if (object.contains("kind")) {
      // A kind that is not a text matches none of the names and ends at the last message. Without
      // the field the kind already in `device` stays.
      std::string kind = object["kind"].is_string() ? object["kind"].get<std::string>() : "";
      if (kind == "1.0")
        device.kind = SimKind::HomePlug10;
      else if (kind == "hs")
        device.kind = SimKind::HighSpeed;
      else if (kind == "av")
        return Fail(path + ".kind", "an AV device cabled to an adapter is its \"avLocal\"");
      else
        return Fail(path + ".kind", "expected \"1.0\", \"hs\" or \"av\"");
    }
    if (object.contains("networkKey")) {
      // Read into a temporary first, so the optional is set only when the whole key was valid. An
      // empty optional means that the key comes from the network name.
      NetworkKey key;
      if (!object["networkKey"].is_string() ||
          !ParseHexBytes(object["networkKey"].get<std::string>(), key.data(), 8))
        return Fail(path + ".networkKey", "expected 8 bytes in hexadecimal");
      device.networkKey = key;
    }
    if (object.contains("firmware") &&
        !Firmware(object["firmware"], path + ".firmware", device.firmware))
      return false;
    // The lower bound of -1 for "latencyMs" lets a device ask for the network's latency
    // explicitly; the network's own value starts at 0.
    return Mac(object, "mac", path, device.mac) &&
           Integer(object, "statsKind", path, device.statsKind, 0, 255) &&
           Text(object, "password", path, device.password, 55) &&
           Text(object, "network", path, device.networkName, 55) &&
           Number(object, "rate", path, device.rateMbps, 0, 200) &&
           Integer(object, "fails", path, device.fails, 0, 65535) &&
           Integer(object, "drops", path, device.drops, 0, 65535) &&
           Integer(object, "wiring", path, device.wiring, 0, 1000) &&
           Boolean(object, "plugged", path, device.plugged) &&
           Integer(object, "latencyMs", path, device.latencyMs, -1, 60000) &&
           Number(object, "loss", path, device.loss, 0, 1) &&
           Boolean(object, "blankParamBlock", path, device.blankParamBlock) &&
           Integer(object, "blankFill", path, device.blankFill, 0, 255);
  }

  // "tx" and "rx" may be left out and then keep the defaults of SimAvLink, but a link without a
  // peer is refused.
  bool AvLink(const json& object, const std::string& path, SimAvLink& link) {
    if (!Keys(object, path, {"peer", "tx", "rx"})) return false;
    if (!object.contains("peer")) return Fail(path, "a link needs a \"peer\"");
    return Mac(object, "peer", path, link.peer) &&
           Integer(object, "tx", path, link.txRateMbps, 0, 65535) &&
           Integer(object, "rx", path, link.rxRateMbps, 0, 65535);
  }

  // A HomePlug AV device: "kind" is "av", where the field is given.
  bool AvDevice(const json& object, const std::string& path, SimAvDeviceConfig& device) {
    // This list differs from that of Device: "nmk", "links", "txRate" and "rxRate" belong here,
    // while "rate", "fails" or "drops" on an AV device is reported as an unknown field.
    if (!Keys(object, path,
              {"mac", "kind", "password", "network", "nmk", "firmware", "deviceClass", "chipIdent",
               "txRate", "rxRate", "links", "wiring", "plugged", "latencyMs", "loss"}))
      return false;
    if (!object.contains("mac")) return Fail(path, "a device needs a \"mac\"");
    // The comparison is between JSON values, so a number or null simply differs from "av" and is
    // refused without throwing.
    if (object.contains("kind") && object["kind"] != "av")
      return Fail(path + ".kind", "expected \"av\"");
    if (object.contains("nmk")) {
      AvKey nmk;
      if (!object["nmk"].is_string() ||
          !ParseHexBytes(object["nmk"].get<std::string>(), nmk.data(), nmk.size()))
        return Fail(path + ".nmk", "expected 16 bytes in hexadecimal");
      device.nmk = nmk;
    }
    if (object.contains("links")) {
      const json& links = object["links"];
      if (!links.is_array()) return Fail(path + ".links", "expected a list");
      for (size_t i = 0; i < links.size(); ++i) {
        SimAvLink link;
        // The index goes into the path, so a faulty entry is reported as, say,
        // "adapters[0].avLocal.links[2]: a link needs a \"peer\"".
        if (!AvLink(links[i], path + ".links[" + std::to_string(i) + "]", link)) return false;
        // Links are appended, so `device` must come in with an empty list for the result to match
        // the text. Both callers pass a newly made device.
        device.links.push_back(link);
      }
    }
    return Mac(object, "mac", path, device.mac) &&
           Text(object, "password", path, device.password, 64) &&
           Text(object, "network", path, device.networkName, 64) &&
           Text(object, "firmware", path, device.firmware, 63) &&
           Integer(object, "deviceClass", path, device.deviceClass, 0, 255) &&
           Integer(object, "chipIdent", path, device.chipIdent, 0, UINT32_MAX) &&
           Integer(object, "txRate", path, device.txRateMbps, 0, 65535) &&
           Integer(object, "rxRate", path, device.rxRateMbps, 0, 65535) &&
           Integer(object, "wiring", path, device.wiring, 0, 1000) &&
           Boolean(object, "plugged", path, device.plugged) &&
           Integer(object, "latencyMs", path, device.latencyMs, -1, 60000) &&
           Number(object, "loss", path, device.loss, 0, 1);
  }

  bool Adapter(const json& object, const std::string& path, SimAdapterConfig& adapter) {
    if (!Keys(object, path, {"name", "mac", "present", "local", "avLocal"})) return false;
    // Three conditions share one message, and their order matters: Text succeeds on a missing
    // field, so contains must come first, and the emptiness test needs the name that Text has just
    // stored.
    if (!object.contains("name") || !Text(object, "name", path, adapter.name, 255) ||
        adapter.name.empty())
      return Fail(path + ".name", "an adapter needs a non-empty \"name\"");
    if (object.contains("local")) {
      // Filled separately so that adapter.local stays empty unless a complete device was read. The
      // firmware default comes before Device, which may replace parts of it.
      SimDeviceConfig local;
      local.firmware = DefaultFirmware();
      if (!Device(object["local"], path + ".local", local)) return false;
      adapter.local = local;
    }
    if (object.contains("avLocal")) {
      SimAvDeviceConfig avLocal;
      if (!AvDevice(object["avLocal"], path + ".avLocal", avLocal)) return false;
      adapter.avLocal = avLocal;
    }
    return Mac(object, "mac", path, adapter.mac) &&
           Boolean(object, "present", path, adapter.present);
  }

 private:
  std::string& error_;
};

json DeviceJson(const SimDeviceConfig& device) {
  // The JSON library turns a braced list into an object when each entry is a pair starting with a
  // text; an entry of another shape would turn the whole value into an array. The names must match
  // those that Reader::Device accepts, or the output could not be read back.
  json out = {{"mac", MacText(device.mac.data())},
              {"kind", device.kind == SimKind::HighSpeed ? "hs" : "1.0"},
              {"statsKind", device.statsKind},
              {"password", device.password},
              {"rate", device.rateMbps},
              {"fails", device.fails},
              {"drops", device.drops},
              {"firmware",
               {{"form", device.firmware.form},
                {"major", device.firmware.major},
                {"minor", device.firmware.minor},
                {"text1", device.firmware.text1},
                {"text2", device.firmware.text2}}},
              {"wiring", device.wiring},
              {"plugged", device.plugged},
              {"latencyMs", device.latencyMs},
              {"loss", device.loss},
              {"blankParamBlock", device.blankParamBlock},
              {"blankFill", device.blankFill}};
  // The key takes precedence over the name, so just the one that decides the network is written.
  if (device.networkKey)
    out["networkKey"] = KeyText(*device.networkKey);
  else
    out["network"] = device.networkName;
  return out;
}

json AvDeviceJson(const SimAvDeviceConfig& device) {
  // Starts as an explicit array because a default json value is null: a device without links would
  // be written with "links": null, which AvDevice refuses as not being a list.
  json links = json::array();
  for (const SimAvLink& link : device.links)
    links.push_back(
        {{"peer", MacText(link.peer.data())}, {"tx", link.txRateMbps}, {"rx", link.rxRateMbps}});
  json out = {{"mac", MacText(device.mac.data())},
              {"kind", "av"},
              {"password", device.password},
              {"firmware", device.firmware},
              {"deviceClass", device.deviceClass},
              {"chipIdent", device.chipIdent},
              {"txRate", device.txRateMbps},
              {"rxRate", device.rxRateMbps},
              {"links", links},
              {"wiring", device.wiring},
              {"plugged", device.plugged},
              {"latencyMs", device.latencyMs},
              {"loss", device.loss}};
  // As in DeviceJson, an explicit key replaces the network name in the output.
  if (device.nmk)
    out["nmk"] = HexText(device.nmk->data(), device.nmk->size());
  else
    out["network"] = device.networkName;
  return out;
}

// Decides which reader a remote goes to. An entry that is not an object gives false and so goes to
// Reader::Device, whose Keys call reports it with its path.
bool IsAvDevice(const json& object) {
  return object.is_object() && object.contains("kind") && object["kind"] == "av";
}

}  // namespace

// Also the starting point of ParseSimConfig, so a change here alters each JSON network that leaves
// out "adapters", "remotes" or a top-level field. The device addresses must stay distinct,
// otherwise a text relying on the default remotes would fail the check for duplicates.
SimConfig DefaultSimConfig() {
  SimConfig config;
  SimAdapterConfig adapter;
  adapter.name = "sim0";
  adapter.mac = {0x02, 0x51, 0x4D, 0x00, 0x00, 0x01};
  adapter.local = Device({0x00, 0x50, 0xC2, 0x4A, 0x10, 0x01}, 14.0, "WXYZ-2345-6789-ABCD", 0, 0);
  config.adapters.push_back(adapter);
  config.remotes = {
      Device({0x00, 0x50, 0xC2, 0x4A, 0x10, 0x02}, 13.6, "ABCD-EFGH-IJKL-MNOP", 2, 1),
      Device({0x00, 0x50, 0xC2, 0x4A, 0x10, 0x03}, 11.3, "QRST-UVWX-YZAB-CDEF", 5, 2),
      Device({0x00, 0x50, 0xC2, 0x4A, 0x10, 0x04}, 8.5, "GHJK-LMNP-QRST-UVWX", 9, 3),
      Device({0x00, 0x50, 0xC2, 0x4A, 0x10, 0x05}, 5.2, "2345-6789-ABCD-EFGH", 14, 6),
      Device({0x00, 0x50, 0xC2, 0x4A, 0x10, 0x06}, 2.4, "MNOP-QRST-2345-6789", 40, 17),
  };
  return config;
}

// The text is read in a fixed order: top-level fields, adapters, then remotes, which are checked
// against the device addresses the adapters brought in. `config` is assigned at the very end, so a
// text that is refused leaves the caller's network as it was.
bool ParseSimConfig(const std::string& text, SimConfig& config, std::string& error) {
  try {
    // The last argument turns off exceptions for syntax errors; the parser then returns a
    // discarded value, tested next. The catch below covers what other library calls may throw.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
      error = "not valid JSON";
      return false;
    }
    Reader reader(error);
    SimConfig parsed = DefaultSimConfig();
    if (!reader.Keys(root, "network", {"seed", "latencyMs", "loss", "adapters", "remotes"}) ||
        !reader.Integer(root, "seed", "network", parsed.seed, 0, UINT32_MAX) ||
        !reader.Integer(root, "latencyMs", "network", parsed.latencyMs, 0, 60000) ||
        !reader.Number(root, "loss", "network", parsed.loss, 0, 1))
      return false;
    // Holds the addresses of devices, local and remote, HomePlug 1.0 and AV alike, so one address
    // cannot appear twice in the network. Adapter names have a set of their own.
    std::set<MacAddress> macs;
    std::set<std::string> names;
    auto unique = [&](const MacAddress& mac, const std::string& path) {
      // insert reports in `second` whether the address was new, which makes the test and the
      // recording one step.
      if (macs.insert(mac).second) return true;
      return reader.Fail(path + ".mac", "MAC address " + MacText(mac.data()) + " is used twice");
    };
    if (root.contains("adapters")) {
      if (!root["adapters"].is_array()) return reader.Fail("adapters", "expected a list");
      // A list that is given replaces the default one entirely, even when it is empty: "remotes":
      // [] means no remote devices, while leaving out "remotes" keeps the default five.
      parsed.adapters.clear();
      for (size_t i = 0; i < root["adapters"].size(); ++i) {
        std::string path = "adapters[" + std::to_string(i) + "]";
        SimAdapterConfig adapter;
        if (!reader.Adapter(root["adapters"][i], path, adapter)) return false;
        if (!names.insert(adapter.name).second)
          return reader.Fail(path + ".name", "adapter name \"" + adapter.name + "\" is used twice");
        if (adapter.local && !unique(adapter.local->mac, path + ".local")) return false;
        if (adapter.avLocal && !unique(adapter.avLocal->mac, path + ".avLocal")) return false;
        parsed.adapters.push_back(adapter);
      }
    } else {
      // The default adapters stay in use, so their devices still claim their addresses. A given
      // remote with the address 00:50:C2:4A:10:01 is then refused, because the device on "sim0"
      // has it.
      for (const SimAdapterConfig& adapter : parsed.adapters) {
        if (adapter.local) macs.insert(adapter.local->mac);
        if (adapter.avLocal) macs.insert(adapter.avLocal->mac);
      }
    }
    if (root.contains("remotes")) {
      const json& remotes = root["remotes"];
      if (!remotes.is_array()) return reader.Fail("remotes", "expected a list");
      parsed.remotes.clear();
      parsed.avRemotes.clear();
      for (size_t i = 0; i < remotes.size(); ++i) {
        std::string path = "remotes[" + std::to_string(i) + "]";
        // Both kinds share one JSON list but go to separate vectors. The index in the path is the
        // position in the JSON list, not in either vector.
        if (IsAvDevice(remotes[i])) {
          SimAvDeviceConfig device;
          if (!reader.AvDevice(remotes[i], path, device) || !unique(device.mac, path)) return false;
          parsed.avRemotes.push_back(device);
          continue;
        }
        SimDeviceConfig device;
        device.firmware = DefaultFirmware();
        if (!reader.Device(remotes[i], path, device) || !unique(device.mac, path)) return false;
        parsed.remotes.push_back(device);
      }
      // Counted after the loop and for each kind separately, so 40 HomePlug 1.0 devices may stand
      // beside AV devices in a longer list, while a 41st HomePlug 1.0 device is refused.
      if (parsed.remotes.size() > kMaxSimRemotes)
        return reader.Fail("remotes", "expected a list of at most " +
                                          std::to_string(kMaxSimRemotes) + " HomePlug 1.0 devices");
      if (parsed.avRemotes.size() > kMaxSimAvRemotes)
        return reader.Fail("remotes", "expected a list of at most " +
                                          std::to_string(kMaxSimAvRemotes) + " AV devices");
    } else {
      // The default remotes can clash with given adapters: a "local" device at 00:50:C2:4A:10:02
      // takes the address of the first default remote, and the text is refused with a message
      // under "remotes.mac".
      for (const SimDeviceConfig& device : parsed.remotes)
        if (!unique(device.mac, "remotes")) return false;
    }
    config = parsed;
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool LoadSimConfig(const std::string& argument, SimConfig& config, std::string& error) {
  if (argument.empty()) {
    config = DefaultSimConfig();
    return true;
  }
  // Here messages come without a prefix, since the argument is the JSON itself; for a file, the
  // name is put in front of the message below.
  if (IsSimConfigText(argument)) return ParseSimConfig(argument, config, error);
  std::ifstream in(argument, std::ios::binary);
  if (!in) {
    error = "cannot read the network file \"" + argument + "\"";
    return false;
  }
  // Stream-buffer iterators copy the file byte for byte, where formatted reading with >> would
  // drop blanks, including those inside names and passwords.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (!ParseSimConfig(text, config, error)) {
    error = argument + ": " + error;
    return false;
  }
  return true;
}

bool IsSimConfigText(const std::string& argument) {
  // For "  {\"seed\": 7}" this finds position 2, a brace, so the argument is JSON. A text of
  // blanks alone gives npos, which must be ruled out before indexing, and counts as a file name.
  const size_t first = argument.find_first_not_of(" \t\r\n");
  return first != std::string::npos && argument[first] == '{';
}

// Writes both lists even when they are empty. If one were left out, ParseSimConfig would fill in
// the default adapters or remotes and the network would not come back the same.
std::string FormatSimConfig(const SimConfig& config) {
  json root = {{"seed", config.seed}, {"latencyMs", config.latencyMs}, {"loss", config.loss}};
  json adapters = json::array();
  for (const SimAdapterConfig& adapter : config.adapters) {
    json item = {
        {"name", adapter.name}, {"mac", MacText(adapter.mac.data())}, {"present", adapter.present}};
    // A device that is not there is left out rather than written as null, because Adapter takes a
    // present "local" or "avLocal" to be an object.
    if (adapter.local) item["local"] = DeviceJson(*adapter.local);
    if (adapter.avLocal) item["avLocal"] = AvDeviceJson(*adapter.avLocal);
    adapters.push_back(item);
  }
  json remotes = json::array();
  for (const SimDeviceConfig& device : config.remotes) remotes.push_back(DeviceJson(device));
  // AV devices follow all HomePlug 1.0 devices, so a mixed input list may come out in a different
  // order; the order within each kind is kept. Their "kind" of "av" is what leads them back to
  // avRemotes.
  for (const SimAvDeviceConfig& device : config.avRemotes) remotes.push_back(AvDeviceJson(device));
  root["adapters"] = adapters;
  root["remotes"] = remotes;
  // Indents by two spaces. The library's default object type sorts its names, so "adapters" comes
  // first in the text whatever the order of assignment above.
  return root.dump(2) + "\n";
}

}  // namespace qs
