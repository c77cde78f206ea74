#include "api/as11_checks.h"

#include <cstring>
#include <iterator>

#include "api/as11_text_fields.h"
#include "api/as11_value_sets.h"
#include "common/text_utf16.h"

namespace {

// Longest value of a local-set item: its length field has two bytes.
constexpr std::size_t kMaxItemBytes = 0xFFFF;

std::string Number(uint64_t value)
{
    return std::to_string(value);
}

// Picture ratios are equal by value when their cross products are; the
// products of two u32 values need 64 bits.
bool SameRatio(uint32_t a, uint32_t b, const UkDppRatio& r)
{
    return static_cast<uint64_t>(a) * r.denominator == static_cast<uint64_t>(r.numerator) * b;
}

bool ValidPictureRatio(uint32_t numerator, uint32_t denominator)
{
    for (const UkDppRatio& r : kUkDppPictureRatios)
        if (SameRatio(numerator, denominator, r))
            return true;
    return false;
}

// part_som + part_duration > next_som in exact arithmetic: a sum past
// 2^64 - 1 lies beyond every start and so overlaps too.
bool Overlaps(uint64_t som, uint64_t duration, uint64_t next_som)
{
    return som > next_som || duration > next_som - som;
}

}  // namespace

std::string NullFieldComplaint(const char* text, const char* field)
{
    return text ? std::string() : std::string(field) + " is NULL.";
}

std::string CheckRange(uint8_t value, uint8_t minimum, uint8_t maximum, const char* field)
{
    if (value >= minimum && value <= maximum)
        return {};
    return "The value " + Number(value) + " of " + field + " is out of range. The valid range is [" +
           Number(minimum) + "; " + Number(maximum) + "]";
}

std::string CheckValidValues(uint8_t value, const uint8_t* set, std::size_t set_size, const char* field)
{
    for (std::size_t i = 0; i < set_size; ++i)
        if (set[i] == value)
            return {};
    std::string complaint = "The value " + Number(value) + " of " + field + " is invalid. The valid values are (";
    for (std::size_t i = 0; i < set_size; ++i) {
        if (i)
            complaint += ", ";
        complaint += Number(set[i]);
    }
    return complaint + ")";
}

std::string CheckShimName(const char* name)
{
    if (!name)
        return NullFieldComplaint(name, "as11_shim_name");
    for (const char* valid : kAs11ShimNames)
        if (std::strcmp(name, valid) == 0)
            return {};
    return std::string("Invalid as11_shim_name = '") + name + "' is given.";
}

std::string TooLongComplaint(const char* text, const char* field)
{
    if (!text)
        return {};
    // Every UTF-8 byte gives at most two UTF-16 bytes, so only long texts
    // need converting.
    if (std::strlen(text) * 2 <= kMaxItemBytes)
        return {};
    std::vector<uint8_t> utf16;
    AssignUtf16BE(utf16, text);
    return utf16.size() > kMaxItemBytes ? std::string(field) + " is too long." : std::string();
}

void AppendComplaint(std::string& text, const std::string& complaint)
{
    if (complaint.empty())
        return;
    text += complaint;
    text += '\n';
}

std::string CheckAs11Core(const as11_core_meta_info& in)
{
    std::string text;
    AppendComplaint(text, NullFieldComplaint(in.as11_series_title, "as11_series_title"));
    AppendComplaint(text, NullFieldComplaint(in.as11_programme_title, "as11_programme_title"));
    AppendComplaint(text, NullFieldComplaint(in.as11_episode_title_number, "as11_episode_title_number"));
    AppendComplaint(text, NullFieldComplaint(in.as11_primary_audio_language, "as11_primary_audio_language"));
    AppendComplaint(text, CheckShimName(in.as11_shim_name));
    if (in.as11_shim_version_major != kAs11ShimVersionMajor || in.as11_shim_version_minor != kAs11ShimVersionMinor)
        AppendComplaint(text, "Invalid as11_shim_version = '" + Number(in.as11_shim_version_major) + "." +
                                  Number(in.as11_shim_version_minor) + "' is given.");
    AppendComplaint(text, CheckValidValues(in.as11_audio_track_layout, kAs11TrackLayouts,
                                           std::size(kAs11TrackLayouts), "as11_audio_track_layout"));
    if (in.as11_closed_captions_present) {
        AppendComplaint(text, NullFieldComplaint(in.as11_closed_captions_language, "as11_closed_captions_language"));
        AppendComplaint(text, CheckRange(in.as11_closed_captions_type, 0, 1, "as11_closed_captions_type"));
    }
    ForEachAs11CoreText(in, [&](const char* field, const char* value, auto, bool written) {
        if (written)
            AppendComplaint(text, TooLongComplaint(value, field));
    });
    return text;
}

