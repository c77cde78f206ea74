// Translation of the host's AS-11 Core and UK DPP records into the engine's
// records. Texts are copied (a null text as empty), so the engine's records
// never point into the host's memory.
#pragma once

#include <cstdint>

#include "common/meta_records.h"
#include "qd_mux_mxf.h"

// Every field of the host record into the field of the same name; the shim
// version as minor in the low byte, major in the high byte. Throws
// std::bad_alloc when a text cannot be copied.
void TranslateAs11Core(const as11_core_meta_info& in, as11_core_record& out);

// The UK DPP values with their present flags: an optional text is given
// when it is not null, the picture ratio when either term is non-zero, the
// product placement, textless-elements and programme-has-text values when
// they are not 0xFF; values that depend on another field are copied only
// under its condition. `out` must be a new record. Throws std::bad_alloc
// when a text cannot be copied.
void TranslateUkDpp(const ukdpp_meta_info& in, ukdpp_record& out);

// The completion date as the engine keeps it: year << 48 | month << 40 |
// day << 32 | hour << 24 | minute << 16 | second << 8 | quarter-ms, which
// written most significant byte first is the MXF timestamp byte order.
uint64_t PackCompletionDate(const ukdpp_date_time& date);
