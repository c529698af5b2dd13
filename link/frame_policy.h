// What quillstream-link lets through for the program that started it: only HomePlug frames (the
// 1.0 management ethertype 0x887B and the AV ethertype 0x88E1), whole Ethernet frames of at most
// 1514 bytes, sent from an individual address. The source is not pinned to the interface's own
// address: some requests go out in the local device's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "adapter/adapter_backend.h"
#include "protocol/av_frame_layout.h"

namespace qs {

bool IsHomePlugEthertype(uint16_t ethertype);

// The ethertype of a frame, 0 when it is too short to have one.
uint16_t FrameEthertype(const uint8_t* frame, size_t length);

// Why a frame may not be sent ("not a HomePlug frame", "longer than 1514 bytes", "a group source
// address", "shorter than an Ethernet header"); nullptr when it may.
const char* SendRefusal(const uint8_t* frame, size_t length);

// The kernel filter that passes frames of `ethertype` whole and drops every other; with 0 it
// passes both HomePlug ethertypes.
std::vector<FilterInstruction> HomePlugFilter(uint16_t ethertype);

}  // namespace qs
