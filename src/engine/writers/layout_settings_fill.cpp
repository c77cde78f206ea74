/*
 * Turns the engine settings into the layout record of one output file. Fixed defaults go in first,
 * the profile's table row then overrides the values it has columns for, and the operational
 * pattern label and identification texts follow. The label is settled before any row value is
 * copied, so both error returns leave the defaults untouched.
 */
#include "engine/writers/layout_settings_fill.h"

#include <algorithm>

#include "common/error_codes.h"
#include "common/text_utf16.h"
#include "engine/writers/layout_profile_table.h"

namespace {

// Looks at the whole field, not just its first character: a field that begins with a zero but
// holds something later does not take the fallback.
template <std::size_t N>
bool AllZero(const char (&field)[N])
{
    return std::all_of(field, field + N, [](char c) { return c == 0; });
}

// A fixed-width settings text converted to UTF-16BE; the fallback when the
// field is all zero. Reads never pass the field's end.
template <std::size_t N>
void AssignText(std::vector<uint8_t>& out, const char (&field)[N], std::string_view fallback)
{
    // The conversion appends, so the old text has to go first or a refilled record would hold
    // both.
    out.clear();
    const std::string_view text = AllZero(field) ? fallback : SettingsText(field);
    AppendUtf16BE(out, DecodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

int FillLayoutSettings(const mux_engine_settings& settings, mxf_layout_settings& record,
                       bool linked_clip)
{
    record.profile_index = settings.profile_index;
    record.kag = 512;
    // The profile table has no columns for the header, key and length sizes, so these values hold
    // for every profile.
    record.item_header_size = 4;
    record.key_length = 16;
    record.ber_length_size = 4;
    record.write_random_index_pack = 1;
    record.picture_item_grid = 2048;
    record.sound_item_grid = 512;
    record.anc_item_grid = 512;
    record.vbi_item_grid = 512;

    const layout_profile_row* row = FindLayoutRow(settings.profile_index);
    if (!row)
        return MUX_E_UNSUPPORTED_PROFILE;

    const uint8_t* label = nullptr;
    switch (row->op_label) {
    case LayoutOpLabel::kFromSettings:
        switch (settings.operation_pattern) {
        case 1: label = kOpAtomLabel; break;
        case 2: label = kOp1aLabel; break;
        case 3: label = kOp1bLabel; break;
        default: return MUX_E_OP_PATTERN;
        }
        break;
    case LayoutOpLabel::kOp1a: label = kOp1aLabel; break;
    case LayoutOpLabel::kOp1b: label = kOp1bLabel; break;
    case LayoutOpLabel::kOpAtom:
        // The linked-clip argument has an effect only here; the other pattern choices ignore it.
        label = linked_clip ? kOpAtomLinkedClipLabel : kOpAtomLabel;
        break;
    case LayoutOpLabel::kOpAtomPlain: label = kOpAtomLabel; break;
    }

    // For rows that do not follow the settings, the record's wrapping is left as the caller had
    // it.
    if (row->wrapping_from_settings)
        record.wrapping = settings.wrapping;
    record.kag = row->kag;
    record.write_random_index_pack = row->write_random_index_pack;
    record.picture_item_grid = row->picture_item_grid;
    record.sound_item_grid = row->sound_item_grid;
    record.anc_item_grid = row->anc_item_grid;
    record.vbi_item_grid = row->vbi_item_grid;
    // Each case above sets the label or returns, so it is not null here. A new LayoutOpLabel value
    // needs its own case to keep that true.
    record.operational_pattern.SetBytes(label);

    AssignText(record.company_name, settings.company_name, kDefaultCompanyName);
    AssignText(record.product_name, settings.product_name, kDefaultProductName);
    // The version falls back to the library's version string; without one
    // the version stays empty.
    AssignText(record.version_string, settings.product_version,
               SettingsText(settings.engine_version));

    const bool uid_given = std::any_of(std::begin(settings.productUID),
                                       std::end(settings.productUID),
                                       [](uint8_t b) { return b != 0; });
    // One non-zero byte is enough for the host's UID to be used; all zeros count as not given.
    record.product_uid.SetBytes(uid_given ? settings.productUID : kDefaultProductUID);
    return 0;
}
