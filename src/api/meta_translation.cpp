/*
 * Converts the metadata structures a host fills in into the records used inside the library. Texts
 * go through a field walker that pairs each source pointer with a member of the record, and a null
 * text becomes an empty one. Numbers are copied one by one, some only when a sentinel or a
 * companion field says they were given. A skipped field is not written at all, so the caller must
 * pass a record that already holds its defaults.
 */
#include "api/meta_translation.h"

#include "api/as11_text_fields.h"

namespace {

// Marks a one-byte answer as not given, so that 0 can be passed on as a real answer with its
// presence flag set.
constexpr uint8_t kNotGiven = 0xFF;

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

void TranslateAs11Core(const as11_core_meta_info& in, as11_core_record& out)
{
    ForEachAs11CoreText(in, [&](const char*, const char* text, auto member, bool) { out.*member = OrEmpty(text); });
    out.as11_audio_track_layout = in.as11_audio_track_layout;
    out.as11_closed_captions_present = in.as11_closed_captions_present;
    out.as11_closed_captions_type = in.as11_closed_captions_type;
    // The major number fills the high byte and the minor the low one: version 1.2 becomes 0x0102.
    out.as11_shim_version =
        static_cast<uint16_t>(in.as11_shim_version_minor | (static_cast<uint16_t>(in.as11_shim_version_major) << 8));
}

// Packs from the year in the top 16 bits down to quarter_ms in the lowest byte, so in-range dates
// compare in time order as plain integers. 2014-03-05 12:30:15 with quarter_ms 0 gives
// 0x07DE03050C1E0F00.
uint64_t PackCompletionDate(const ukdpp_date_time& d)
{
    return static_cast<uint64_t>(static_cast<uint16_t>(d.year)) << 48 | static_cast<uint64_t>(d.month) << 40 |
           static_cast<uint64_t>(d.day) << 32 | static_cast<uint64_t>(d.hour) << 24 |
           static_cast<uint64_t>(d.minute) << 16 | static_cast<uint64_t>(d.second) << 8 | d.quarter_ms;
}

void TranslateUkDpp(const ukdpp_meta_info& in, ukdpp_record& out)
{
    ForEachUkDppText(in, [&](const char*, const char* text, auto member) { out.*member = OrEmpty(text); });

    out.ukdpp_copyright_year = in.ukdpp_copyright_year;
    // Presence is taken from the source pointer because null and "" look the same once translated;
    // an empty but non-null text counts as present.
    out.ukdpp_other_identifier_present = in.ukdpp_other_identifier != nullptr;
    out.ukdpp_genre_present = in.ukdpp_genre != nullptr;
    out.ukdpp_distributor_present = in.ukdpp_distributor != nullptr;
    // Only 0:0 counts as no ratio; one nonzero number is enough to copy both.
    if (in.ukdpp_picture_ratio_num != 0 || in.ukdpp_picture_ratio_den != 0) {
        out.ukdpp_picture_ratio_present = 1;
        out.ukdpp_picture_ratio_num = in.ukdpp_picture_ratio_num;
        out.ukdpp_picture_ratio_den = in.ukdpp_picture_ratio_den;
    }
    out.ukdpp_3d = in.ukdpp_3d;
    if (in.ukdpp_3d != 0)
        out.ukdpp_3d_type = in.ukdpp_3d_type;
    if (in.ukdpp_product_placement != kNotGiven) {
        out.ukdpp_product_placement_present = 1;
        out.ukdpp_product_placement = in.ukdpp_product_placement;
    }
    out.ukdpp_pse_pass = in.ukdpp_pse_pass;
    out.ukdpp_video_comments_present = in.ukdpp_video_comments != nullptr;
    out.ukdpp_audio_loudness_standard = in.ukdpp_audio_loudness_standard;
    out.ukdpp_audio_comments_present = in.ukdpp_audio_comments != nullptr;
    out.ukdpp_line_up_start = in.ukdpp_line_up_start;
    out.ukdpp_ident_clock_start = in.ukdpp_ident_clock_start;
    out.ukdpp_total_number_of_parts = in.ukdpp_total_number_of_parts;
    out.ukdpp_total_programme_duration = in.ukdpp_total_programme_duration;
    out.ukdpp_audio_description_present = in.ukdpp_audio_description_present;
    if (in.ukdpp_audio_description_present != 0)
        out.ukdpp_audio_description_type = in.ukdpp_audio_description_type;
    out.ukdpp_open_captions_present = in.ukdpp_open_captions_present;
    if (in.ukdpp_open_captions_present != 0)
        out.ukdpp_open_captions_type = in.ukdpp_open_captions_type;
    out.ukdpp_signing_present = in.ukdpp_signing_present;
    // The language is copied for signing values 0 and 2 only; with 1 the record keeps what it
    // held.
    if (in.ukdpp_signing_present == 0 || in.ukdpp_signing_present == 2)
        out.ukdpp_sign_language = in.ukdpp_sign_language;
    out.ukdpp_completion_date = PackCompletionDate(in.ukdpp_completion_date);
    if (in.ukdpp_textless_elements_exist != kNotGiven) {
        out.ukdpp_textless_elements_exist_present = 1;
        out.ukdpp_textless_elements_exist = in.ukdpp_textless_elements_exist;
    }
    if (in.ukdpp_programme_has_text != kNotGiven) {
        out.ukdpp_programme_has_text_present = 1;
        out.ukdpp_programme_has_text = in.ukdpp_programme_has_text;
    }
}
