// The seven name maps of the configuration text against the words and
// numbers hosts write, and the checked transformers built over them.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <string>
#include <utility>
#include <vector>

#include "config/config_vocabulary.h"

namespace {

using namespace qd_config;
using Entries = std::vector<std::pair<std::string, int32_t>>;

// The map holds exactly these entries (any order in the list).
void ExpectMap(const NameMap& map, const Entries& expected)
{
    EXPECT_EQ(map.size(), expected.size());
    for (const auto& [name, value] : expected) {
        auto it = map.find(name);
        ASSERT_NE(it, map.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
}

// What the transformer makes of a value: the replaced text, or "refused".
std::string Transform(const NameMap& map, std::string value)
{
    CLI::Validator check = VocabularyTransformer(map);
    const std::string error = check(value);
    return error.empty() ? value : "refused";
}

TEST(ConfigVocabulary, EveryEntryOfTheSmallMaps)
{
    ExpectMap(ProfileNameMap(), {{"SONY_XDCAM", 0}, {"PANASONIC_P2", 3}, {"DCI_2K", 6}, {"DCI_4K", 7},
                                 {"DEFAULT", 8}, {"AS11_DPP", 9}});
    ExpectMap(FrameRateNameMap(), {{"FRAMERATE23", 1}, {"FRAMERATE24", 2}, {"FRAMERATE25", 3},
                                   {"FRAMERATE29", 4}, {"FRAMERATE30", 5}, {"FRAMERATE50", 6},
                                   {"FRAMERATE59", 7}, {"FRAMERATE60", 8}, {"FRAMERATE48", 9}});
    ExpectMap(OperationalPatternNameMap(), {{"OPERATIONAL_PATTERN_OPATOM", 1},
                                            {"OPERATIONAL_PATTERN_OP1A", 2},
                                            {"OPERATIONAL_PATTERN_OP1B", 3}});
    ExpectMap(MultiplexTypeNameMap(),
              {{"XDCAM_HD", 32}, {"XDCAM_IMX", 28}, {"XDCAM_DV", 99}, {"XDCAM_SXS_HD", 50},
               {"XDCAM_SXS_IMX", 51}, {"XDCAM_SXS_DV", 52}, {"XAVC_SXS", 53}, {"XAVC_MEL", 54},
               {"P2_DVCPRO", 100}, {"P2_AVCI", 101}, {"P2_AVC_ULTRA", 102}, {"J2K_DCI_2K", 201},
               {"J2K_DCI_4K", 202}, {"AS11_DPP_SD", 250}, {"AS11_DPP_HD", 251}, {"TYPE_DEFAULT", 300}});
    ExpectMap(MajorTypeNameMap(), {{"Elementary", 0}, {"PES", 1}, {"PVA", 2}, {"MPEG1System", 3},
                                   {"MPEG2Program", 4}, {"MPEG2Transport", 5}, {"MXF", 6}, {"MP4", 7},
                                   {"ASF", 10}});
    ExpectMap(ColourStandardNameMap(), {{"BT.709", 111}, {"BT.601_565", 565}, {"BT.601_625", 666},
                                        {"SMPTE240", 777}, {"BT.2020", 1499}, {"BT.2100_PQ10", 1699},
                                        {"BT.2100_HLG", 1899}});
}

TEST(ConfigVocabulary, EveryMediaType)
{
    ExpectMap(MediaTypeNameMap(),
              {{"Unknown", 0},          {"MinVideoType", 1},      {"MPEG1V", 2},
               {"MPEG2V", 3},           {"MPEG4V", 4},            {"H263", 5},
               {"H264", 10},            {"MVCSub", 11},           {"MVCMux", 12},
               {"HEVC", 13},            {"ProRes", 14},           {"VC1", 15},
               {"DV", 20},              {"J2K", 25},              {"MotionJPEG", 26},
               {"VC3", 30},             {"DIV3", 35},             {"DIV4", 36},
               {"MPEG4V3", 40},         {"AV1", 41},              {"VVC", 42},
               {"JPEGXS_JXES", 43},     {"JPEGXS", 44},           {"EVC", 45},
               {"LCEVC", 46},           {"MaxVideoType", 128},    {"MinAudioType", 130},
               {"MPEG1A", 131},         {"MPEG2A", 132},          {"AES3_337M_MPEG1A", 133},
               {"AES3_337M_MPEG2A", 134}, {"AAC_Generic", 140},   {"AAC_RAW", 141},
               {"AAC_LATM", 142},       {"AAC_ADTS", 143},        {"AC3", 150},
               {"AC3_DDPlus", 151},     {"AES3_337M_AC3", 152},   {"AES3_337M_DDPlus", 153},
               {"AES3_337M_DOLBYE", 154}, {"AMR", 160},           {"WMA", 165},
               {"WMAPro", 166},         {"WMALossless", 167},     {"SDDS", 170},
               {"DTS", 172},            {"MPEGH", 173},           {"MaxAudioType", 199},
               {"MinPCMType", 200},     {"PCM", 201},             {"DVD_LPCM", 202},
               {"HDMV_LPCM", 203},      {"AES3_302M", 210},       {"AES3_382M", 212},
               {"AES3_331M", 213},      {"BWF", 214},             {"TWOS_LPCM", 230},
               {"QT_PCM", 231},         {"Intel_ADPCM", 232},     {"MS_ADPCM", 233},
               {"AIFF", 240},           {"ALAW", 241},            {"ULAW", 242},
               {"MaxPCMType", 259},     {"MinPrivateType", 260},  {"DVB_Teletext", 269},
               {"PrivateBinary", 270},  {"DVD_Subtitles", 280},   {"UTF8_Subtitles", 282},
               {"DVB_Subtitles", 288},  {"CFF_ImgSubtitles", 289}, {"CFF_TxtSubtitles", 290},
               {"WebVTT_Subtitles", 292}, {"VBI_Data", 300},      {"ANC_Data", 301},
               {"DVB_VBI_Data", 302},   {"SCTE35_Data", 340},     {"AES3_337M_DATA", 350},
               {"MaxPrivateType", 512}});
    EXPECT_EQ(MediaTypeNameMap().size(), 79u);
}

// A name becomes its number, a number of the map passes unchanged, anything
// else (another number, a name of another map, another case) is refused.
TEST(ConfigVocabulary, TransformersAcceptNamesAndTheirNumbersOnly)
{
    struct Case {
        const NameMap* map;
        const char* value;
        const char* result;
    };
    const Case cases[] = {
        {&ProfileNameMap(), "SONY_XDCAM", "0"},
        {&ProfileNameMap(), "0", "0"},
        {&ProfileNameMap(), "8", "8"},
        {&ProfileNameMap(), "DEFAULT", "8"},
        {&ProfileNameMap(), "XAVC", "refused"},
        {&ProfileNameMap(), "1", "refused"},
        {&ProfileNameMap(), "10", "refused"},
        {&ProfileNameMap(), "default", "refused"},
        {&ColourStandardNameMap(), "BT.709", "111"},
        {&ColourStandardNameMap(), "bt.709", "refused"},
        {&ColourStandardNameMap(), "1499", "1499"},
        {&MediaTypeNameMap(), "MinVideoType", "1"},
        {&MediaTypeNameMap(), "MaxVideoType", "128"},
        {&MediaTypeNameMap(), "MinPCMType", "200"},
        {&MediaTypeNameMap(), "MaxPCMType", "259"},
        {&MediaTypeNameMap(), "MaxPrivateType", "512"},
        {&MediaTypeNameMap(), "Unknown", "0"},
        {&MediaTypeNameMap(), "511", "refused"},
        {&MediaTypeNameMap(), "h264", "refused"},
        {&MultiplexTypeNameMap(), "TYPE_DEFAULT", "300"},
        {&MultiplexTypeNameMap(), "DEFAULT", "refused"},
        {&MajorTypeNameMap(), "ASF", "10"},
        {&MajorTypeNameMap(), "8", "refused"},
        {&FrameRateNameMap(), "FRAMERATE48", "9"},
        {&FrameRateNameMap(), "0", "refused"},
        {&OperationalPatternNameMap(), "OPERATIONAL_PATTERN_OP1B", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transform(*c.map, c.value), c.result) << c.value;
}

TEST(ConfigVocabulary, ColourStandardsSplitIntoThreeCodes)
{
    struct Case {
        const char* name;
        uint32_t tc, cp, mc;
    };
    const Case cases[] = {
        {"BT.709", 1, 1, 1},   {"BT.601_565", 6, 5, 5},    {"BT.601_625", 6, 6, 6},  {"SMPTE240", 7, 7, 7},
        {"BT.2020", 14, 9, 9}, {"BT.2100_PQ10", 16, 9, 9}, {"BT.2100_HLG", 18, 9, 9},
    };
    for (const Case& c : cases) {
        const ColourCodes codes = SplitColourStandard(ColourStandardNameMap().at(c.name));
        EXPECT_EQ(codes.transfer_characteristics, c.tc) << c.name;
        EXPECT_EQ(codes.color_primaries, c.cp) << c.name;
        EXPECT_EQ(codes.matrix_coefficients, c.mc) << c.name;
    }
}

}  // namespace
