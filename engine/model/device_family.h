// The two generations of powerline devices the program manages side by side, and how the outputs
// name them.
#pragma once

namespace qs {

enum class DeviceFamily { HomePlug10, HomePlugAv };

// The family as the outputs name it: "1.0" or "AV".
constexpr const char* FamilyCode(DeviceFamily family) {
  return family == DeviceFamily::HomePlugAv ? "AV" : "1.0";
}

}  // namespace qs
