// The metadata exports against the real engine: what the engine keeps of
// each reservation (field by field, after the host has released its
// records), and a reserved dark KLV packet in a complete file that the
// tests' reader, ffprobe and mediainfo read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "api/meta_translation.h"
#include "api/mux_instance.h"
#include "as11_streams.h"
#include "common/file_bufstream.h"
#include "common/meta_records.h"
#include "engine/meta_reservations.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"

namespace {

// Messages gathered since the last NewMux, streamed into assertions so that a failing call shows
// what the library said.
std::string g_errors;
void CollectError(void*, const char* format, ...)
{
    // Keeps the bare format: the arguments are not expanded, so a code printed with %d appears
    // here as the letters %d.
    g_errors += format;
    g_errors += "; ";
}

// The caller owns the instance and must release it with mxfMuxFree. The hook needs no context
// because it writes to g_errors.
mux_instance* NewMux(int preset)
{
    mxf_m_settings s{};
    mxfMuxDefaults(&s, preset);
    s.framerate = FRAMERATE25;
    qd_callbacks_t cb{};
    cb.error_hook = CollectError;
    // Cleared before the instance is made, so that messages from creation itself are kept and
    // those of an earlier test are not.
    g_errors.clear();
    return mxfMuxNew(&cb, nullptr, &s);
}

// Reaches past the exported functions into the engine, which works only when the instance's muxer
// really is a CMuxer, as with mxfMuxNew. The pointers lead to the engine's own records, so they
// must be used before mxfMuxFree. The tests index the result in the order in which they reserved.
std::vector<mxf_meta_record*> Kept(mux_instance* inst)
{
    std::vector<mxf_meta_record*> kept;
    static_cast<CMuxer*>(inst->muxer)->Engine()->Reservations().ForEachReservation([&](mxf_meta_record& r) {
        kept.push_back(&r);
        return 0;
    });
    return kept;
}

// A text on the heap that the test releases right after the call, first
// overwriting it, so that a record pointing into it would read garbage (and
// ASan would report the read).
struct HostTexts {
    std::vector<char*> texts;
    const char* operator()(const char* s)
    {
        // Each text gets a block of its own, which is what lets Release free them one by one.
        char* copy = strdup(s);
        texts.push_back(copy);
        return copy;
    }
    void Release()
    {
        for (char* t : texts) {
            std::memset(t, '#', std::strlen(t));
            std::free(t);
        }
        // Forgetting the pointers makes a second Release harmless: the destructor runs one after a
        // test has already called it.
        texts.clear();
    }
    ~HostTexts() { Release(); }
};

// A macro rather than a function, because the field name has to serve both as a member access and,
// through #f, as text in the failure message.
#define EXPECT_SAME_FIELD(a, b, f) EXPECT_EQ((a).f, (b).f) << #f

// Uses EXPECT rather than ASSERT, so one run reports all the fields that differ. A field is
// compared only if it is listed here, so a new one in the record needs a line too.
void ExpectSameCore(const as11_core_record& a, const as11_core_record& b)
{
    EXPECT_SAME_FIELD(a, b, as11_series_title);
    EXPECT_SAME_FIELD(a, b, as11_programme_title);
    EXPECT_SAME_FIELD(a, b, as11_episode_title_number);
    EXPECT_SAME_FIELD(a, b, as11_shim_name);
    EXPECT_SAME_FIELD(a, b, as11_audio_track_layout);
    EXPECT_SAME_FIELD(a, b, as11_primary_audio_language);
    EXPECT_SAME_FIELD(a, b, as11_closed_captions_present);
    EXPECT_SAME_FIELD(a, b, as11_closed_captions_type);
    EXPECT_SAME_FIELD(a, b, as11_closed_captions_language);
    EXPECT_SAME_FIELD(a, b, as11_shim_version);
}

void ExpectSameUkDpp(const ukdpp_record& a, const ukdpp_record& b)
{
// A short local name for the long list below, undefined again at the end so that it can't clash
// with other code.
#define F(f) EXPECT_SAME_FIELD(a, b, f)
    F(ukdpp_production_number); F(ukdpp_synopsis); F(ukdpp_originator); F(ukdpp_copyright_year);
    F(ukdpp_other_identifier_present); F(ukdpp_other_identifier); F(ukdpp_other_identifier_type);
    F(ukdpp_genre_present); F(ukdpp_genre); F(ukdpp_distributor_present); F(ukdpp_distributor);
    F(ukdpp_picture_ratio_present); F(ukdpp_picture_ratio_num); F(ukdpp_picture_ratio_den);
    F(ukdpp_3d); F(ukdpp_3d_type); F(ukdpp_product_placement_present); F(ukdpp_product_placement);
    F(ukdpp_pse_pass); F(ukdpp_pse_manufacturer); F(ukdpp_pse_version);
    F(ukdpp_video_comments_present); F(ukdpp_video_comments);
    F(ukdpp_secondary_audio_language); F(ukdpp_tertiary_audio_language); F(ukdpp_audio_loudness_standard);
    F(ukdpp_audio_comments_present); F(ukdpp_audio_comments);
    F(ukdpp_line_up_start); F(ukdpp_ident_clock_start); F(ukdpp_total_number_of_parts);
    F(ukdpp_total_programme_duration); F(ukdpp_audio_description_present); F(ukdpp_audio_description_type);
    F(ukdpp_open_captions_present); F(ukdpp_open_captions_type); F(ukdpp_open_captions_language);
    F(ukdpp_signing_present); F(ukdpp_sign_language); F(ukdpp_completion_date);
    F(ukdpp_textless_elements_exist_present); F(ukdpp_textless_elements_exist);
    F(ukdpp_programme_has_text_present); F(ukdpp_programme_has_text); F(ukdpp_programme_text_language);
    F(ukdpp_contact_email); F(ukdpp_contact_telephone_number);
#undef F
}

}  // namespace

