// Content checks of AS-11 Core, AS-11 segmentation and UK DPP metadata,
// run before such metadata is reserved. Each check reads the host's record
// and returns its complaints, one line each ended by a line feed; an empty
// text means the content is valid. The checks run every rule and never
// stop at the first complaint; they read only their argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qd_mux_mxf.h"

std::string CheckAs11Core(const as11_core_meta_info& info);

// The parts in the host's order. An empty list gives "Segment list is
// empty." alone, without a line feed.
std::string CheckAs11Segments(const std::vector<as11_segment>& segments);

std::string CheckUkDpp(const ukdpp_meta_info& info);

// Building blocks: each returns one complaint, or an empty text.

// "<field> is NULL." for a null text.
std::string NullFieldComplaint(const char* text, const char* field);

// A value outside minimum..maximum.
std::string CheckRange(uint8_t value, uint8_t minimum, uint8_t maximum, const char* field);

// A value outside the set, which is listed ascending in the complaint.
std::string CheckValidValues(uint8_t value, const uint8_t* set, std::size_t set_size, const char* field);

// A null shim name, or one that is not exactly a valid name.
std::string CheckShimName(const char* name);

// "<field> is too long." for a text whose UTF-16BE form, as the framework
// writes it, does not fit a local-set item of at most 65,535 bytes.
std::string TooLongComplaint(const char* text, const char* field);

// Appends a non-empty complaint and a line feed; an empty one adds nothing.
void AppendComplaint(std::string& text, const std::string& complaint);
