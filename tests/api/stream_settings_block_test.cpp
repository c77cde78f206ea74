#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "api/stream_settings_block.h"

namespace {

char* HeapText(const char* text)
{
    char* p = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(p, text);
    return p;
}

}  // namespace

// The array handed to the host holds its names and format blocks: releasing
// it with mxfMuxFreeSettings leaves nothing behind (LeakSanitizer checks at
// exit), and the copies are complete and independent of the sources.
TEST(StreamSettingsBlock, FreeSettingsReleasesNamesAndBlocks)
{
    mxf_stream_settings src[3];
    std::memset(src, 0, sizeof src);
    auto* video = static_cast<stream_video_format*>(std::calloc(1, sizeof(stream_video_format)));
    video->width = 1920;
    video->reserved_64[319] = 0x5A;  // last byte of the block
    auto* audio = static_cast<stream_audio_format*>(std::calloc(1, sizeof(stream_audio_format)));
    audio->channels = 2;
    audio->samples_per_sec = 48000;
    audio->bits_per_sample = 24;
    src[0].stream_name = HeapText("video.264");
    src[0].format.media_type = H264;
    src[0].format.pbFormat = video;
    src[0].options.stream_flags = MXF_STREAM_FLAG_FIELD_BASED;
    src[1].stream_name = HeapText("audio.pcm");
    src[1].format.media_type = PCM;
    src[1].format.pbFormat = audio;
    src[2].stream_name = HeapText("anc.bin");
    src[2].format.media_type = ANC_Data;

    mxf_stream_settings* packed = PackStreamSettings(src, 3);
    ASSERT_NE(packed, nullptr);
    // The sources go first: the packed copies must not point into them.
    for (mxf_stream_settings& r : src)
        std::free(r.stream_name);
    std::memset(video, 0, sizeof *video);
    std::free(video);
    std::free(audio);

    EXPECT_STREQ(packed[0].stream_name, "video.264");
    EXPECT_STREQ(packed[1].stream_name, "audio.pcm");
    EXPECT_STREQ(packed[2].stream_name, "anc.bin");
    EXPECT_EQ(+packed[0].options.stream_flags, MXF_STREAM_FLAG_FIELD_BASED);
    const auto* v = static_cast<const stream_video_format*>(packed[0].format.pbFormat);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(+v->width, 1920u);
    EXPECT_EQ(+v->reserved_64[319], 0x5A);
    const auto* a = static_cast<const stream_audio_format*>(packed[1].format.pbFormat);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(+a->channels, 2);
    EXPECT_EQ(+a->samples_per_sec, 48000u);
    EXPECT_EQ(+a->bits_per_sample, 24u);
    EXPECT_EQ(+packed[2].format.pbFormat, nullptr);

    mxfMuxFreeSettings(&packed);
    EXPECT_NE(packed, nullptr);  // the host's pointer is left as it was
}

TEST(StreamSettingsBlock, EmptyArrayAndNullPointers)
{
    mxf_stream_settings* empty = PackStreamSettings(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    mxfMuxFreeSettings(&empty);
    mxf_stream_settings* none = nullptr;
    mxfMuxFreeSettings(&none);
    mxfMuxFreeSettings(nullptr);
}

TEST(StreamSettingsBlock, FormatBlockSizeByMediaType)
{
    struct {
        uint32_t media;
        size_t size;
    } const cases[] = {{1, 0}, {2, 384}, {127, 384}, {128, 0}, {200, 0}, {201, 52}, {258, 52}, {259, 0}, {301, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StreamFormatBlockSize(c.media), c.size) << c.media;
}
