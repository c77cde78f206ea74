// An independent reader (mediainfo) reads the AS-11 Core, UK DPP and
// segmentation frameworks back from a header partition built with them:
// the dynamic tags of the primer and the framework items have to agree.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

#include "../common/temp_dir.h"
#include "common/meta_records.h"
#include "mxf/metadata/structural_sets.h"
#include "package_test_util.h"

using namespace mxftest;

namespace {

// "Name : value" lines of mediainfo's text report, per section ("Other #1").
std::map<std::string, std::map<std::string, std::string>> MediaInfo(const std::string& path)
{
    std::map<std::string, std::map<std::string, std::string>> report;
    // The child's stderr is dropped. If popen fails the map comes back empty and the caller's
    // comparisons fail on empty strings.
    FILE* p = popen(("mediainfo '" + path + "' 2>/dev/null").c_str(), "r");
    if (!p)
        return report;
    std::array<char, 512> line;
    std::string section;
    while (fgets(line.data(), line.size(), p)) {
        std::string s(line.data());
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        // Split at the first colon with a space on both sides, so timecodes such as 00:00:00:10
        // keep their own colons. "Format   : AS-11 Core" gives "Format" and "AS-11 Core" once the
        // padding is cut.
        const size_t colon = s.find(" : ");
        if (colon == std::string::npos) {
            // A line without the separator is a section heading; a blank line leaves the current
            // section as it is.
            if (!s.empty())
                section = s;
            continue;
        }
        std::string name = s.substr(0, colon);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        report[section][name] = s.substr(colon + 3);
    }
    pclose(p);
    return report;
}

class DMReadBack : public TempDirTest {};

}  // namespace

TEST_F(DMReadBack, MediaInfoReadsTheAS11Frameworks)
{
    // A non-zero shell status means the tool was not found, which skips the test rather than
    // failing it.
    if (std::system("command -v mediainfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mediainfo is not installed";

    HeaderStandIn h(true, 8, 21);
    h.settings.operational_pattern.SetBytes(KeyDictionary::GetKeyByName("OperationalPattern"));
    h.partition.SetSettings(&h.settings);
    auto* storage = new CContentStorageSet(KeyDictionary::GetKeyByName("ContentStorageSet"), h.metadata);
    h.metadata->AddChild(storage);
    h.preface->SetContentStorage(storage->GetInstanceUID());
    CPackageSet* material = h.Package(true).release();
    CPackageSet* file = h.Package(false).release();
    h.metadata->AddChild(material);
    h.metadata->AddChild(file);
    storage->AddPackage(material->GetInstanceUID());
    storage->AddPackage(file->GetInstanceUID());
    // Sixteen literal bytes and sixteen of 0x5A. The material package gets byte 31 changed to
    // 0x5B, so the two UMIDs differ in that byte alone.
    Bytes umid = Concat({{0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0D, 0x20, 0x13, 0, 0, 0},
                         Bytes(16, 0x5A)});
    file->SetPackageUID(umid.data());
    umid[31] = 0x5B;
    material->SetPackageUID(umid.data());

    mux_track_info sound;
    sound.kind = MUX_TRACK_SOUND;
    sound.track_id = 1;
    sound.edit_rate_num = 25;
    sound.edit_rate_den = 1;
    // Both packages get a track from this one record. It carries the file package's UID, which
    // therefore has to be set earlier.
    sound.file_package_umid = std::make_unique<BasicUMID>(file->GetPackageUID().Data());
    ASSERT_EQ(material->AddTrack(&sound), 0);
    ASSERT_EQ(file->AddTrack(&sound), 0);

    as11_core_record core;
    core.as11_series_title = "Series T";
    core.as11_programme_title = "Programme T";
    core.as11_shim_name = "UK DPP HD";
    core.as11_primary_audio_language = "eng";
    // High byte major, low byte minor: 0x0105 is read back as "1.5".
    core.as11_shim_version = 0x0105;
    ukdpp_record dpp;
    dpp.ukdpp_production_number = "PN123";
    dpp.ukdpp_synopsis = "A synopsis";
    dpp.ukdpp_copyright_year = 2026;
    dpp.ukdpp_genre_present = 1;
    dpp.ukdpp_genre = "Drama";
    dpp.ukdpp_picture_ratio_present = 1;
    dpp.ukdpp_picture_ratio_num = 16;
    dpp.ukdpp_picture_ratio_den = 9;
    dpp.ukdpp_signing_present = 1;
    dpp.ukdpp_total_number_of_parts = 2;
    // Part number, part total, start and duration in frames. At 25 fps the first part starts at 10
    // (00:00:00:10), runs 100 (00:00:04:00) and ends at 110 (00:00:04:10); the second runs from
    // 150 to 250.
    as11_segment_list parts = {{1, 2, 10, 100}, {2, 2, 150, 100}};
    mxf_meta_record reservations[3] = {};
    const uint32_t types[3] = {kMetaAs11Core, kMetaUkDpp, kMetaAs11Segmentation};
    // The pointers lose their type here, so this array and types must keep the same order. The
    // "Other" sections are checked in that order too.
    void* payloads[3] = {&core, &dpp, &parts};
    for (uint32_t i = 0; i < 3; ++i) {
        reservations[i].type = types[i];
        reservations[i].id = 1 + i;
        reservations[i].payload = payloads[i];
        // Core and UK DPP are static; segmentation is not, since its parts have positions in time.
        mux_track_info dm = DMRecord(&reservations[i], types[i] != kMetaAs11Segmentation, false);
        ASSERT_EQ(material->AddTrack(&dm), 0);
    }
    // 250 units at 25 per second are ten seconds, where the second part ends.
    material->SetTrackDuration(250, -1);
    file->SetTrackDuration(250, -1);

    // The measured total sizes the buffer and is also the byte count written to the file.
    const uint64_t total = h.partition.CalcTotalLength(true);
    CBaseStream stream;
    ASSERT_EQ(stream.AllocateWriteBuffer(total), 0);
    ASSERT_EQ(h.partition.Write(&stream), 0);
    OwnedBytes bytes = stream.DetachBuffer();
    WriteFile(bytes.get(), total);

    auto report = MediaInfo(path_);
    // operator[] creates a missing section or name as an empty string, so an absent item shows up
    // as a mismatch.
    EXPECT_EQ(report["Other #1"]["Format"], "AS-11 Core");
    EXPECT_EQ(report["Other #1"]["Series Title"], "Series T");
    EXPECT_EQ(report["Other #1"]["Programme Title"], "Programme T");
    EXPECT_EQ(report["Other #1"]["Shim Version"], "1.5");
    EXPECT_EQ(report["Other #1"]["Primary Audio Language"], "eng");
    EXPECT_EQ(report["Other #2"]["Format"], "AS-11 UKDPP");
    EXPECT_EQ(report["Other #2"]["Production Number"], "PN123");
    EXPECT_EQ(report["Other #2"]["Synopsis"], "A synopsis");
    EXPECT_EQ(report["Other #2"]["Genre"], "Drama");
    EXPECT_EQ(report["Other #2"]["Picture Ratio"], "16:9");
    EXPECT_EQ(report["Other #2"]["Copyright Year"], "2026");
    EXPECT_EQ(report["Other #3"]["Format"], "AS-11 Segmentation");
    EXPECT_EQ(report["Other #3"]["Part Total"], "2");
    EXPECT_EQ(report["Other #3"]["1"], "00:00:00:10 + 00:00:04:00 = 00:00:04:10");
    EXPECT_EQ(report["Other #3"]["2"], "00:00:06:00 + 00:00:04:00 = 00:00:10:00");
}
