// Stream registration through the muxer: files per output, track records,
// validation against profile and operational pattern, and the writers and
// queue modes chosen for the set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "common/meta_records.h"
#include "common/mux_stream_info.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/writers/mxf_file.h"
#include "engine/writers/mxf_file_as11.h"
#include "engine/writers/mxf_file_dci.h"
#include "engine/writers/mxf_file_op1b.h"
#include "engine/writers/mxf_file_panasonic.h"
#include "engine/writers/mxf_file_panasonic_op1b.h"
#include "engine/writers/mxf_file_factory.h"
#include "engine/writers/mxf_file_sony.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"
#include "spl/qd_aes3/qd_aes3_stream_detector.h"

namespace {

// Fields not set here stay zero from the value initialisation, so drop frame, start timecode and
// start durations are off unless a test sets them on the result.
mux_engine_settings Settings(uint32_t profile, uint32_t op, uint32_t wrapping)
{
    mux_engine_settings s{};
    s.profile_index = profile;
    s.operation_pattern = op;
    s.wrapping = wrapping;
    return s;
}

// Edit rate and frame rate are set to the same fraction, and frame_rate is the quotient of the two
// arguments. The remaining values are fixed, so a test that needs another bit rate, frame size or
// secondary code changes the returned struct.
mux_stream_info Video(uint32_t id, uint32_t type, uint32_t num = 25, uint32_t den = 1)
{
    mux_stream_info s{};
    s.id = id;
    s.kind = MUX_KIND_VIDEO;
    s.essence_type = type;
    s.edit_rate_num = s.frame_rate_num = num;
    s.edit_rate_den = s.frame_rate_den = den;
    s.frame_rate = static_cast<double>(num) / den;
    // 1/25 s is 40 ms, or 400000 units. The value doesn't follow num and den, so a caller asking
    // for another rate has to set the period itself, as the 30000/1001 case does.
    s.frame_period = 400000;  // 100 ns units
    s.secondary_code = 1;
    s.dv_header_value = 36;
    s.frame_size = 144000;
    s.bit_rate = 50000000;
    return s;
}

// With split set, registration is expected to make one track per channel, all with the same stream
// track id: eight split channels give 300/2/0 to 300/2/7. Without it the stream gets a single
// track, whatever its channel count.
mux_stream_info Audio(uint32_t id, uint32_t type, uint8_t channels = 1, bool split = false)
{
    mux_stream_info s{};
    s.id = id;
    s.kind = MUX_KIND_AUDIO;
    s.essence_type = type;
    s.edit_rate_num = s.frame_rate_num = 25;
    s.edit_rate_den = s.frame_rate_den = 1;
    s.channels = channels;
    s.sample_rate = 48000;
    s.bytes_per_sample = 2;
    s.stream_flags = split ? 0x80 : 0;
    return s;
}

// The rates stay 0/0 on purpose of the tests: registration has to give ANC and VBI streams the
// rate of the video, and a rate set here would hide a failure to do so.
mux_stream_info Data(uint32_t id, uint32_t kind, uint32_t type)
{
    mux_stream_info s{};
    s.id = id;
    s.kind = kind;
    s.essence_type = type;
    return s;
}

// Takes the stream by value, so it can wrap a temporary inside a table row and leaves the caller's
// struct alone. WithRate and WithCode work the same way.
mux_stream_info WithBitRate(mux_stream_info s, uint64_t rate)
{
    s.bit_rate = rate;
    return s;
}


std::string Hex(const uint8_t* p, int n)
{
    std::string out;
    // Two hex digits plus the terminating NUL that snprintf writes for each byte.
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    return out;
}

// base/stream track id/channel, in-file mark, number within kind, label
// version and last eight bytes, essence type, material type, SIDs, edit rate.
std::string Sig(const mux_track_info& t)
{
    // The first seven label bytes are checked here once and left out of the result, which keeps
    // the expected strings short. Byte 7 is printed apart because it varies between tracks, for
    // instance 02 for MPEG-2 and 0a for AVC. The label pointer must be set, as it is dereferenced
    // unchecked.
    const uint8_t* l = t.essence_container_label->Data();
    // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(Hex(l, 7), "060e2b34040101") << "label prefix";
    char b[160];
    std::snprintf(b, sizeof b, "%u/%u/%u %s #%u %02x:%s et%u mt%u sid%u/%u r%u/%u",
                  t.track_number_base, t.stream_track_id, t.channel, t.in_this_file ? "in" : "--",
                  t.track_number, l[7], Hex(l + 8, 8).c_str(), t.essence_type,
                  t.umid_material_type, t.body_sid, t.index_sid, t.edit_rate_num, t.edit_rate_den);
    return b;
}

// The first successful cast wins. A dynamic_cast also succeeds for classes derived from its
// target, so a class has to be tried before any base of it in this list. Whatever matches none of
// them is reported as "Generic", and so would be a null pointer.
const char* ClassOf(CMXFFile* f)
{
    if (dynamic_cast<CMXFFilePanasonicOp1B*>(f)) return "PanasonicOp1B";
    if (dynamic_cast<CMXFFileOp1B*>(f)) return "Op1B";
    if (dynamic_cast<CMXFFileSony*>(f)) return "Sony";
    if (dynamic_cast<CMXFFilePanasonic*>(f)) return "Panasonic";
    if (dynamic_cast<CMXFFileDCI*>(f)) return "DCI";
    if (dynamic_cast<CMXFFileAS11*>(f)) return "AS11";
    return "Generic";
}

// Register expands this short form into a full mxf_meta_record.
struct Reservation {
    uint32_t id;
    uint32_t type;
};

// Owns the muxer, so pointers taken from engine(), such as files, tracks and stream records, are
// valid only while this object lives. rc is the result of the last AddStream, or 0 if no stream
// was given.
struct Registered {
    std::unique_ptr<CMuxer> muxer;
    int rc = 0;
    CMuxerEngine* engine() { return muxer->Engine(); }
};

// Drives a muxer through the call order that registration needs: settings, Init, reservations,
// expected count, then the streams. The set-up happens inside the AddStream that reaches the
// count, so with three streams the first two must return 0 and the third brings the verdict on the
// whole set in rc. The streams vector is a local copy that ends with this call, so later checks
// must read the engine's records and not pointers into it.
Registered Register(const mux_engine_settings& settings, std::vector<mux_stream_info> streams,
             const std::vector<Reservation>& reservations = {})
{
    Registered run;
    run.muxer = std::make_unique<CMuxer>();
    EXPECT_EQ(run.muxer->SetSettings(&settings), 0);
    EXPECT_EQ(run.muxer->Init(), 0);
    // The records as registration leaves them, before the header build.
    run.muxer->Engine()->SetStartFilesAtSetUp(false);
    // Reservations go in before the streams, because the last AddStream sets up the files and
    // their DM tracks are made from the reservations known by then.
    for (const Reservation& r : reservations) {
        mxf_meta_record m{};
        m.id = r.id;
        m.type = r.type;
        m.size = 4;
        EXPECT_EQ(run.muxer->ReserveMetadata(&m), 0);
    }
    // Has to precede the first AddStream: while the expected count is 0 no set-up takes place and
    // the files stay empty.
    run.muxer->SetStreamCount(static_cast<uint32_t>(streams.size()));
    for (size_t i = 0; i < streams.size(); ++i) {
        run.rc = run.muxer->AddStream(&streams[i]);
        if (i + 1 < streams.size()) {
            EXPECT_EQ(run.rc, 0) << "streams before the last are only collected";
        }
    }
    return run;
}

// Whole 16-byte labels in hex. The OP1a and OP1b labels differ only in byte 13, counted from 0: 01
// against 02.
constexpr const char* kOp1a = "060e2b34040101010d01020101010900";
constexpr const char* kOp1b = "060e2b34040101010d01020101020900";
constexpr const char* kAtom1 = "060e2b34040101020d01020110000000";  // one essence track

// One row of the table below: what is registered, followed by everything expected of the engine
// and of each file.
struct SetupCase {
    const char* name;
    mux_engine_settings settings;
    std::vector<mux_stream_info> streams;
    std::vector<Reservation> reservations;
    // Compared with the string from ClassOf, and the same for every output of the case.
    const char* file_class;
    // The outer index is the output index. The inner strings come from Sig and must stand in the
    // iteration order of the file's track map, since whole vectors are compared.
    std::vector<std::vector<std::string>> files;  // track records per output
    std::vector<std::string> op_labels;           // per output
    MuxEditUnitWriter writer;
    MuxPackageBuilder builder;
    std::vector<std::string> queues;  // per stream id: mode/group size/group count
    // The pattern and wrapping after validation, which may differ from the ones passed in: the
    // AS-11 row passes 0 and 1 and expects 2 and 2.
    uint32_t final_op;
    uint32_t final_wrapping;
};

// The timecode record, which belongs to no input stream: stream track id 0, no SIDs and not marked
// as in the file. It leads the map in every row but the AS-11 audio-only one, which has none.
const char* kTc = "0/0/0 -- #1 01:0103020101000000 et0 mt15 sid0/0 r25/1";

}  // namespace

