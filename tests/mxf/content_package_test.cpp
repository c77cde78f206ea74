/*
 * Builds edit units and single data items in memory, writes them out and compares the bytes with
 * layouts worked out by hand. A unit gets its layout settings first, then optionally a system
 * item, then picture, sound and data elements, which take over the heap block they are given. Most
 * expected sizes follow one sum: 16 key bytes, the BER length, the payload, and a fill up to the
 * next multiple of the item's grid. The system item tests set the edit rate before the timecode,
 * because the rate decides how a frame count splits into hours, minutes, seconds and frames. The
 * refusal tests also check who owns the block afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "common/mux_data_block.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/data_item.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/system_item.h"
#include "object_bytes.h"

using namespace mxftest;

namespace {

// A heap block of n bytes, each byte its index modulo 251.
mux_data_block Block(uint64_t n)
{
    // Allocated with malloc to match the release function stored in the block, which frees it. The
    // modulo 251 pattern does not line up with power-of-two offsets, so a payload shifted by a
    // grid step is noticed.
    auto* data = static_cast<uint8_t*>(std::malloc(n));
    for (uint64_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>(i % 251);
    return mux_data_block{&ReleaseWithFree, data, n, 0};
}

// The slice number groups elements for GetSliceSize; the default of 0 puts a track in the same
// slice as the picture.
mux_track_info Track(uint32_t kind, uint32_t essenceType, uint32_t slice = 0)
{
    mux_track_info t;
    t.kind = kind;
    t.essence_type = essenceType;
    t.profile = 1;
    t.slice_number = slice;
    return t;
}

Bytes BasicUmidBytes()
{
    // Counting up from 0x40 makes every byte different, so a byte copied to the wrong place in the
    // UMID is seen.
    Bytes u(32);
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = static_cast<uint8_t>(0x40 + i);
    return u;
}

// An edit unit with the grid settings and a system item with package
// metadata for a fixed basic UMID.
struct Unit {
    explicit Unit(bool systemItem = true, mxf_layout_settings s = GridSettings()) : unit(nullptr)
    {
        unit.SetSettings(&s);
        if (systemItem) {
            const Bytes u = BasicUmidBytes();
            const BasicUMID umid(u.data());
            EXPECT_EQ(unit.AddSystemItem(nullptr, &umid, 0x0102, true), 0);
        }
    }
    CEditUnit unit;
};

Bytes Key(std::initializer_list<uint8_t> tail)
{
    // These twelve bytes are common to the essence element keys used here. The tail must bring
    // exactly four more, since the results are compared with 16-byte keys.
    Bytes k = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0D, 0x01, 0x03, 0x01};
    k.insert(k.end(), tail);
    return k;
}

}  // namespace

// Pack (16 + 4 + 57) and package metadata set (16 + 4 + 67) are 164 bytes;
// the fill closes the gap to 512 after the set.
TEST(SystemItem, FillAfterThePackageMetadataSet)
{
    Unit u;
    u.unit.SetEditRate(PackRational(Rational{25, 1}));
    u.unit.SetTimecode(0, 0);
    EXPECT_EQ(u.unit.GetSystemItemSize(), 512u);
    const Bytes b = WriteMeasured(u.unit);
    ASSERT_EQ(b.size(), 512u);
    EXPECT_EQ(Slice(b, 0, 16), Of(KeyDictionary::GetKeyByName("SystemMetadataPack"), 16));
    // Length 0x39 is the 57-byte pack value. The 0x04 is the rate code for 25/1, and the last two
    // bytes are the 0x0102 that Unit passed to AddSystemItem.
    EXPECT_EQ(Slice(b, 16, 11), (Bytes{0x83, 0x00, 0x00, 0x39, 0x5C, 0x04, 0x00, 0x00, 0x00, 0x01, 0x02}));
    EXPECT_EQ(Slice(b, 27, 16), Of(KeyDictionary::GetKeyByName("MultipleEC"), 16));
    EXPECT_EQ(Slice(b, 43, 17), Bytes(17, 0));
    // The user stamp still starts with 0x81 at timecode zero; the four timecode bytes and the rest
    // are zero.
    EXPECT_EQ(Slice(b, 60, 17), Concat({{0x81, 0x00, 0x00, 0x00, 0x00}, Bytes(12, 0)}));
    // The set's length 0x43 is 67: one tag byte (0x83), two length bytes (0x0040) and the 64-byte
    // extended UMID, which therefore starts at offset 77 + 23 = 100.
    EXPECT_EQ(Slice(b, 77, 23), (Bytes{0x06, 0x0E, 0x2B, 0x34, 0x02, 0x43, 0x01, 0x01, 0x0D, 0x01, 0x03, 0x01,
                                       0x04, 0x01, 0x02, 0x01, 0x83, 0x00, 0x00, 0x43, 0x83, 0x00, 0x40}));
    // Extended UMID: the basic UMID with length 0x33, the rate code in the
    // time snap, blank country, organisation and user codes.
    Bytes basic = BasicUmidBytes();
    // Byte 12 of a UMID is its length byte. The pattern would leave 0x4C there, so the expected
    // copy is corrected before comparing.
    basic[12] = 0x33;
    EXPECT_EQ(Slice(b, 100, 32), basic);
    // Offset 135 is byte 35 of the UMID that starts at 100, the same byte the rate test reads with
    // GetByte(35).
    EXPECT_EQ(b[135], 0x04);
    EXPECT_EQ(Slice(b, 152, 12), Bytes(12, 0x20));
    // The set ends at 164. The fill's own key and length take 20 bytes, which leaves 512 - 184 =
    // 328 bytes, or 0x148, for its value.
    EXPECT_EQ(Slice(b, 164, 20), Concat({Of(kFillKey, 16), {0x83, 0x00, 0x01, 0x48}}));
    EXPECT_EQ(Slice(b, 184, 328), Bytes(328, 0));
}

TEST(SystemItem, ContentPackageRateByEditRate)
{
    // In the listed film and television rates the low bit marks the 1001 denominator: 30/1 gives
    // 0x06 and 30000/1001 gives 0x07. 15/1 has no code of its own: the pack falls back to 0x07
    // while the time snap stays 0.
    struct Case {
        uint32_t num, den;
        uint8_t rate;      // ContentPackageRate byte
        uint8_t timeSnap;  // rate code in the UMID's time snap
    } cases[] = {
        {24, 1, 0x02, 0x02},     {24000, 1001, 0x03, 0x03}, {25, 1, 0x04, 0x04}, {30, 1, 0x06, 0x06},
        {30000, 1001, 0x07, 0x07}, {48, 1, 0x08, 0x08},     {50, 1, 0x0A, 0x0A}, {60, 1, 0x0C, 0x0C},
        {60000, 1001, 0x0D, 0x0D}, {15, 1, 0x07, 0x00},
    };
    for (const Case& c : cases) {
        Unit u;
        u.unit.SetEditRate(PackRational(Rational{static_cast<int32_t>(c.num), static_cast<int32_t>(c.den)}));
        EXPECT_EQ(u.unit.GetSystemItem()->GetContentPackageRate(), c.rate) << c.num;
        EXPECT_EQ(u.unit.GetSystemItem()->GetPackageMetadataSet()->GetUMID().GetByte(35), c.timeSnap) << c.num;
    }
}

// User stamp bytes 0 to 4: 81, frames (+40 drop frame), seconds, minutes,
// hours in BCD; the field mark of the half-rate counts in bit 7 of the
// seconds (30 and 24 frame families) or hours (50).
TEST(SystemItem, TimecodeInTheUserStamp)
{
    // Rates above 30 are counted in pairs of frames. At 60000/1001, frame 1001 is pair 500 with
    // remainder 1; 500 is 16 seconds and 20 frames at 30, so the frames byte is 0x20 + 0x40 for
    // drop frame = 0x60 and the seconds byte is 0x16 + 0x80 for the field mark = 0x96. At 50,
    // frame 51 is pair 25 with remainder 1: one second, with the mark in the hours byte. A zero
    // denominator leaves the timecode at zero.
    struct Case {
        uint32_t num, den, frames, drop;
        Bytes stamp;
    } cases[] = {
        {30000, 1001, 108000, 0, {0x81, 0x00, 0x00, 0x00, 0x01}},
        {25, 1, 25 * 3661 + 7, 0, {0x81, 0x07, 0x01, 0x01, 0x01}},
        {60000, 1001, 1001, 1, {0x81, 0x60, 0x96, 0x00, 0x00}},
        {60, 1, 100, 0, {0x81, 0x20, 0x01, 0x00, 0x00}},
        {60, 1, 101, 0, {0x81, 0x20, 0x81, 0x00, 0x00}},
        {48, 1, 49, 0, {0x81, 0x00, 0x81, 0x00, 0x00}},
        {50, 1, 51, 0, {0x81, 0x00, 0x01, 0x00, 0x80}},
        {60, 0, 101, 0, {0x81, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        Unit u;
        // The packed rate has the numerator in the low 32 bits and the denominator in the high 32.
        u.unit.SetEditRate(static_cast<uint64_t>(c.num) | static_cast<uint64_t>(c.den) << 32);
        u.unit.SetTimecode(c.frames, c.drop);
        const Identifier<17>& stamp = u.unit.GetSystemItem()->GetUserDateTimeStamp();
        EXPECT_EQ(Of(stamp.Data(), 5), c.stamp) << c.num << "/" << c.den << " frame " << c.frames;
        EXPECT_EQ(Of(stamp.Data() + 5, 12), Bytes(12, 0));
    }
}

TEST(EditUnit, Mpeg2FrameAfterTheSystemItem)
{
    Unit u;
    const mux_track_info video = Track(MUX_TRACK_PICTURE, 10);
    mux_data_block block = Block(100000);
    const mux_picture_info info{1, 0, 0, 1, 1, 0, 3};
    ASSERT_EQ(u.unit.AddPictureItem(&video, &block, 100000, &info), 0);
    EXPECT_EQ(block.data, nullptr);  // taken over
    // The picture starts where the 512-byte system item ends. With its key and length it is
    // 100,020 bytes, and the next multiple of 2,048 is 49 x 2,048 = 100,352.
    EXPECT_EQ(u.unit.GetLastItemOffset(), 512u);
    EXPECT_EQ(u.unit.GetPictureItemSize(), 100352u);
    EXPECT_EQ(u.unit.GetPictureInfo().picture_offset, 3u);
    EXPECT_STREQ(u.unit.GetPictureItem()->GetName(), "PictureItem");

    const Bytes b = WriteMeasured(u.unit);
    ASSERT_EQ(b.size(), 512u + 100352);
    EXPECT_EQ(Slice(b, 512, 20), Concat({Key({0x15, 0x01, 0x05, 0x00}), {0x83, 0x01, 0x86, 0xA0}}));
    // The payload begins 20 bytes into the item, so this is its last byte, directly before the
    // fill.
    EXPECT_EQ(b[512 + 20 + 99999], 99999 % 251);
    // The gap is 100,352 - 100,020 = 332 bytes: 20 for the fill's key and length and 0x138 = 312
    // for its value.
    EXPECT_EQ(Slice(b, 512 + 100020, 20), Concat({Of(kFillKey, 16), {0x83, 0x00, 0x01, 0x38}}));
}

TEST(EditUnit, SoundElementsNumberedInTheEditUnit)
{
    Unit u(false);
    const mux_track_info video = Track(MUX_TRACK_PICTURE, 10);
    const mux_track_info sound = Track(MUX_TRACK_SOUND, 21, 1);
    mux_data_block picture = Block(1000);
    ASSERT_EQ(u.unit.AddPictureItem(&video, &picture, 1000, nullptr), 0);
    for (int i = 0; i < 2; ++i) {
        mux_data_block pcm = Block(3840);
        // The 2 is the element count and goes into the second tail byte of the key. The 7 does not
        // show up in these keys: the elements are numbered 0 and 1 by their place in the unit. The
        // wave element in the next test does carry the number it is given.
        ASSERT_EQ(u.unit.AddSoundItem(&sound, &pcm, 3840, 2, 7), 0);
    }
    ASSERT_EQ(u.unit.GetChildCount(), 3u);
    EXPECT_EQ(Of(u.unit.GetChild(1)->GetKey()->Data(), 16), Key({0x16, 0x02, 0x03, 0x00}));
    EXPECT_EQ(Of(u.unit.GetChild(2)->GetKey()->Data(), 16), Key({0x16, 0x02, 0x03, 0x01}));
    // This is the size of one element, not of both: 3,840 + 20 = 3,860 bytes, rounded up to 4,096
    // on the 512 grid. The slice size below adds the two together.
    EXPECT_EQ(u.unit.GetSoundItemSize(), 4096u);
    EXPECT_EQ(u.unit.GetLastItemOffset(), 2048u + 4096);
    // Slice 1 holds the two sound elements only; slice 0 the picture.
    EXPECT_EQ(u.unit.GetSliceSize(1), 8192u);
    EXPECT_EQ(u.unit.GetSliceSize(0), 2048u);
    EXPECT_EQ(WriteMeasured(u.unit).size(), 2048u + 8192);
}

TEST(EditUnit, ElementKeysAndGrids)
{
    mux_stream_info interlaced{};
    // The track only points to this record, so it has to outlive the case table. The flag changes
    // the element count in the JPEG XS key from 1 to 2.
    interlaced.flags = kMuxStreamInterlaced;
    mux_track_info jxsInterlaced = Track(MUX_TRACK_PICTURE, 19);
    jxsInterlaced.stream = &interlaced;
    mux_track_info avcP2 = Track(MUX_TRACK_PICTURE, 14);
    avcP2.profile = 18;
    mux_track_info aesP2 = Track(MUX_TRACK_SOUND, 21);
    // With this container label the same essence type 21 gets 0x0C in its key instead of the 0x03
    // of the sound test above.
    aesP2.essence_container_label = std::make_unique<UL>(Bytes{0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x0D, 0x0D,
                                                               0x01, 0x03, 0x01, 0x02, 0x06, 0x0B, 0x00}
                                                             .data());
    struct Case {
        const char* what;
        mux_track_info track;
        Bytes key;
        uint64_t total;  // of a 900-byte element
    };
    // Every element is 900 + 20 = 920 bytes. That rounds to 1,024 on the sound grid of 512 and to
    // 2,048 on the picture grid; JPEG XS is the picture type here that ends at 1,024. Entries with
    // a label or stream pointer are moved in, because a track owns its label through a unique_ptr.
    Case cases[] = {
        {"D-10", Track(MUX_TRACK_PICTURE, 11), Key({0x05, 0x01, 0x01, 0x00}), 2048},
        {"AVC", Track(MUX_TRACK_PICTURE, 13), Key({0x15, 0x01, 0x05, 0x00}), 2048},
        {"AVC P2", std::move(avcP2), Key({0x15, 0x01, 0x05, 0x01}), 2048},
        {"JPEG 2000", Track(MUX_TRACK_PICTURE, 16), Key({0x15, 0x01, 0x08, 0x01}), 2048},
        {"DV", Track(MUX_TRACK_PICTURE, 17), Key({0x18, 0x01, 0x01, 0x00}), 2048},
        {"VC-3", Track(MUX_TRACK_PICTURE, 18), Key({0x15, 0x01, 0x0C, 0x00}), 2048},
        {"JPEG XS", Track(MUX_TRACK_PICTURE, 19), Key({0x15, 0x01, 0x1A, 0x00}), 1024},
        {"JPEG XS interlaced", std::move(jxsInterlaced), Key({0x15, 0x02, 0x1A, 0x00}), 1024},
        {"AES3 P2", std::move(aesP2), Key({0x16, 0x04, 0x0C, 0x01}), 1024},
        {"D-10 sound", Track(MUX_TRACK_SOUND, 22), Key({0x06, 0x01, 0x10, 0x00}), 1024},
        {"wave", Track(MUX_TRACK_SOUND, 23), Key({0x16, 0x04, 0x01, 0x05}), 1024},
        {"ANC", Track(MUX_TRACK_ANC, 40), Key({0x17, 0x01, 0x02, 0x01}), 1024},
        {"VBI", Track(MUX_TRACK_VBI, 50), Key({0x17, 0x01, 0x01, 0x01}), 1024},
    };
    for (Case& c : cases) {
        mxf_layout_settings s = GridSettings();
        s.anc_item_grid = 256;  // 920 bytes on a grid of 256
        s.vbi_item_grid = 256;
        Unit u(false, s);
        mux_data_block block = Block(900);
        int result = 0;
        if (c.track.kind == MUX_TRACK_PICTURE)
            result = u.unit.AddPictureItem(&c.track, &block, 900, nullptr);
        else if (c.track.kind == MUX_TRACK_SOUND)
            result = u.unit.AddSoundItem(&c.track, &block, 900, 4, 5);
        else if (c.track.kind == MUX_TRACK_ANC)
            result = u.unit.AddANCDataItem(&c.track, &block, 900);
        else
            result = u.unit.AddVBIDataItem(&c.track, &block, 900);
        ASSERT_EQ(result, 0) << c.what;
        ASSERT_EQ(u.unit.GetChildCount(), 1u) << c.what;
        CKLVObject* item = u.unit.GetChild(0);
        EXPECT_EQ(Of(item->GetKey()->Data(), 16), c.key) << c.what;
        const uint64_t expected = c.track.kind >= MUX_TRACK_ANC ? 1024 : c.total;
        EXPECT_EQ(item->CalcTotalLength(true), expected) << c.what;
        EXPECT_EQ(WriteMeasured(u.unit).size(), expected) << c.what;
    }

    // A gap too small for a fill KLV moves the end one grid further.
    Unit u(false);
    const mux_track_info sound = Track(MUX_TRACK_SOUND, 21);
    mux_data_block block = Block(1000);
    // 1,000 + 20 leaves 4 bytes to 1,024, less than the 20 a fill needs for its key and length, so
    // the item runs on to 1,536.
    ASSERT_EQ(u.unit.AddSoundItem(&sound, &block, 1000, 1, 0), 0);
    EXPECT_EQ(WriteMeasured(u.unit).size(), 1536u);
}

TEST(EditUnit, RefusedElements)
{
    Unit u(false);
    const mux_track_info video = Track(MUX_TRACK_PICTURE, 10);
    // Three ways to a bad parameter: a block without data, a size one byte larger than the block,
    // and no track at all. None of them takes the block, so small is reused by the calls that
    // follow.
    mux_data_block empty{&ReleaseWithFree, nullptr, 0, 0};
    EXPECT_EQ(u.unit.AddPictureItem(&video, &empty, 10, nullptr), MUX_E_BAD_PARAMETER);
    mux_data_block small = Block(10);
    EXPECT_EQ(u.unit.AddPictureItem(&video, &small, 11, nullptr), MUX_E_BAD_PARAMETER);
    EXPECT_EQ(u.unit.AddPictureItem(nullptr, &small, 10, nullptr), MUX_E_BAD_PARAMETER);
    const mux_track_info unknownPicture = Track(MUX_TRACK_PICTURE, 12);
    EXPECT_EQ(u.unit.AddPictureItem(&unknownPicture, &small, 10, nullptr), MUX_E_NO_MEMORY);
    const mux_track_info unknownSound = Track(MUX_TRACK_SOUND, 24);
    // An unknown sound type returns success although nothing is added. The result alone does not
    // tell who owns the block; its data pointer does, and here the test still has to free it.
    EXPECT_EQ(u.unit.AddSoundItem(&unknownSound, &small, 10, 1, 0), 0);
    EXPECT_NE(small.data, nullptr);  // not taken over
    EXPECT_EQ(u.unit.GetChildCount(), 0u);
    std::free(small.data);

    // Without a system item: no size, rate and timecode ignored.
    EXPECT_EQ(u.unit.GetSystemItemSize(), 0u);
    // Setting a rate succeeds even though there is no system item to hold it.
    EXPECT_EQ(u.unit.SetEditRate(PackRational(Rational{25, 1})), 0);
    u.unit.SetTimecode(10, 0);
    EXPECT_EQ(u.unit.GetSliceSize(0), 0u);
}

// A fill or key that cannot be written fails the item's write.
TEST(DataItem, WriteReportsFillAndKeyErrors)
{
    mxf_layout_settings s = GridSettings();
    mux_data_block block = Block(100);
    CDataItem item(Key({0x15, 0x01, 0x05, 0x00}).data(), &block, 100, 10, 0, 0, nullptr);
    item.SetSettings(&s);
    item.SetName("PictureItem");
    EXPECT_EQ(item.CalcTotalLength(true), 2048u);
    CBaseStream noRoomForFill;
    // 120 bytes hold exactly the 16-byte key, the 4-byte length and the 100-byte payload, so the
    // write gets as far as the fill and fails there. The second stream, with 10 bytes, cannot even
    // take the key.
    ASSERT_EQ(noRoomForFill.AllocateWriteBuffer(120), 0);
    EXPECT_EQ(item.Write(&noRoomForFill), MUX_E_BAD_VALUE);
    CBaseStream noRoomForKey;
    ASSERT_EQ(noRoomForKey.AllocateWriteBuffer(10), 0);
    EXPECT_EQ(item.Write(&noRoomForKey), MUX_E_BAD_VALUE);
}

// A value of 16 MiB or more takes an eight-byte BER length, also after new
// settings and with a borrowed payload.
TEST(DataItem, LongValueTakesEightByteLength)
{
    // One more than 0xFFFFFF, the largest value the three length bytes after 0x83 can hold. The
    // long form is 0x87 followed by seven bytes.
    const uint32_t size = 0x1000000;
    mux_data_block block = Block(size);
    CDataItem item(Key({0x15, 0x01, 0x05, 0x00}).data(), &block, size, 10, 0, 0, nullptr);
    mxf_layout_settings s = GridSettings();
    item.SetSettings(&s);
    item.SetName("PictureItem");
    const Bytes b = WriteMeasured(item);
    EXPECT_EQ(Slice(b, 16, 8), (Bytes{0x87, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(b.size(), 16779264u);  // 16 + 8 + 16 MiB on the 2,048 grid
    EXPECT_EQ(b[24 + size - 1], (size - 1) % 251);

    // Just below: four bytes suffice.
    static uint8_t small[16] = {};
    ASSERT_EQ(item.SetPayload(Key({0x15, 0x01, 0x05, 0x00}).data(), small, 16), 0);
    // No block is needed here, since the declared size alone sets the width of the length field.
    CDataItem shortItem(Key({0x16, 0x01, 0x03, 0x00}).data(), nullptr, 0xFFFFFF, 21, 0, 0, nullptr);
    EXPECT_EQ(shortItem.BERLengthSize(), 4u);

    // Declared before the item that borrows it, so it is destroyed after it.
    std::vector<uint8_t> borrowed(size + 1);
    CDataItem later(Key({0x16, 0x01, 0x03, 0x00}).data(), nullptr, 0, 21, 0, 0, nullptr);
    ASSERT_EQ(later.SetPayload(Key({0x16, 0x01, 0x03, 0x00}).data(), borrowed.data(), size + 1), 0);
    EXPECT_EQ(later.BERLengthSize(), 8u);
    // Applying settings must not put the length field back to four bytes, which could not express
    // this size.
    later.SetSettings(&s);
    EXPECT_EQ(later.BERLengthSize(), 8u);
}