TEST(MetadataExports, CompletionDatePacksToTheTimestampByteOrder)
{
    // The year takes the top 16 bits and each later field one byte: 2024 is 07E8, then 05, 17 as
    // 11, 12 as 0C, 30 as 1E, 15 as 0F and 02.
    EXPECT_EQ(PackCompletionDate({2024, 5, 17, 12, 30, 15, 2}), 0x07E805110C1E0F02ull);
    // A negative year keeps its 16-bit pattern, so -1 becomes FFFF and the bytes below it stay
    // zero.
    EXPECT_EQ(PackCompletionDate({-1, 0, 0, 0, 0, 0, 0}), 0xFFFF000000000000ull);
}

TEST(MetadataExports, EngineKeepsExactAs11Translations)
{
    mux_instance* inst = NewMux(0x1046);  // AS-11 UK DPP HD
    ASSERT_NE(inst, nullptr);
    HostTexts t;

    as11_core_meta_info core{};
    core.as11_series_title = t("Series");
    core.as11_programme_title = t("Programme");
    core.as11_episode_title_number = t("Episode 7");
    core.as11_shim_name = t("UK DPP HD");
    core.as11_audio_track_layout = 49;
    core.as11_primary_audio_language = t("eng");
    // No captions, yet a type is given and the language is null: the type is expected to be kept
    // all the same, and the null must not be read as a text.
    core.as11_closed_captions_present = 0;
    core.as11_closed_captions_type = 1;
    core.as11_closed_captions_language = nullptr;
    core.as11_shim_version_minor = 1;
    core.as11_shim_version_major = 1;
    mxf_reserve_meta_info r{};
    r.track_id = 6;
    // r is reused for all four reservations in this test, so this value travels with each of them
    // and is checked on every kept record.
    r.reserved = 0x12345678;
    r.type = MXF_META_AS11_CORE;
    r.size = sizeof core;
    r.data = &core;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;

    // On the heap so that the array can be overwritten and freed as soon as the call returns.
    auto* parts = static_cast<as11_segment*>(std::malloc(2 * sizeof(as11_segment)));
    parts[0] = {1, 2, 10, 90};
    parts[1] = {2, 2, 200, 25};
    descriptive_meta_info segments{};
    // r.data points at this small header, not at the segments; their extent is entry_count times
    // entry_size.
    segments.entry_count = 2;
    segments.entry_size = sizeof(as11_segment);
    segments.entries = parts;
    r.track_id = 7;
    r.type = MXF_META_AS11_SEGMENTS;
    r.size = sizeof segments;
    r.data = &segments;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
    // If the engine had kept the pointer instead of a copy, the byte comparison further down would
    // meet these bytes or freed memory.
    std::memset(parts, 0xAB, 2 * sizeof(as11_segment));
    std::free(parts);

    // Every field distinct; optional fields both given and not given.
    ukdpp_meta_info dpp{};
    dpp.ukdpp_production_number = t("PN");
    dpp.ukdpp_synopsis = t("Syn");
    dpp.ukdpp_originator = t("Orig");
    dpp.ukdpp_copyright_year = 2023;
    dpp.ukdpp_other_identifier = t("OI");
    dpp.ukdpp_other_identifier_type = t("OIT");
    dpp.ukdpp_genre = t("Drama");
    dpp.ukdpp_distributor = nullptr;
    dpp.ukdpp_picture_ratio_num = 16;
    dpp.ukdpp_picture_ratio_den = 9;
    dpp.ukdpp_3d = 1;
    dpp.ukdpp_3d_type = 2;
    dpp.ukdpp_product_placement = 1;
    dpp.ukdpp_pse_pass = 1;
    dpp.ukdpp_pse_manufacturer = t("Maker");
    dpp.ukdpp_pse_version = t("v2");
    dpp.ukdpp_video_comments = t("VC");
    dpp.ukdpp_secondary_audio_language = t("fra");
    dpp.ukdpp_tertiary_audio_language = t("deu");
    dpp.ukdpp_audio_loudness_standard = 1;
    dpp.ukdpp_audio_comments = nullptr;
    dpp.ukdpp_line_up_start = 11;
    // Negative on purpose of the check below: the sign has to survive the translation.
    dpp.ukdpp_ident_clock_start = -12;
    dpp.ukdpp_total_number_of_parts = 3;
    dpp.ukdpp_total_programme_duration = 45000;
    dpp.ukdpp_audio_description_present = 1;
    dpp.ukdpp_audio_description_type = 1;
    dpp.ukdpp_open_captions_present = 0;
    dpp.ukdpp_open_captions_type = 1;            // not copied: no open captions
    dpp.ukdpp_open_captions_language = t("x");   // likewise
    dpp.ukdpp_signing_present = 1;
    dpp.ukdpp_sign_language = 1;                 // not copied with signing 1
    dpp.ukdpp_completion_date = {2024, 5, 17, 12, 30, 15, 2};
    // 0xFF here means that no value was given, so the expected record leaves the present flag at
    // its default. Zero is a real value, as the second case shows.
    dpp.ukdpp_textless_elements_exist = 0xFF;
    dpp.ukdpp_programme_has_text = 1;
    dpp.ukdpp_programme_text_language = t("cym");
    dpp.ukdpp_contact_email = t("a@b");
    dpp.ukdpp_contact_telephone_number = t("+44");
    r.track_id = 8;
    r.type = MXF_META_UKDPP;
    r.size = sizeof dpp;
    r.data = &dpp;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;

    // The second UK DPP case: the other branch of every condition.
    ukdpp_meta_info dpp2 = dpp;
    // dpp2 shares the text pointers of dpp, so none of the texts may be released before the last
    // reservation has been made.
    dpp2.ukdpp_other_identifier = nullptr;
    dpp2.ukdpp_genre = nullptr;
    dpp2.ukdpp_distributor = t("Dist");
    // A ratio of 0 to 0 counts as not given and turns the present flag off.
    dpp2.ukdpp_picture_ratio_num = dpp2.ukdpp_picture_ratio_den = 0;
    // The 3D type is still 2 from dpp; with 3D off it must come out as 0.
    dpp2.ukdpp_3d = 0;
    dpp2.ukdpp_product_placement = 0xFF;
    // The manufacturer and version are still set from dpp, but with the value 2 they are expected
    // to be dropped.
    dpp2.ukdpp_pse_pass = 2;
    dpp2.ukdpp_video_comments = nullptr;
    dpp2.ukdpp_audio_comments = t("AC");
    dpp2.ukdpp_audio_description_present = 0;
    // The type and language that dpp carried without effect now count, since captions are present.
    // The same happens to the sign language, which is copied once signing is 2.
    dpp2.ukdpp_open_captions_present = 1;
    dpp2.ukdpp_signing_present = 2;
    dpp2.ukdpp_textless_elements_exist = 0;
    // The text language inherited from dpp is expected to vanish together with the value.
    dpp2.ukdpp_programme_has_text = 0xFF;
    r.track_id = 9;
    r.data = &dpp2;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
    // From here on no host text is left, so whatever the kept records show has to come from the
    // engine's own storage.
    t.Release();

    // Four reservations were made, and kept[0] to kept[3] follow their order. The size is asserted
    // first because the indexing below depends on it.
    const std::vector<mxf_meta_record*> kept = Kept(inst);
    ASSERT_EQ(kept.size(), 4u);
    for (const mxf_meta_record* k : kept) {
        EXPECT_EQ(k->reserved, 0x12345678u);
        EXPECT_EQ(k->descriptive, 1u);
        // Translated records live in payload; data_copy, which holds raw bytes for dark packets,
        // stays null.
        EXPECT_NE(k->payload, nullptr);
        EXPECT_EQ(k->data_copy, nullptr);
    }
    EXPECT_EQ(kept[0]->id, 6u);
    EXPECT_EQ(kept[0]->type, kMetaAs11Core);
    EXPECT_EQ(kept[0]->size, 197u);
    // Only fields that differ from a fresh record's defaults are set. The rest, such as the
    // caption language that was null, must come out as those defaults.
    as11_core_record core_expected;
    core_expected.as11_series_title = "Series";
    core_expected.as11_programme_title = "Programme";
    core_expected.as11_episode_title_number = "Episode 7";
    core_expected.as11_shim_name = "UK DPP HD";
    core_expected.as11_audio_track_layout = 49;
    core_expected.as11_primary_audio_language = "eng";
    core_expected.as11_closed_captions_type = 1;
    // Major and minor version, both 1, packed into one byte each.
    core_expected.as11_shim_version = 0x0101;
    ExpectSameCore(*static_cast<as11_core_record*>(kept[0]->payload), core_expected);

    EXPECT_EQ(kept[1]->type, kMetaAs11Segmentation);
    // The size of one entry, 2 + 2 + 8 + 8 bytes, and not the 40 bytes of the whole list.
    EXPECT_EQ(kept[1]->size, 20u);
    const auto& list = *static_cast<as11_segment_list*>(kept[1]->payload);
    ASSERT_EQ(list.size(), 2u);
    // Each entry is two 16-bit numbers followed by two 64-bit ones, low byte first and without
    // padding: {2, 2, 200, 25} becomes 2 0, 2 0, then 200 and 25 with seven zero bytes after each.
    const uint8_t expected_parts[40] = {1, 0, 2, 0, 10, 0, 0, 0, 0, 0, 0, 0, 90, 0, 0, 0, 0, 0, 0, 0,
                                        2, 0, 2, 0, 200, 0, 0, 0, 0, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(list.data(), expected_parts, sizeof expected_parts), 0);

    EXPECT_EQ(kept[2]->type, kMetaUkDpp);
    EXPECT_EQ(kept[2]->size, 610u);
    // Fields left out here are part of the check. The distributor and the audio comments were
    // null, and the open caption type and language were given without captions, so all of them
    // must equal the defaults of a fresh record.
    ukdpp_record e;
    e.ukdpp_production_number = "PN";
    e.ukdpp_synopsis = "Syn";
    e.ukdpp_originator = "Orig";
    e.ukdpp_copyright_year = 2023;
    e.ukdpp_other_identifier_present = 1;
    e.ukdpp_other_identifier = "OI";
    e.ukdpp_other_identifier_type = "OIT";
    e.ukdpp_genre_present = 1;
    e.ukdpp_genre = "Drama";
    e.ukdpp_picture_ratio_present = 1;
    e.ukdpp_picture_ratio_num = 16;
    e.ukdpp_picture_ratio_den = 9;
    e.ukdpp_3d = 1;
    e.ukdpp_3d_type = 2;
    e.ukdpp_product_placement_present = 1;
    e.ukdpp_product_placement = 1;
    e.ukdpp_pse_pass = 1;
    e.ukdpp_pse_manufacturer = "Maker";
    e.ukdpp_pse_version = "v2";
    e.ukdpp_video_comments_present = 1;
    e.ukdpp_video_comments = "VC";
    e.ukdpp_secondary_audio_language = "fra";
    e.ukdpp_tertiary_audio_language = "deu";
    e.ukdpp_audio_loudness_standard = 1;
    e.ukdpp_line_up_start = 11;
    e.ukdpp_ident_clock_start = -12;
    e.ukdpp_total_number_of_parts = 3;
    e.ukdpp_total_programme_duration = 45000;
    e.ukdpp_audio_description_present = 1;
    e.ukdpp_audio_description_type = 1;
    // The sign language was given as 1 but is not expected here, because it is kept only for
    // signing 2, as in the second case.
    e.ukdpp_signing_present = 1;
    // The date from the packing test above, so a mismatch here while that test passes points at
    // the translation and not at the packing.
    e.ukdpp_completion_date = 0x07E805110C1E0F02ull;
    e.ukdpp_programme_has_text_present = 1;
    e.ukdpp_programme_has_text = 1;
    e.ukdpp_programme_text_language = "cym";
    e.ukdpp_contact_email = "a@b";
    e.ukdpp_contact_telephone_number = "+44";
    ExpectSameUkDpp(*static_cast<ukdpp_record*>(kept[2]->payload), e);

    // Starts from the first expectation and changes just what the second case changed, so fields
    // not named below must come out the same in both records.
    ukdpp_record e2 = e;
    e2.ukdpp_other_identifier_present = 0;
    e2.ukdpp_other_identifier.clear();
    e2.ukdpp_other_identifier_type.clear();
    e2.ukdpp_genre_present = 0;
    e2.ukdpp_genre.clear();
    e2.ukdpp_distributor_present = 1;
    e2.ukdpp_distributor = "Dist";
    e2.ukdpp_picture_ratio_present = 0;
    e2.ukdpp_picture_ratio_num = e2.ukdpp_picture_ratio_den = 0;
    e2.ukdpp_3d = 0;
    e2.ukdpp_3d_type = 0;
    // The 0xFF must not leak into the record: both the flag and the value are 0.
    e2.ukdpp_product_placement_present = 0;
    e2.ukdpp_product_placement = 0;
    e2.ukdpp_pse_pass = 2;
    e2.ukdpp_pse_manufacturer.clear();
    e2.ukdpp_pse_version.clear();
    e2.ukdpp_video_comments_present = 0;
    e2.ukdpp_video_comments.clear();
    e2.ukdpp_audio_comments_present = 1;
    e2.ukdpp_audio_comments = "AC";
    e2.ukdpp_audio_description_present = 0;
    e2.ukdpp_audio_description_type = 0;
    e2.ukdpp_open_captions_present = 1;
    // Given in the first case and ignored there, these two now appear because captions are
    // present.
    e2.ukdpp_open_captions_type = 1;
    e2.ukdpp_open_captions_language = "x";
    e2.ukdpp_signing_present = 2;
    e2.ukdpp_sign_language = 1;
    // The counterpart of the 0xFF in the first case: the flag is on although the value is 0.
    e2.ukdpp_textless_elements_exist_present = 1;
    e2.ukdpp_textless_elements_exist = 0;
    e2.ukdpp_programme_has_text_present = 0;
    e2.ukdpp_programme_has_text = 0;
    e2.ukdpp_programme_text_language.clear();
    ExpectSameUkDpp(*static_cast<ukdpp_record*>(kept[3]->payload), e2);

    EXPECT_EQ(mxfMuxDone(inst, 0), 0);
    mxfMuxFree(inst);
}

