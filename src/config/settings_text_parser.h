// The configuration-text parser behind mxfMuxSetSettings: top-level keys
// fill the settings record and the product information, and every [stream]
// section yields one stream record. The text is read with CLI11's
// configuration reader (one key = value per line; values with blanks are
// quoted; lines starting with # or ; are comments).
#pragma once

#include <cstdint>
#include <ostream>

#include "qd_mux_mxf.h"

namespace qd_config {

// Parses text into settings, product and a new array of stream records,
// released with mxfMuxFreeSettings. Keys that are not given leave their
// fields as they were; keys that match no option are ignored.
//
// Returns 0 on success, with *streams_out and *count_out set. A null text
// parses nothing and gives an empty array. Returns 1 when the text cannot
// be parsed: the messages go to sink (flushed after each), the fields
// already set stay set, and streams_out and count_out are not written.
// Null settings, streams_out or count_out give 1 without a message; a
// product key with a null product fails like a value that does not
// convert. Nothing but sink is written to.
uint32_t ParseSettingsText(const char* text, mxf_m_settings* settings, mxf_stream_settings** streams_out,
                           uint32_t* count_out, mxf_product_info* product, std::ostream& sink);

}  // namespace qd_config