// Each row is registered once and then compared on three levels: the track records and label of
// every file, the settings and writers of the engine, and the queue of each input stream.
TEST(StreamSetup, ProfileFamiliesGetTheirFilesTracksAndWriters)
{
    // In the expected records the stream track id is the stream id plus 1. An OP-Atom file lists
    // the tracks of all outputs but marks only its own as "in". The number is one more than the
    // in-file tracks of that kind registered before it. In the split stereo row, output 1 holds
    // channel 0 as #1, so channel 1 becomes #2; in output 0 neither channel is in the file and
    // both stay #1. Merged D-10 sound has one record, though both inputs keep a queue.
    const SetupCase cases[] = {
        {"generic OP1a: MPEG-2 + 2 AES3",
         Settings(1, 2, 1),
         {Video(0, 10), Audio(1, 21), Audio(2, 21)},
         {},
         "Generic",
         {{kTc, "100/1/0 in #1 02:0d01030102046001 et10 mt13 sid1/1 r25/1",
           "300/2/0 in #1 01:0d01030102060300 et21 mt13 sid1/1 r25/1",
           "300/3/0 in #2 01:0d01030102060300 et21 mt13 sid1/1 r25/1"}},
         {kOp1a},
         MuxEditUnitWriter::kGeneric,
         MuxPackageBuilder::kOp1a,
         {"2/0/0", "1/0/0", "1/0/0"},
         2,
         1},
        {"XDCAM HD: MPEG-2 + 8 channels split",
         Settings(2, 2, 1),
         {Video(0, 10), Audio(1, 21, 8, true)},
         {},
         "Sony",
         {{kTc, "100/1/0 in #1 02:0d01030102046001 et10 mt13 sid2/1 r25/1",
           "300/2/0 in #1 01:0d01030102060300 et21 mt13 sid2/1 r25/1",
           "300/2/1 in #2 01:0d01030102060300 et21 mt13 sid2/1 r25/1",
           "300/2/2 in #3 01:0d01030102060300 et21 mt13 sid2/1 r25/1",
           "300/2/3 in #4 01:0d01030102060300 et21 mt13 sid2/1 r25/1",
           "300/2/4 in #5 01:0d01030102060300 et21 mt13 sid2/1 r25/1",
           "300/2/5 in #6 01:0d01030102060300 et21 mt13 sid2/1 r25/1",
           "300/2/6 in #7 01:0d01030102060300 et21 mt13 sid2/1 r25/1",
           "300/2/7 in #8 01:0d01030102060300 et21 mt13 sid2/1 r25/1"}},
         {kOp1a},
         MuxEditUnitWriter::kGeneric,
         MuxPackageBuilder::kOp1a,
         {"2/0/0", "1/0/0"},
         2,
         1},
        {"IMX: D-10 + two D-10 sound streams merged",
         Settings(4, 2, 1),
         {WithBitRate(Video(0, 11), 50000000), Audio(1, 22, 4), Audio(2, 22, 4)},
         {},
         "Sony",
         {{kTc, "100/1/0 in #1 01:0d01030102010101 et11 mt13 sid2/1 r25/1",
           "300/2/0 in #1 01:0d010301ffffffff et22 mt13 sid2/1 r25/1"}},
         {kOp1a},
         MuxEditUnitWriter::kGeneric,
         MuxPackageBuilder::kOp1a,
         {"1/0/0", "1/0/0", "1/0/0"},
         2,
         1},
        // VBI and ANC tracks on neighbouring inputs once shared one map key.
        {"generic: video + VBI + ANC on neighbouring inputs",
         Settings(1, 2, 1),
         {Video(0, 16), Data(1, MUX_KIND_VBI, 50), Data(2, MUX_KIND_ANC, 40)},
         {},
         "Generic",
         {{kTc, "1/3/0 in #1 09:0d010301020e0000 et40 mt3 sid1/1 r25/1",
           "2/2/0 in #1 09:0d010301020d0000 et50 mt3 sid1/1 r25/1",
           "100/1/0 in #1 07:0d010301020c0100 et16 mt13 sid1/1 r25/1"}},
         {kOp1a},
         MuxEditUnitWriter::kGeneric,
         MuxPackageBuilder::kOp1a,
         {"1/0/0", "1/0/0", "1/0/0"},
         2,
         1},
        {"AS-11 SD audio only, pattern left to validation",
         Settings(21, 0, 1),
         {Audio(0, 23), Audio(1, 23)},
         {},
         "AS11",
         {{"300/1/0 in #1 01:0d01030102060100 et23 mt15 sid1/1 r25/1",
           "300/2/0 in #2 01:0d01030102060100 et23 mt15 sid1/1 r25/1"}},
         {kOp1a},
         MuxEditUnitWriter::kGeneric,
         MuxPackageBuilder::kOp1a,
         {"1/0/0", "1/0/0"},
         2,
         2},
        {"generic OP-Atom: video + split stereo",
         Settings(1, 1, 1),
         {Video(0, 16), Audio(1, 23, 2, true)},
         {},
         "Generic",
         {{kTc, "100/1/0 in #1 07:0d010301020c0100 et16 mt13 sid1/1 r25/1",
           "300/2/0 -- #1 01:0d01030102060100 et23 mt13 sid1/1 r25/1",
           "300/2/1 -- #1 01:0d01030102060100 et23 mt13 sid1/1 r25/1"},
          {kTc, "100/1/0 -- #1 07:0d010301020c0100 et16 mt13 sid1/1 r25/1",
           "300/2/0 in #1 01:0d01030102060100 et23 mt13 sid1/1 r25/1",
           "300/2/1 -- #2 01:0d01030102060100 et23 mt13 sid1/1 r25/1"},
          {kTc, "100/1/0 -- #1 07:0d010301020c0100 et16 mt13 sid1/1 r25/1",
           "300/2/0 -- #1 01:0d01030102060100 et23 mt13 sid1/1 r25/1",
           "300/2/1 in #1 01:0d01030102060100 et23 mt13 sid1/1 r25/1"}},
         {kAtom1, kAtom1, kAtom1},
         MuxEditUnitWriter::kOpAtomFrame,
         MuxPackageBuilder::kOpAtom,
         {"1/0/0", "1/0/0"},
         1,
         1},
        {"P2 DVCPRO OP-Atom: DV + 2 AES3",
         Settings(16, 1, 2),
         {Video(0, 17), Audio(1, 21), Audio(2, 21)},
         {},
         "Panasonic",
         {{kTc, "100/1/0 in #1 01:0d01030102026002 et17 mt6 sid2/1 r25/1",
           "300/2/0 -- #1 01:0d01030102060400 et21 mt8 sid2/1 r48000/1",
           "300/3/0 -- #1 01:0d01030102060400 et21 mt8 sid2/1 r48000/1"},
          {kTc, "100/1/0 -- #1 01:0d01030102026002 et17 mt6 sid2/1 r25/1",
           "300/2/0 in #1 01:0d01030102060400 et21 mt8 sid2/1 r48000/1",
           "300/3/0 -- #2 01:0d01030102060400 et21 mt8 sid2/1 r48000/1"},
          {kTc, "100/1/0 -- #1 01:0d01030102026002 et17 mt6 sid2/1 r25/1",
           "300/2/0 -- #1 01:0d01030102060400 et21 mt8 sid2/1 r48000/1",
           "300/3/0 in #1 01:0d01030102060400 et21 mt8 sid2/1 r48000/1"}},
         {kAtom1, kAtom1, kAtom1},
         MuxEditUnitWriter::kClip,
         MuxPackageBuilder::kOpAtom,
         {"1/0/0", "1/0/0", "1/0/0"},
         1,
         2},
        {"P2 OP1b: AVC + 2 AES3, made-up data track",
         Settings(18, 3, 1),
         {Video(0, 15), Audio(1, 21), Audio(2, 21)},
         {},
         "PanasonicOp1B",
         {{kTc, "100/1/0 in #1 0a:0d01030102106001 et15 mt13 sid1/101 r25/1",
           "200/0/0 in #1 09:0d010301020e0000 et40 mt3 sid2/102 r25/1",
           "300/2/0 in #1 0d:0d01030102060b00 et21 mt13 sid3/103 r48000/1",
           "300/3/0 in #2 0d:0d01030102060b00 et21 mt13 sid4/104 r48000/1"}},
         {kOp1b},
         MuxEditUnitWriter::kP2Op1b,
         MuxPackageBuilder::kOp1b,
         {"5/50/0", "4/50/0", "4/50/0"},
         3,
         1},
        {"generic OP1b: two MPEG-2 + wave",
         Settings(1, 3, 1),
         {Video(0, 10), Video(1, 10), Audio(2, 23)},
         {},
         "Op1B",
         {{kTc, "100/1/0 in #1 02:0d01030102046001 et10 mt13 sid1/1 r25/1",
           "100/2/0 in #2 02:0d01030102046001 et10 mt13 sid2/2 r25/1",
           "300/3/0 in #1 01:0d01030102060100 et23 mt13 sid3/3 r25/1"}},
         {kOp1b},
         MuxEditUnitWriter::kOp1b,
         MuxPackageBuilder::kOp1b,
         {"3/0/10", "3/0/10", "4/20/0"},
         3,
         1},
        {"DCI 2K: JPEG 2000 + wave",
         Settings(19, 1, 1),
         {Video(0, 16), Audio(1, 23)},
         {},
         "DCI",
         {{kTc, "100/1/0 in #1 07:0d010301020c0100 et16 mt15 sid1/1 r25/1",
           "300/2/0 -- #1 01:0d01030102060100 et23 mt13 sid1/1 r25/1"},
          {kTc, "100/1/0 -- #1 07:0d010301020c0100 et16 mt15 sid1/1 r25/1",
           "300/2/0 in #1 01:0d01030102060100 et23 mt13 sid1/1 r25/1"}},
         {kAtom1, kAtom1},
         MuxEditUnitWriter::kOpAtomFrame,
         MuxPackageBuilder::kOpAtom,
         {"1/0/0", "1/0/0"},
         1,
         1},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Registered run = Register(c.settings, c.streams, c.reservations);
        // Fatal, because the checks below would otherwise run on an engine that was never set up.
        ASSERT_EQ(run.rc, 0);
        CMuxerEngine& e = *run.engine();
        // The equal sizes make it valid to index files and op_labels by output in the loop.
        ASSERT_EQ(e.Files().size(), c.files.size());
        // Counts the visits to show that the output indices run from 0 without gaps.
        uint32_t output = 0;
        for (const auto& [index, file] : e.Files()) {
            SCOPED_TRACE(testing::Message() << "output " << index);
            EXPECT_EQ(index, output);
            EXPECT_STREQ(ClassOf(file.get()), c.file_class);
            EXPECT_EQ(file->Context()->output_index, index);
            // All files of a set share the engine's one byte stream.
            EXPECT_EQ(file->Context()->stream, e.ByteStream());
            std::vector<std::string> sigs;
            for (const auto& [key, t] : file->Tracks())
                sigs.push_back(Sig(*t));
            // Compares the order as well as the content, so a change to the map key shows up here
            // even when every record is right.
            EXPECT_EQ(sigs, c.files[output]);
            EXPECT_EQ(Hex(file->Layout()->operational_pattern.Data(), 16), c.op_labels[output]);
            EXPECT_EQ(file->Context()->mode, c.final_op);
            EXPECT_EQ(file->Layout()->wrapping, c.final_wrapping);
            // The unary plus makes a plain integer temporary. EXPECT_EQ binds its arguments to
            // references, which cannot be done with a bit-field or a packed member. The value
            // shows that a file is given the settings after validation has filled in the pattern.
            EXPECT_EQ(+file->EngineSettings().operation_pattern, c.final_op) << "settings handed on";
            ++output;
        }
        EXPECT_EQ(e.EditUnitWriter(), c.writer);
        EXPECT_EQ(e.PackageBuilder(), c.builder);
        EXPECT_EQ(+e.Settings().operation_pattern, c.final_op);
        EXPECT_EQ(+e.Settings().wrapping, c.final_wrapping);
        // Queues belong to input streams and not to tracks, so this runs over stream ids: a split
        // stream has several tracks but one entry here.
        for (size_t i = 0; i < c.queues.size(); ++i) {
            const mux_engine_stream* s = e.Stream(static_cast<uint32_t>(i));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(std::to_string(s->queue_mode) + "/" + std::to_string(s->group_size) + "/" +
                          std::to_string(s->group_count),
                      c.queues[i])
                << "stream " << i;
        }
    }
}

