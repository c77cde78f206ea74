// The AS-11 Core, segmentation and UK DPP content checks: tables of
// records and the exact complaint text each gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/as11_checks.h"

namespace {

// Gives a record that CheckAs11Core accepts without complaint. The core cases start from it and
// change a few fields, so the text they expect comes from those changes alone. A new check that
// this record fails would break the whole table, so keep the two in step.
as11_core_meta_info ValidCore()
{
    as11_core_meta_info c{};
    c.as11_series_title = "Series";
    c.as11_programme_title = "Programme";
    c.as11_episode_title_number = "Episode 1";
    c.as11_shim_name = "UK DPP HD";
    c.as11_audio_track_layout = 3;
    c.as11_primary_audio_language = "eng";
    c.as11_closed_captions_present = 0;
    c.as11_closed_captions_type = 0;
    // A null language is accepted only because captions are marked absent. Setting
    // as11_closed_captions_present to 1 and nothing else brings the NULL complaint.
    c.as11_closed_captions_language = nullptr;
    c.as11_shim_version_minor = 1;
    c.as11_shim_version_major = 1;
    return c;
}

// The UK DPP counterpart of ValidCore. Fields not assigned here stay zero or null from the empty
// braces, among them ukdpp_genre, ukdpp_3d_type and ukdpp_other_identifier, and the checks accept
// them that way.
ukdpp_meta_info ValidUkDpp()
{
    ukdpp_meta_info d{};
    d.ukdpp_production_number = "PN-1";
    d.ukdpp_synopsis = "Synopsis";
    d.ukdpp_originator = "Originator";
    d.ukdpp_copyright_year = 2024;
    d.ukdpp_picture_ratio_num = 16;
    d.ukdpp_picture_ratio_den = 9;
    d.ukdpp_product_placement = 0xFF;
    // With pass 0 the manufacturer and version are both required, so the record has to fill them.
    // Only pass 2 lifts that requirement.
    d.ukdpp_pse_pass = 0;
    d.ukdpp_pse_manufacturer = "Maker";
    d.ukdpp_pse_version = "1.0";
    d.ukdpp_secondary_audio_language = "zxx";
    d.ukdpp_tertiary_audio_language = "zxx";
    d.ukdpp_signing_present = 1;
    d.ukdpp_textless_elements_exist = 0xFF;
    // 0xFF stands for not given, so ukdpp_programme_text_language can stay null. The value 1 would
    // make it required.
    d.ukdpp_programme_has_text = 0xFF;
    d.ukdpp_contact_email = "a@b.c";
    d.ukdpp_contact_telephone_number = "+44 1";
    return d;
}

// 32,768 ASCII characters: 65,536 bytes in UTF-16, one past the item limit.
const std::string kTooLong(32768, 'a');
// 32,767 ASCII characters: 65,534 bytes, within the limit.
const std::string kLongest(32767, 'a');
// 13,334 three-byte characters: 40,002 UTF-8 bytes but 26,668 UTF-16 bytes.
std::string EuroSigns()
{
    std::string s;
    for (int i = 0; i < 13334; ++i)
        s += "\xE2\x82\xAC";
    return s;
}
// Tells a UTF-16 measure from a UTF-8 one: 40,002 bytes would exceed 32,767 if bytes were counted
// as characters, while the real 13,334 characters fit. At namespace scope the string outlives the
// tests, so the records can hold its c_str() pointer.
const std::string kEuros = EuroSigns();

}  // namespace

// The single checks return an empty string for a good value and otherwise one complaint without a
// line end. AppendComplaint adds the line end, which is why most expected texts in the tables
// below finish with one.
TEST(As11Checks, BuildingBlocksWriteTheirComplaints)
{
    EXPECT_EQ(NullFieldComplaint(nullptr, "f"), "f is NULL.");
    // Only a null pointer is a complaint here; an empty text passes.
    EXPECT_EQ(NullFieldComplaint("", "f"), "");
    EXPECT_EQ(CheckRange(5, 2, 4, "f"), "The value 5 of f is out of range. The valid range is [2; 4]");
    EXPECT_EQ(CheckRange(1, 2, 4, "f"), "The value 1 of f is out of range. The valid range is [2; 4]");
    // The upper bound belongs to the range, so 4 passes in [2; 4] while 5 does not.
    EXPECT_EQ(CheckRange(4, 2, 4, "f"), "");
    const uint8_t set[] = {1, 7, 200};
    EXPECT_EQ(CheckValidValues(255, set, 3, "f"), "The value 255 of f is invalid. The valid values are (1, 7, 200)");
    EXPECT_EQ(CheckValidValues(200, set, 3, "f"), "");
    EXPECT_EQ(CheckShimName("UK DPP SD"), "");
    EXPECT_EQ(CheckShimName(nullptr), "as11_shim_name is NULL.");
    std::string text;
    // An empty complaint adds nothing, not even a line end, so results can be appended without
    // testing them first.
    AppendComplaint(text, "");
    AppendComplaint(text, "one");
    AppendComplaint(text, "two");
    EXPECT_EQ(text, "one\ntwo\n");
}