std::string CheckAs11Segments(const std::vector<as11_segment>& segments)
{
    if (segments.empty())
        return "Segment list is empty.";
    std::string text;
    std::vector<bool> seen(0x10000, false);
    const uint16_t total = segments.front().as11_part_total;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const as11_segment& s = segments[i];
        const std::string segment = "Segment " + Number(i);
        const uint16_t n = s.as11_part_number;
        if (n == 0)
            AppendComplaint(text, segment + " as11_part_number is 0.");
        if (seen[n])
            AppendComplaint(text, segment + " as11_part_number: " + Number(n) + " is duplicated.");
        seen[n] = true;
        if (n > total)
            AppendComplaint(text, segment + " as11_part_number: " + Number(n) +
                                      " is greater than as11_part_total: " + Number(total) + ".");
        if (s.as11_part_total == 0)
            AppendComplaint(text, segment + " as11_part_total is 0.");
        if (s.as11_part_total != total)
            AppendComplaint(text, segment + " as11_part_total mismatch.");
        if (i + 1 < segments.size()) {
            const uint64_t next_som = segments[i + 1].as11_part_som;
            if (s.as11_part_som >= next_som)
                AppendComplaint(text, segment + " as11_part_som is greater than or equal to the next one.");
            if (Overlaps(s.as11_part_som, s.as11_part_duration, next_som))
                AppendComplaint(text, segment + " overlaps with the next one.");
        }
    }
    return text;
}

std::string CheckUkDpp(const ukdpp_meta_info& in)
{
    std::string text;
    AppendComplaint(text, NullFieldComplaint(in.ukdpp_production_number, "ukdpp_production_number"));
    AppendComplaint(text, NullFieldComplaint(in.ukdpp_synopsis, "ukdpp_synopsis"));
    AppendComplaint(text, NullFieldComplaint(in.ukdpp_originator, "ukdpp_originator"));
    AppendComplaint(text, NullFieldComplaint(in.ukdpp_secondary_audio_language, "ukdpp_secondary_audio_language"));
    AppendComplaint(text, NullFieldComplaint(in.ukdpp_tertiary_audio_language, "ukdpp_tertiary_audio_language"));
    AppendComplaint(text, NullFieldComplaint(in.ukdpp_contact_email, "ukdpp_contact_email"));
    AppendComplaint(text, NullFieldComplaint(in.ukdpp_contact_telephone_number, "ukdpp_contact_telephone_number"));

    const uint32_t num = in.ukdpp_picture_ratio_num;
    const uint32_t den = in.ukdpp_picture_ratio_den;
    if ((num != 0 || den != 0) && !ValidPictureRatio(num, den))
        AppendComplaint(text, "Invalid ukdpp_picture_ratio = '" + Number(num) + ":" + Number(den) + "' is given.");

    AppendComplaint(text, CheckRange(in.ukdpp_3d_type, 0, 3, "ukdpp_3d_type"));
    AppendComplaint(text, CheckRange(in.ukdpp_pse_pass, 0, 2, "ukdpp_pse_pass"));
    AppendComplaint(text, CheckRange(in.ukdpp_audio_loudness_standard, 0, 1, "ukdpp_audio_loudness_standard"));
    AppendComplaint(text, CheckRange(in.ukdpp_audio_description_type, 0, 1, "ukdpp_audio_description_type"));
    AppendComplaint(text, CheckRange(in.ukdpp_open_captions_type, 0, 1, "ukdpp_open_captions_type"));
    AppendComplaint(text, CheckRange(in.ukdpp_signing_present, 0, 2, "ukdpp_signing_present"));
    AppendComplaint(text, CheckRange(in.ukdpp_sign_language, 0, 1, "ukdpp_sign_language"));

    if (in.ukdpp_other_identifier)
        AppendComplaint(text, NullFieldComplaint(in.ukdpp_other_identifier_type, "ukdpp_other_identifier_type"));
    if (in.ukdpp_programme_has_text == 1)
        AppendComplaint(text, NullFieldComplaint(in.ukdpp_programme_text_language, "ukdpp_programme_text_language"));
    if (in.ukdpp_open_captions_present)
        AppendComplaint(text, NullFieldComplaint(in.ukdpp_open_captions_language, "ukdpp_open_captions_language"));
    if (in.ukdpp_pse_pass == 0 || in.ukdpp_pse_pass == 1) {
        AppendComplaint(text, NullFieldComplaint(in.ukdpp_pse_manufacturer, "ukdpp_pse_manufacturer"));
        AppendComplaint(text, NullFieldComplaint(in.ukdpp_pse_version, "ukdpp_pse_version"));
    }
    ForEachUkDppText(in, [&](const char* field, const char* value, auto) {
        AppendComplaint(text, TooLongComplaint(value, field));
    });
    return text;
}