TEST(StreamSetup, SideValuesOfTheChosenLabels)
{
    // MPEG-2: the file's time addend is the frame period; ANC and VBI raise
    // the settings' flags and take the video's rate.
    mux_stream_info v = Video(0, 10, 30000, 1001);
    // 1001/30000 s is 333666.67 units of 100 ns, rounded to 333667. Video() leaves the 25 Hz
    // period in place, so it is replaced here.
    v.frame_period = 333667;
    mux_engine_settings s = Settings(1, 2, 1);
    // These settings serve both registrations below. The flag survives at 30000/1001 and is
    // cleared at 25 frames per second, so one input shows both outcomes.
    s.drop_frame = 1;
    s.start_timecode = 90;
    Registered a = Register(s, {v, Data(1, MUX_KIND_ANC, 41), Data(2, MUX_KIND_VBI, 51)});
    ASSERT_EQ(a.rc, 0);
    CMXFFile* f = a.engine()->File(0);
    EXPECT_EQ(f->TimeAddend(), 333667u);
    EXPECT_EQ(+a.engine()->Settings().has_anc, 1);
    EXPECT_EQ(+a.engine()->Settings().has_vbi, 1);
    EXPECT_EQ(a.engine()->DropFrameState(), 1u) << "kept at 30000/1001";
    EXPECT_EQ(f->Context()->index_per_edit_unit, 1);
    // Covers the timecode, ANC and VBI tracks along with the video: the rate, the drop-frame flag
    // and the start timecode must reach every record in the file.
    for (const auto& [key, t] : f->Tracks()) {
        EXPECT_EQ(t->edit_rate_num, 30000u);
        EXPECT_EQ(t->drop_frame, 1u);
        EXPECT_EQ(t->timecode_origin, 90u);
    }
    // FindTrack takes the stream track id and the channel. Streams 0, 1 and 2 have ids 1, 2 and 3,
    // so id 4 finds nothing and gives null.
    EXPECT_EQ(f->FindTrack(2, 0)->kind, MUX_TRACK_ANC);
    EXPECT_EQ(f->FindTrack(3, 0)->kind, MUX_TRACK_VBI);
    EXPECT_EQ(f->FindTrack(4, 0), nullptr);
    EXPECT_EQ(f->FindFirstVideoTrack()->stream_track_id, 1u);
    EXPECT_EQ(f->Tracks().begin()->second->timecode_marker, 1u);
    // Reads the engine's record of the ANC stream. Data() left its rate at zero, so 30000/1001 can
    // only have come from the video.
    const mux_stream_info* stream = a.engine()->Stream(1)->info.get();
    EXPECT_EQ(stream->edit_rate_num, 30000u);
    EXPECT_EQ(stream->edit_rate_den, 1001u);

    // Drop frame is cleared at 25 frames per second; AVC-Intra sets the
    // frame sizes; P2 audio takes its bytes per sample; VC-3 widens the grids.
    Registered b = Register(s, {Video(0, 18), Audio(1, 23)});
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(b.engine()->DropFrameState(), 0u);
    // AVC-Intra is not involved here; the value equals the frame_size that Video() sets. The
    // AVC-Intra registration further down gets a size that differs from its frame_size.
    EXPECT_EQ(b.engine()->P2VideoFrameBytes(), 144000u);
    EXPECT_EQ(b.engine()->File(0)->Layout()->kag, 8192u);
    EXPECT_EQ(b.engine()->File(0)->Layout()->picture_item_grid, 8192u);
    EXPECT_EQ(b.engine()->File(0)->Layout()->sound_item_grid, 8192u);
    EXPECT_EQ(b.engine()->File(0)->Context()->index_per_edit_unit, 0) << "compression ID below 1270";

    mux_stream_info avci = Video(0, 14);
    avci.frame_size = 568832;
    Registered c = Register(Settings(17, 1, 2), {avci, Audio(1, 21)});
    ASSERT_EQ(c.rc, 0);
    // 568832 - 512 = 568320: the P2 frame size is 512 bytes below the frame_size given, while
    // AvcIntraFrameSize keeps the full value.
    EXPECT_EQ(c.engine()->P2VideoFrameBytes(), 568320u);
    EXPECT_EQ(c.engine()->AvcIntraFrameSize(), 568832u);
    EXPECT_EQ(c.engine()->P2AudioBytesPerSample(), 2u);
    EXPECT_EQ(c.engine()->File(0)->Context()->clip_name_source, c.engine()->P2ClipName());
    // The last map entry is the audio track, since base 300 sorts behind the timecode and the
    // video. With wrapping 2 its label ends in 0400, against 0300 for the same AES3 type in the
    // generic OP1a row.
    EXPECT_EQ(Hex(c.engine()->File(0)->Tracks().rbegin()->second->essence_container_label->Data(), 16),
              "060e2b34040101010d01030102060400");
}