TEST(As11Checks, CoreComplaints)
{
    struct Case {
        const char* name;
        // Edits the valid record in place before it is checked.
        std::function<void(as11_core_meta_info&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"valid", [](as11_core_meta_info&) {}, ""},
        {"shim version 2.0",
         [](as11_core_meta_info& c) {
             // The complaint prints the major number first, so minor 0 with major 2 reads '2.0'.
             c.as11_shim_version_minor = 0;
             c.as11_shim_version_major = 2;
         },
         "Invalid as11_shim_version = '2.0' is given.\n"},
        {"track layout 4", [](as11_core_meta_info& c) { c.as11_audio_track_layout = 4; },
         "The value 4 of as11_audio_track_layout is invalid. The valid values are (3, 28, 29, 49, 50, 52)\n"},
        {"track layout 52", [](as11_core_meta_info& c) { c.as11_audio_track_layout = 52; }, ""},
        {"shim name with a trailing blank", [](as11_core_meta_info& c) { c.as11_shim_name = "UK DPP HD "; },
         "Invalid as11_shim_name = 'UK DPP HD ' is given.\n"},
        {"captions type 2 without captions", [](as11_core_meta_info& c) { c.as11_closed_captions_type = 2; }, ""},
        {"captions type 2 with captions",
         [](as11_core_meta_info& c) {
             // The present flag switches the type check on: type 2 passes without captions and is
             // refused with them. The language is filled in so that its NULL complaint does not
             // join the expected text.
             c.as11_closed_captions_present = 1;
             c.as11_closed_captions_type = 2;
             c.as11_closed_captions_language = "eng";
         },
         "The value 2 of as11_closed_captions_type is out of range. The valid range is [0; 1]\n"},
        {"captions without language",
         [](as11_core_meta_info& c) { c.as11_closed_captions_present = 1; },
         "as11_closed_captions_language is NULL.\n"},
        {"every text null, in rule order",
         [](as11_core_meta_info& c) {
             // The complaints follow the order of the rules, not of these assignments: the shim
             // name is reported last, after the audio language. The captions language is null too
             // but draws nothing, because captions are absent.
             c.as11_series_title = c.as11_programme_title = c.as11_episode_title_number = nullptr;
             c.as11_shim_name = c.as11_primary_audio_language = nullptr;
         },
         "as11_series_title is NULL.\nas11_programme_title is NULL.\nas11_episode_title_number is NULL.\n"
         "as11_primary_audio_language is NULL.\nas11_shim_name is NULL.\n"},
        {"title too long, after the other rules",
         [](as11_core_meta_info& c) {
             // Length complaints come after all the others, so the track layout is reported first
             // although it is the later change.
             c.as11_series_title = kTooLong.c_str();
             c.as11_audio_track_layout = 4;
         },
         "The value 4 of as11_audio_track_layout is invalid. The valid values are (3, 28, 29, 49, 50, 52)\n"
         "as11_series_title is too long.\n"},
        {"title at the limit", [](as11_core_meta_info& c) { c.as11_series_title = kLongest.c_str(); }, ""},
        {"title measured in UTF-16", [](as11_core_meta_info& c) { c.as11_series_title = kEuros.c_str(); }, ""},
        {"unwritten captions language is not measured",
         [](as11_core_meta_info& c) { c.as11_closed_captions_language = kTooLong.c_str(); }, ""},
        {"written captions language is measured",
         [](as11_core_meta_info& c) {
             // The same overlong language passes while this flag is 0, since the text is then not
             // written and not measured.
             c.as11_closed_captions_present = 1;
             c.as11_closed_captions_language = kTooLong.c_str();
         },
         "as11_closed_captions_language is too long.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case keeps one case's changes out of the next.
        as11_core_meta_info info = ValidCore();
        c.change(info);
        EXPECT_EQ(CheckAs11Core(info), c.expected);
    }
}

// The expected texts compare exactly, so they also fix the order: a segment's number complaints
// come before those on its total, start and overlap. Segments are counted from 0 in the messages,
// and a duplicate is reported on the later of the two.
TEST(As11Checks, SegmentComplaints)
{
    // Puts segment ends near the top of the 64-bit range. A start of kMax - 10 with duration 20
    // ends at 2^64 + 9, which wraps to 9 in 64 bits; comparing that sum with the next start, kMax
    // - 5, would miss the overlap.
    constexpr uint64_t kMax = UINT64_MAX;
    struct Case {
        const char* name;
        // Each row gives part number, part total, start and duration. {1, 2, 0, 100} ends at 100,
        // so a next part starting at 100 only touches it, while a duration of 150 overlaps.
        std::vector<as11_segment> segments;
        std::string expected;
    };
    // The empty list gives its message without a line end, unlike the other complaints in this
    // table.
    const Case cases[] = {
        {"empty", {}, "Segment list is empty."},
        {"valid, touching parts", {{1, 2, 0, 100}, {2, 2, 100, 50}}, ""},
        {"duplicate", {{1, 2, 0, 10}, {1, 2, 100, 10}}, "Segment 1 as11_part_number: 1 is duplicated.\n"},
        {"greater than total",
         {{1, 2, 0, 10}, {3, 2, 100, 10}},
         "Segment 1 as11_part_number: 3 is greater than as11_part_total: 2.\n"},
        {"number 0 twice",
         {{0, 1, 0, 10}, {0, 1, 100, 10}},
         "Segment 0 as11_part_number is 0.\nSegment 1 as11_part_number is 0.\n"
         "Segment 1 as11_part_number: 0 is duplicated.\n"},
        {"total 0",
         {{1, 0, 0, 10}},
         "Segment 0 as11_part_number: 1 is greater than as11_part_total: 0.\nSegment 0 as11_part_total is 0.\n"},
        {"total mismatch", {{1, 2, 0, 10}, {2, 3, 100, 10}}, "Segment 1 as11_part_total mismatch.\n"},
        {"overlap alone", {{1, 2, 0, 150}, {2, 2, 100, 50}}, "Segment 0 overlaps with the next one.\n"},
        {"same start",
         {{1, 2, 100, 150}, {2, 2, 100, 50}},
         "Segment 0 as11_part_som is greater than or equal to the next one.\nSegment 0 overlaps with the next one.\n"},
        {"end past 2^64 overlaps", {{1, 2, kMax - 10, 20}, {2, 2, kMax - 5, 1}},
         "Segment 0 overlaps with the next one.\n"},
        {"end at 2^64 - 1 does not", {{1, 2, kMax - 10, 5}, {2, 2, kMax - 5, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckAs11Segments(c.segments), c.expected);
    }
}

TEST(As11Checks, UkDppComplaints)
{
    struct Case {
        const char* name;
        std::function<void(ukdpp_meta_info&)> change;
        std::string expected;
    };
    // Builds the change function for a ratio case. Equal ratios pass even when not in lowest
    // terms: 32:18 matches 16:9 because 32 x 9 and 18 x 16 are both 288. 0:0 counts as not given,
    // but a single zero is refused.
    auto ratio = [](uint32_t n, uint32_t d) {
        // Captures by value because the returned function runs after n and d have gone out of
        // scope.
        return [n, d](ukdpp_meta_info& i) {
            i.ukdpp_picture_ratio_num = n;
            i.ukdpp_picture_ratio_den = d;
        };
    };
    const Case cases[] = {
        {"valid", [](ukdpp_meta_info&) {}, ""},
        {"ratio 32:18 equals 16:9", ratio(32, 18), ""},
        {"ratio 8:6 equals 4:3", ratio(8, 6), ""},
        {"ratio 37:20", ratio(37, 20), ""},
        {"ratio not given", ratio(0, 0), ""},
        {"ratio 0:9", ratio(0, 9), "Invalid ukdpp_picture_ratio = '0:9' is given.\n"},
        {"ratio 16:0", ratio(16, 0), "Invalid ukdpp_picture_ratio = '16:0' is given.\n"},
        // 16 x 268,435,465 is 144 in 32 bits, which 32-bit products take for 16:9.
        {"ratio 16:268435465", ratio(16, 268435465), "Invalid ukdpp_picture_ratio = '16:268435465' is given.\n"},
        {"pse pass 2 needs no manufacturer or version",
         [](ukdpp_meta_info& i) {
             i.ukdpp_pse_pass = 2;
             i.ukdpp_pse_manufacturer = i.ukdpp_pse_version = nullptr;
         },
         ""},
        {"pse pass 0 with null version", [](ukdpp_meta_info& i) { i.ukdpp_pse_version = nullptr; },
         "ukdpp_pse_version is NULL.\n"},
        {"pse pass 1 with neither",
         [](ukdpp_meta_info& i) {
             i.ukdpp_pse_pass = 1;
             i.ukdpp_pse_manufacturer = i.ukdpp_pse_version = nullptr;
         },
         "ukdpp_pse_manufacturer is NULL.\nukdpp_pse_version is NULL.\n"},
        {"pse pass 3", [](ukdpp_meta_info& i) { i.ukdpp_pse_pass = 3; },
         "The value 3 of ukdpp_pse_pass is out of range. The valid range is [0; 2]\n"},
        {"ranges whatever the present fields, in rule order",
         [](ukdpp_meta_info& i) {
             // Each value is one above its maximum. ukdpp_open_captions_present is still 0, yet
             // the captions type is checked, unlike the captions type in the core record.
             i.ukdpp_3d_type = 4;
             i.ukdpp_audio_loudness_standard = 2;
             i.ukdpp_audio_description_type = 2;
             i.ukdpp_open_captions_type = 2;
             i.ukdpp_signing_present = 3;
             i.ukdpp_sign_language = 2;
         },
         "The value 4 of ukdpp_3d_type is out of range. The valid range is [0; 3]\n"
         "The value 2 of ukdpp_audio_loudness_standard is out of range. The valid range is [0; 1]\n"
         "The value 2 of ukdpp_audio_description_type is out of range. The valid range is [0; 1]\n"
         "The value 2 of ukdpp_open_captions_type is out of range. The valid range is [0; 1]\n"
         "The value 3 of ukdpp_signing_present is out of range. The valid range is [0; 2]\n"
         "The value 2 of ukdpp_sign_language is out of range. The valid range is [0; 1]\n"},
        {"required texts null, in rule order",
         [](ukdpp_meta_info& i) {
             i.ukdpp_production_number = i.ukdpp_synopsis = i.ukdpp_originator = nullptr;
             i.ukdpp_secondary_audio_language = i.ukdpp_tertiary_audio_language = nullptr;
             i.ukdpp_contact_email = i.ukdpp_contact_telephone_number = nullptr;
         },
         "ukdpp_production_number is NULL.\nukdpp_synopsis is NULL.\nukdpp_originator is NULL.\n"
         "ukdpp_secondary_audio_language is NULL.\nukdpp_tertiary_audio_language is NULL.\n"
         "ukdpp_contact_email is NULL.\nukdpp_contact_telephone_number is NULL.\n"},
        {"dependent texts, in rule order",
         [](ukdpp_meta_info& i) {
             // Each change makes a partner text required that is still null: an identifier needs
             // its type, and programme text or open captions need a language. The manufacturer is
             // required already because the pass value is 0.
             i.ukdpp_other_identifier = "X";
             i.ukdpp_programme_has_text = 1;
             i.ukdpp_open_captions_present = 1;
             i.ukdpp_pse_manufacturer = nullptr;
         },
         "ukdpp_other_identifier_type is NULL.\nukdpp_programme_text_language is NULL.\n"
         "ukdpp_open_captions_language is NULL.\nukdpp_pse_manufacturer is NULL.\n"},
        {"programme text not given needs no language", [](ukdpp_meta_info& i) { i.ukdpp_programme_has_text = 0xFF; },
         ""},
        {"synopsis too long, after the other rules",
         [](ukdpp_meta_info& i) {
             i.ukdpp_synopsis = kTooLong.c_str();
             // The genre may be null, but once set it is measured like the synopsis.
             i.ukdpp_genre = kTooLong.c_str();
             i.ukdpp_pse_version = nullptr;
         },
         "ukdpp_pse_version is NULL.\nukdpp_synopsis is too long.\nukdpp_genre is too long.\n"},
        {"an unwritten text is not measured",
         [](ukdpp_meta_info& i) {
             // Pass 2 leaves the manufacturer unwritten, so its 32,768 characters draw no length
             // complaint.
             i.ukdpp_pse_pass = 2;
             i.ukdpp_pse_manufacturer = kTooLong.c_str();
         },
         ""},
        {"synopsis at the limit", [](ukdpp_meta_info& i) { i.ukdpp_synopsis = kLongest.c_str(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ukdpp_meta_info info = ValidUkDpp();
        c.change(info);
        EXPECT_EQ(CheckUkDpp(info), c.expected);
    }
}