// Dark packets and P2 records: the engine keeps its own copies of the key,
// the bytes, the entries and their payloads.
TEST(MetadataExports, EngineKeepsCopiesOfDarkAndP2Reservations)
{
    mux_instance* inst = NewMux(0);
    ASSERT_NE(inst, nullptr);
    // The sixteen bytes run from 0x40 to 0x4F, all different, so a shifted or shortened copy would
    // show.
    auto* key = static_cast<uint8_t*>(std::malloc(16));
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(0x40 + i);
    auto* bytes = static_cast<uint8_t*>(std::malloc(5));
    std::memcpy(bytes, "dark!", 5);
    mxf_reserve_meta_info r{};
    r.track_id = 1;
    r.type = MXF_META_DARK_KLV;
    r.klv_key = key;
    // Counts the bytes alone; there is no terminating null, so a reader must go by the size.
    r.size = 5;
    r.data = bytes;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;

    // One 76-byte entry: id, payload size and pointer, duration.
    auto* entry = static_cast<uint8_t*>(std::calloc(1, 76));
    auto* payload = static_cast<uint8_t*>(std::malloc(3));
    std::memcpy(payload, "p2!", 3);
    const uint32_t id = 0x0A0B0C0D, size = 3, duration = 250;
    std::memcpy(entry, &id, 4);
    std::memcpy(entry + 4, &size, 4);
    // Stores the pointer itself, eight bytes wide, and not the bytes it leads to. Copying the
    // entry alone would therefore leave the engine pointing at host memory.
    std::memcpy(entry + 8, &payload, 8);
    std::memcpy(entry + 16, &duration, 4);
    auto* d = static_cast<descriptive_meta_info*>(std::calloc(1, sizeof(descriptive_meta_info)));
    d->type = 99;  // the reservation writes its own type here
    d->entry_count = 1;
    d->entry_size = 76;
    d->entries = entry;
    // Clears the key and data of the dark reservation so that nothing of it carries over into this
    // one.
    r = {};
    r.track_id = 2;
    r.type = MXF_META_P2_DESCRIPTIVE2;
    r.size = 96;
    r.data = d;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
    // Every block the two reservations could reach is freed, the payload behind the entry
    // included, before anything kept is read. Only full copies can pass the checks below.
    for (void* p : {static_cast<void*>(key), static_cast<void*>(bytes), static_cast<void*>(entry),
                    static_cast<void*>(payload), static_cast<void*>(d)})
        std::free(p);

    const std::vector<mxf_meta_record*> kept = Kept(inst);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->type, kMetaDarkKlv);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kept[0]->key[i], 0x40 + i);
    // Asserted because the next line reads five bytes from the copy.
    ASSERT_EQ(kept[0]->data_copy_size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(kept[0]->data_copy), 5), "dark!");

    const mux_descriptive_record& k = kept[1]->descriptive_record;
    EXPECT_EQ(kept[1]->type, kMetaP2Event);
    EXPECT_EQ(kept[1]->descriptive, 1u);
    EXPECT_EQ(k.kind, 5u);
    EXPECT_EQ(k.kind_number, 2u);
    // The count and the size guard the reads at fixed offsets that follow.
    ASSERT_EQ(k.entry_count, 1);
    ASSERT_EQ(k.entry_size, 76u);
    uint32_t kept_id, kept_size;
    const uint8_t* kept_payload;
    // The fields are read at the offsets used for writing the entry; memcpy avoids any demand on
    // alignment.
    std::memcpy(&kept_id, k.entries, 4);
    std::memcpy(&kept_size, k.entries + 4, 4);
    std::memcpy(&kept_payload, k.entries + 8, 8);
    EXPECT_EQ(kept_id, id);
    ASSERT_EQ(kept_size, 3u);
    // Follows the pointer found in the kept entry, which shows that the payload was copied as well
    // as the entry that names it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept_payload), 3), "p2!");
    EXPECT_EQ(mxfMuxDone(inst, 0), 0);
    mxfMuxFree(inst);
}