namespace {

// Writes the high byte first, so 0x8123 becomes 81 23. Bits above the low 16 are dropped by the
// casts.
void PutU16(std::vector<uint8_t>& b, unsigned v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// High half first, which keeps the whole word big-endian: 600 becomes 00 00 02 58.
void PutU32(std::vector<uint8_t>& b, uint32_t v)
{
    PutU16(b, v >> 16);
    PutU16(b, v & 0xFFFF);
}

// A jxes box with the given frame-rate word, then a 1920x1080 codestream of
// 200 bytes: SOC, CAP, PIH, CDT, zero padding, EOC.
std::vector<uint8_t> JxesFrame(uint32_t frat)
{
    std::vector<uint8_t> b;
    // The box size counts itself: 4 size, 4 type, 4 + 4 for the next two words, 6 for three 16-bit
    // values, 4 single bytes and 4 for the last word make 30.
    PutU32(b, 30);
    b.insert(b.end(), {'j', 'x', 'e', 's'});
    PutU32(b, 600);
    PutU32(b, frat);
    for (unsigned v : {0x8123u, 0x1500u, 0x2010u})
        PutU16(b, v);
    b.insert(b.end(), {1, 1, 1, 0x80});
    PutU32(b, 0);
    // The codestream length is counted from here and not from the start of the box.
    const size_t start = b.size();
    // SOC has no length field. CAP has length 2, the length field alone. PIH has 26: 2 for the
    // length itself, 4 for the codestream size, 12 for six 16-bit values and 8 single bytes.
    for (unsigned v : {0xFF10u, 0xFF50u, 2u, 0xFF12u, 26u})
        PutU16(b, v);
    PutU32(b, 200);
    for (unsigned v : {0x1500u, 0x2010u, 1920u, 1080u, 0u, 16u})
        PutU16(b, v);
    b.insert(b.end(), {3, 4, 8, 20, 0x84, 0x00, 0x52, 0x40});
    PutU16(b, 0xFF13);
    // 2 bytes for the length itself plus the 6 component bytes that follow.
    PutU16(b, 8);
    b.insert(b.end(), {10, 0x11, 10, 0x22, 10, 0x22});
    // Pads to 198 bytes so that the 2-byte EOC marker ends the codestream at exactly the 200 bytes
    // written in PIH. The two numbers have to change together.
    b.resize(start + 198, 0);
    PutU16(b, 0xFF11);
    return b;
}

}  // namespace

TEST(StreamSetup, DetectorsDecideLabelsAndCarryMergedChannels)
{
    // JPEG XS: the interlaced label only for a jxes frame-rate word of
    // 0x40000000 or more.
    const struct {
        // The two words lie on either side of the limit: 0x01000019 is below 0x40000000 and
        // 0x81000019 above it.
        uint32_t frat;
        const char* tail;
    } xs[] = {{0x01000019, "0d01030102210100"}, {0x81000019, "0d01030102210200"}};
    for (const auto& c : xs) {
        const std::vector<uint8_t> frame = JxesFrame(c.frat);
        // Declared before the muxer that gets its address, so it is destroyed after it.
        SPL_JPEGXS::JPEGXSFrameDescriptor d;
        // The detector must have parsed a frame first, because the label is chosen from what it
        // found there.
        ASSERT_TRUE(d.Detect(frame.data(), frame.size()));
        mux_stream_info v = Video(0, 19);
        v.detector = &d;
        Registered run = Register(Settings(1, 2, 1), {v});
        ASSERT_EQ(run.rc, 0);
        const mux_track_info* t = run.engine()->File(0)->FindTrack(1, 0);
        // Only the second half of the label is compared, as this is where the progressive and
        // interlaced forms differ.
        EXPECT_EQ(Hex(t->essence_container_label->Data() + 8, 8), c.tail) << std::hex << c.frat;
        EXPECT_EQ(t->umid_material_type, 13u);
        EXPECT_EQ(run.engine()->File(0)->Context()->index_per_edit_unit, 1);
    }

    // Two D-10 sound streams: the first one's track carries both; the
    // detectors themselves stay as the host made them.
    SPL_QD_AES3::QD_AES3StreamDetector first(11, 48000, 24, 4), second(11, 48000, 24, 4);
    mux_stream_info a = Audio(1, 22, 4), b = Audio(2, 22, 4);
    a.detector = &first;
    b.detector = &second;
    Registered run = Register(Settings(4, 2, 1), {Video(0, 11), a, b});
    ASSERT_EQ(run.rc, 0);
    const mux_track_info* d10 = run.engine()->File(0)->FindTrack(2, 0);
    ASSERT_NE(d10, nullptr);
    ASSERT_NE(d10->Detail().Aes3(), nullptr);
    // 4 + 4 channels. The sum belongs to the track's own detail, which is why the two detector
    // headers below must still say 4: they are the host's objects and may not be changed by the
    // merge.
    EXPECT_EQ(d10->Detail().Aes3()->channels, 8u);
    EXPECT_EQ(first.header.channels, 4u);
    EXPECT_EQ(second.header.channels, 4u);
    // Stream 2 would have had track id 3, but its channels went into the track of stream 1.
    EXPECT_EQ(run.engine()->File(0)->FindTrack(3, 0), nullptr);
}

TEST(StreamSetup, OutputsAndLinkedClipQualifier)
{
    // A split stereo stream alone under OP-Atom: one file per channel.
    Registered alone = Register(Settings(1, 1, 1), {Audio(0, 23, 2, true)});
    ASSERT_EQ(alone.rc, 0);
    const auto& routes = alone.engine()->Routing().output_to_substreams;
    // Fatal, since at() throws for an output that is missing.
    ASSERT_EQ(routes.size(), 2u);
    // A route names its source by stream id and channel, so both outputs refer to stream 0 and
    // differ in the channel alone.
    EXPECT_EQ(routes.at(0), std::vector<uint64_t>{SubstreamKey(0, 0)});
    EXPECT_EQ(routes.at(1), std::vector<uint64_t>{SubstreamKey(0, 1)});
    // There is a single output to return only when the set has one; two channels make two files
    // and the answer is null.
    EXPECT_EQ(alone.engine()->Routing().SingleOutput(), nullptr);
    EXPECT_EQ(alone.engine()->File(1)->Context()->channel, 1u);

    // P2 continuing a clip: byte 13 of the OP-Atom label is 01 for one
    // essence track in the file.
    mux_engine_settings linked = Settings(16, 1, 2);
    // Both starts describe the same moment: 250 frames at 25 per second and 480000 samples at
    // 48000 per second are 10 s. They are counted in the edit units of their own tracks.
    linked.start_v_duration = 250;
    linked.start_a_duration = 480000;
    Registered p2 = Register(linked, {Video(0, 17), Audio(1, 21)});
    ASSERT_EQ(p2.rc, 0);
    // The video file and the audio file each list both tracks, so each must show both start
    // values, also for the track whose essence lies in the other file.
    for (const auto& [index, file] : p2.engine()->Files()) {
        EXPECT_EQ(Hex(file->Layout()->operational_pattern.Data(), 16),
                  "060e2b34040101020d01020110010000");
        EXPECT_EQ(file->FindTrack(1, 0)->start_duration, 250u);
        EXPECT_EQ(file->FindTrack(2, 0)->start_duration, 480000u);
    }
}

TEST(StreamSetup, TracksAreRenumberedByKindInMapOrder)
{
    // In an OP-Atom file of the second audio channel the registration
    // numbers count in-file tracks only; the renumbering counts them all.
    Registered run = Register(Settings(1, 1, 1),
                              {Video(0, 16), Audio(1, 23, 2, true), Data(2, MUX_KIND_ANC, 40)});
    ASSERT_EQ(run.rc, 0);
    // Output 0 holds the video and output 1 the first audio channel, which leaves the second
    // channel for output 2.
    CMXFFile* f = run.engine()->File(2);
    ASSERT_EQ(f->NumberTracksByKind(), 0);
    std::vector<std::string> numbers;
    for (const auto& [key, t] : f->Tracks())
        numbers.push_back(std::to_string(t->kind) + "#" + std::to_string(t->track_number));
    // Each string is kind#number in map order: timecode, ANC, video, then the two audio channels.
    // At registration both audio tracks were #1, because channel 0 is not in this file; counting
    // all tracks makes them 1 and 2.
    EXPECT_EQ(numbers, (std::vector<std::string>{"3#1", "4#1", "1#1", "2#1", "2#2"}));
}

// Calls the chooser directly, without a muxer, so it can also cover profiles that registration
// refuses, such as 23. Pattern 3 leads to the OP1b class for profiles 1, 22 and 23, while profiles
// 2 and 20 keep their Sony and DCI classes and 18 has a class of its own.
TEST(StreamSetup, FileClassByProfileAndPattern)
{
    const struct {
        uint32_t profile, op;
        MxfFileClass cls;
    } cases[] = {
        {1, 1, MxfFileClass::kGeneric},       {1, 2, MxfFileClass::kGeneric},
        {1, 3, MxfFileClass::kOp1B},          {2, 3, MxfFileClass::kSony},
        {15, 2, MxfFileClass::kSony},         {16, 1, MxfFileClass::kPanasonic},
        {17, 1, MxfFileClass::kPanasonic},    {18, 3, MxfFileClass::kPanasonicOp1B},
        {19, 1, MxfFileClass::kDCI},          {20, 3, MxfFileClass::kDCI},
        {21, 2, MxfFileClass::kAS11},         {22, 3, MxfFileClass::kOp1B},
        {0, 2, MxfFileClass::kGeneric},       {23, 3, MxfFileClass::kOp1B},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFileClass(c.profile, c.op), c.cls) << c.profile << "/" << c.op;
}

TEST(StreamSetup, ReservationsGetDMTracksInEveryFile)
{
    Registered ok = Register(Settings(1, 1, 1), {Video(0, 16), Audio(1, 23)},
                      {{5, kMetaDarkKlv}, {7, kMetaDarkKlvOwnKey}});
    ASSERT_EQ(ok.rc, 0);
    ASSERT_EQ(ok.engine()->Files().size(), 2u);
    // Collected in the engine's own order, so that the tracks can be compared with them by
    // position and by address.
    std::vector<mxf_meta_record*> reservations;
    ok.engine()->Reservations().ForEachReservation([&](mxf_meta_record& r) {
        reservations.push_back(&r);
        return 0;
    });
    ASSERT_EQ(reservations.size(), 2u);
    for (const auto& [index, file] : ok.engine()->Files()) {
        ASSERT_EQ(file->DMTracks().size(), 2u);
        // Walks the reservations in step with the DM tracks. Both sizes were asserted to be 2, so
        // the index stays in range.
        uint32_t i = 0;
        for (const auto& [key, t] : file->DMTracks()) {
            EXPECT_EQ(t->kind, MUX_TRACK_DM);
            // Track ids are offset by 1000, so a reservation with id 5 gets track 1005.
            EXPECT_EQ(t->track_id, reservations[i]->id + 1000);
            EXPECT_EQ(t->track_number_base, 1000u);
            EXPECT_EQ(t->stream_track_id, 0u);
            EXPECT_EQ(t->descriptive_metadata, 1u);
            // The fields are flags, so a sum of 0 means that none of the three is set.
            EXPECT_EQ(t->is_static + t->is_event + t->reserve_fill, 0u);
            EXPECT_EQ(t->reservation, reservations[i]);
            EXPECT_EQ(Hex(t->essence_container_label->Data(), 16),
                      "060e2b34040101010103020110000000");
            // A reservation has room for one dm_track but gets a track in each file. Every file
            // set up replaces the pointer, and with two outputs the one at index 1 remains.
            if (index == 1) {
                EXPECT_EQ(reservations[i]->dm_track, t.get()) << "the last file's track";
            }
            ++i;
        }
        // Both reservation types share one label, so counting by the label of the first track
        // finds the two of them.
        EXPECT_EQ(file->CountDMTracksWithLabel(file->DMTracks().begin()->second->essence_container_label.get(),
                                               nullptr),
                  2u);
    }
}

namespace {

// Changes the edit and frame rate fractions only; frame_rate and frame_period keep what the
// wrapped stream had.
mux_stream_info WithRate(mux_stream_info s, uint32_t num, uint32_t den)
{
    s.edit_rate_num = s.frame_rate_num = num;
    s.edit_rate_den = s.frame_rate_den = den;
    return s;
}

mux_stream_info WithCode(mux_stream_info s, uint32_t code)
{
    s.secondary_code = code;
    return s;
}

// Returns waves + 1 streams with ids from 0. Each mono wave is one track, so under OP-Atom the set
// needs waves + 1 files.
std::vector<mux_stream_info> VideoAndWaves(uint32_t waves)
{
    std::vector<mux_stream_info> streams{Video(0, 16)};
    for (uint32_t i = 1; i <= waves; ++i)
        streams.push_back(Audio(i, 23));
    return streams;
}

}  // namespace

TEST(StreamSetup, RefusedSetsGiveTheirCodeAndText)
{
    // The %d is part of the expected text: MuxErrorText gets only the code and returns the message
    // with its placeholder unfilled.
    const char* kType = "M014: Incorrect input video type for this (%d) profile";
    const char* kCount = "M013: Incorrect count of input streams for this (%d) profile";
    const char* kOp = "M012: Wrong operational pattern";
    const char* kUnsupported = "M008: Unsupported data type for current profile";
    // Code and text are both listed because they don't map one to one: -117 and -118 share the
    // number M017 but have different wording.
    const struct {
        const char* name;
        mux_engine_settings settings;
        std::vector<mux_stream_info> streams;
        int rc;
        const char* text;
    } cases[] = {
        {"MPEG-2 in XDCAM DV", Settings(3, 2, 1), {Video(0, 10)}, -22, kType},
        {"DV in XDCAM HD", Settings(2, 2, 1), {Video(0, 17)}, -22, kType},
        {"DV type code 2 in XDCAM DV", Settings(3, 2, 1), {WithCode(Video(0, 17), 2)}, -22, kType},
        {"two videos in XDCAM HD", Settings(2, 2, 1), {Video(0, 10), Video(1, 10)}, -23, kCount},
        {"IMX with two sound tracks", Settings(4, 2, 1),
         {Video(0, 11), Audio(1, 21), Audio(2, 21)}, -23, kCount},
        {"OP1a with two videos", Settings(1, 2, 1), {Video(0, 16), Video(1, 16)}, -24, kOp},
        {"generic without a pattern", Settings(1, 0, 1), {Video(0, 16)}, -24, kOp},
        {"pattern 4", Settings(2, 4, 1), {Video(0, 10)}, -24, kOp},
        {"ANC without video", Settings(1, 2, 1), {Audio(0, 23), Data(1, MUX_KIND_ANC, 40)}, -117,
         "M017: Cannot mux ANC or VBI Data without a video track present"},
        {"VBI only", Settings(1, 2, 1), {Data(0, MUX_KIND_VBI, 50)}, -118,
         "M017: No video or audio stream present"},
        {"D-10 at 45 Mb/s", Settings(4, 2, 1), {WithBitRate(Video(0, 11), 45000000)}, -119,
         kUnsupported},
        {"DV type code 7 in the generic profile", Settings(1, 2, 1), {WithCode(Video(0, 17), 7)},
         -119, kUnsupported},
        {"VVC-like video type 12", Settings(1, 2, 1), {Video(0, 12)}, -119, kUnsupported},
        {"XAVC profile 8 has no writer", Settings(8, 2, 1), {Video(0, 14), Audio(1, 21)}, -27,
         "M004: Value not found"},
        {"profile 23", Settings(23, 2, 1), {Video(0, 16)}, -120, "M007: Unsupported profile"},
        {"AES3 in DCI", Settings(19, 1, 1), {Video(0, 16), Audio(1, 21)}, -29,
         "M002: Out of memory"},
        // Faults of the literal design: each of these was accepted and then
        // wrote past a table or dropped every sample.
        {"P2 OP1b at 48 frames per second", Settings(18, 3, 1),
         {WithRate(Video(0, 15), 48, 1), WithRate(Audio(1, 21), 48, 1)}, -20,
         "M016: Incorrect frame rate for this video type"},
        {"OP-Atom with 51 essence files", Settings(1, 1, 1), VideoAndWaves(50), -23, kCount},
        {"OP1b with 33 essence tracks", Settings(1, 3, 1), VideoAndWaves(32), -23, kCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registered run = Register(c.settings, c.streams);
        EXPECT_EQ(run.rc, c.rc);
        EXPECT_STREQ(MuxErrorText(run.rc), c.text);
        // A refused set must leave no writer or package builder chosen, even if the refusal came
        // late in the set-up.
        EXPECT_EQ(run.engine()->EditUnitWriter(), MuxEditUnitWriter::kNone);
        EXPECT_EQ(run.engine()->PackageBuilder(), MuxPackageBuilder::kNone);
    }
    // At the bound itself the sets pass.
    EXPECT_EQ(Register(Settings(1, 1, 1), VideoAndWaves(49)).rc, 0);
    // 31 waves and the video are 32 tracks, one below the refused 33. In the same way 49 waves
    // give 50 OP-Atom files, one below the refused 51.
    EXPECT_EQ(Register(Settings(1, 3, 1), VideoAndWaves(31)).rc, 0);
}

TEST(StreamSetup, SetUpRunsOnceAtTheExpectedCount)
{
    CMuxer muxer;
    const mux_engine_settings s = Settings(1, 2, 1);
    ASSERT_EQ(muxer.SetSettings(&s), 0);
    ASSERT_EQ(muxer.Init(), 0);
    mux_stream_info v = Video(0, 16), a = Audio(1, 23), late = Audio(2, 23);
    ASSERT_EQ(muxer.AddStream(&v), 0);
    ASSERT_EQ(muxer.AddStream(&a), 0);
    // Two streams were accepted, but SetStreamCount was never called on this muxer.
    EXPECT_TRUE(muxer.Engine()->Files().empty()) << "an expected count of 0 never sets up";
    CMuxer counted;
    ASSERT_EQ(counted.SetSettings(&s), 0);
    ASSERT_EQ(counted.Init(), 0);
    counted.Engine()->SetStartFilesAtSetUp(false);
    counted.SetStreamCount(2);
    ASSERT_EQ(counted.AddStream(&v), 0);
    // One of two streams has arrived, so nothing is built yet; the next AddStream completes the
    // count and creates the file.
    EXPECT_TRUE(counted.Engine()->Files().empty());
    ASSERT_EQ(counted.AddStream(&a), 0);
    ASSERT_EQ(counted.Engine()->Files().size(), 1u);
    ASSERT_EQ(counted.AddStream(&late), 0);
    // The three tracks are the timecode, the video and the first audio. The late stream is
    // accepted with 0 but would have needed track id 3, which is not found.
    EXPECT_EQ(counted.Engine()->File(0)->Tracks().size(), 3u) << "a later stream changes nothing";
    EXPECT_EQ(counted.Engine()->File(0)->FindTrack(3, 0), nullptr);
}
