// Reply processing: poll replies make devices present, statistics replies update rates, version
// replies mark High Speed devices, parameter blocks refresh the mirror. Every handler reads only
// the bytes that were received.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/records.h"

namespace qs {

enum class RateFormula { HomePlug10, HighSpeed };

// One pass over every waiting frame; the result of the last frame processed (false when none).
bool ProcessReplies();
bool HandleStandardReply(const uint8_t* frame, size_t length);
void HandleVersionReply(const uint8_t* frame, size_t length);
void HandleVendorStats(const uint8_t* frame, size_t length);
void HandleNetworkStats(const uint8_t* frame, size_t length);
void HandleParamBlock(const uint8_t* frame, size_t length);

double RateFromValue(uint16_t value, RateFormula formula);
void UpdateRateStats(RateStats& stats, uint16_t rateValue, uint16_t fails, uint16_t drops,
                     RateFormula formula);
// Copies a counted string (length byte, then the characters) into an 80-byte text; `available`
// is how many bytes of the counted string were received, the length byte included.
void CopyCountedString(char* destination, const uint8_t* counted, size_t available);

}  // namespace qs