// A type-2 reservation before the run: a dark packet under the XML text key
// in the header metadata of a generic OP1a file, which stays readable.
TEST(MetadataExports, DarkPacketInTheHeaderMetadataOfAGenericFile)
{
    mux_instance* inst = NewMux(0);
    ASSERT_NE(inst, nullptr);
    const std::string text = "<qd>reserved before the run</qd>";
    mxf_reserve_meta_info r{};
    r.track_id = 1;
    // No klv_key is set for this type; the packet is expected below under the XML text key.
    r.type = MXF_META_DARK;
    // The string's length without its terminating null, which the exact comparison with the
    // packet's value relies on.
    r.size = static_cast<uint32_t>(text.size());
    r.data = const_cast<char*>(text.data());
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
    const std::string in = std::string(QD_TEST_DATA_DIR) + "/mpeg2/m2v_1080i25_420_open.m2v";
    // The process id keeps test processes that run at the same time from writing to the same file.
    const std::string path = "/tmp/qd_dark_klv_" + std::to_string(getpid()) + ".mxf";
    ASSERT_EQ(mxfMuxAddInputFile(inst, nullptr, in.c_str()), 0);
    bufstream* out = OpenFileBufstreamForWrite(path.c_str(), 1 << 20, 0, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(mxfMuxAddOutputStream(inst, nullptr, out), 0);
    EXPECT_EQ(mxfMux(inst), 0) << g_errors;
    EXPECT_EQ(mxfMuxDone(inst, 0), 0);
    mxfMuxFree(inst);
    // The test opened this stream itself, so it also closes and frees it. That has to come before
    // the file is read back, or buffered bytes might not be in it yet.
    out->done(out, 0);
    out->free(out);

    const std::vector<uint8_t> bytes = e2e::ReadFile(path);
    mxfread::MxfFile file;
    // Parse answers with an error text, so an empty one means success; Check gives a list of
    // problems, expected to be empty.
    ASSERT_EQ(mxfread::Parse(bytes, file), "");
    EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
    // SMPTE 410 XML text key (06.0e.2b.34.01.01.01.05.03.01.02.20.01.00.00.00).
    const mxfread::Key xml = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05,
                              0x03, 0x01, 0x02, 0x20, 0x01, 0x00, 0x00, 0x00};
    // front() on an empty list would be undefined, hence the assertion.
    ASSERT_FALSE(file.partitions.empty());
    const mxfread::PartitionPack& header = file.partitions.front();
    int found = 0;
    // Looks only at the packets belonging to the first partition, so a copy of the text written
    // later in the file would not count.
    for (size_t i = header.first_klv; i < header.end_klv; ++i) {
        const mxfread::Klv& k = file.klvs[i];
        if (k.key != xml)
            continue;
        ++found;
        // Compares the whole value from its offset to its end, so extra or missing bytes fail as
        // well as changed ones.
        EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(k.value_offset),
                              bytes.begin() + static_cast<long>(k.End())),
                  text);
    }
    // Exactly one: both a lost packet and a repeated one fail.
    EXPECT_EQ(found, 1);
    if (e2e::HaveTool("ffprobe") && e2e::HaveTool("mediainfo")) {
        // The stream description of the result must equal that of the input, so the extra packet
        // has not disturbed how the file is read.
        EXPECT_EQ(e2e::Probe(path), e2e::Probe(in));
        EXPECT_EQ(e2e::Shell("mediainfo --Inform='General;%Format%|%VideoCount%' '" + path + "'"), "MXF|1\n");
    }
    std::remove(path.c_str());
}

// AS-11 Core, segmentation and UK DPP reserved before the run of an AS-11
// UK DPP HD file: mediainfo reads the three frameworks and their values.
TEST(MetadataExports, As11HdFileCarriesTheReservedFrameworks)
{
    mux_instance* inst = NewMux(0x1046);
    ASSERT_NE(inst, nullptr);
    // Reserved before any input is added, and before the tool check, so this step is tested even
    // where ffmpeg is absent.
    ASSERT_EQ(as11::ReserveFrameworks(inst, "UK DPP HD", {{1, 2, 0, 4}, {2, 2, 6, 4}}), 0) << g_errors;

    if (!e2e::HaveTool("ffmpeg")) {
        // GTEST_SKIP leaves the test at once, so the instance has to be released first.
        mxfMuxFree(inst);
        GTEST_SKIP() << "ffmpeg makes the AVC-Intra 100 input";
    }
    const std::string in = as11::AvcIntra100(6);
    const std::string path = "/tmp/qd_as11_meta_" + std::to_string(getpid()) + ".mxf";
    ASSERT_EQ(mxfMuxAddInputFile(inst, nullptr, in.c_str()), 0);
    bufstream* out = OpenFileBufstreamForWrite(path.c_str(), 1 << 20, 0, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(mxfMuxAddOutputStream(inst, nullptr, out), 0);
    EXPECT_EQ(mxfMux(inst), 0) << g_errors;
    EXPECT_EQ(mxfMuxDone(inst, 0), 0);
    mxfMuxFree(inst);
    out->done(out, 0);
    out->free(out);

    const std::vector<uint8_t> bytes = e2e::ReadFile(path);
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(bytes, file), "");
    EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
    ASSERT_FALSE(file.partitions.empty());
    EXPECT_EQ(file.partitions.front().kind, 2);
    EXPECT_TRUE(file.has_rip);
    if (e2e::HaveTool("mediainfo")) {
        // One name per track in mediainfo's order: the three AS-11 tracks are expected between the
        // MXF timecodes and the SMPTE timecode.
        EXPECT_EQ(e2e::Shell("mediainfo --Inform='Other;%Format%|' '" + path + "'"),
                  "MXF TC|MXF TC|AS-11 Core|AS-11 Segmentation|AS-11 UKDPP|SMPTE TC|\n");
        // mediainfo pads its labels with spaces up to the colon. The space after the group makes
        // grep match whole labels, and sed then removes the padding, so the expected text does not
        // depend on the column width.
        const std::string text = e2e::Shell(
            "mediainfo '" + path +
            "' | grep -E '^(Series Title|Programme Title|Shim Name|Part Total|Production Number|Synopsis|"
            "Contact Email) ' | sed 's/  *:/:/'");
        // Part Total is 2 because both segments above name 2 as their second number.
        EXPECT_EQ(text,
                  "Series Title: Series One\nProgramme Title: The Programme\nShim Name: UK DPP HD\n"
                  "Part Total: 2\nProduction Number: PN/123\nSynopsis: A synopsis\n"
                  "Contact Email: contact@example.org\n");
    }
    std::remove(path.c_str());
}
