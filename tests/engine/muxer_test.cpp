// The muxer object: output-sample queue and its statistics, buffer
// ownership, state changes, settings, stream counts and the output-path test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine_setup_util.h"

namespace {

// Rises only when a buffer is freed through CountingRelease and goes back to zero before each
// MuxerTest case, so its value tells a test whether the queue or the test itself has freed a
// buffer.
int g_released = 0;
void CountingRelease(void* p)
{
    ++g_released;
    std::free(p);
}

// The block has to come from malloc because CountingRelease hands it to std::free.
uint8_t* Bytes(uint32_t n, uint8_t fill)
{
    auto* p = static_cast<uint8_t*>(std::malloc(n));
    std::memset(p, fill, n);
    return p;
}

// An offset of -1 asks for the bytes to be appended; zero or more is a position in the output. The
// caller owns the malloc'd buffer until a push succeeds, and must call release itself if the push
// is refused.
mux_output_sample Sample(uint32_t size, int64_t offset, uint32_t output, uint32_t stream)
{
    mux_output_sample s;
    s.size = size;
    s.buffer = Bytes(size, 0x5A);
    s.release = CountingRelease;
    s.offset = offset;
    s.output_index = output;
    s.stream_index = stream;
    return s;
}

mux_stream_info Stream(uint32_t id, uint32_t kind)
{
    mux_stream_info info{};
    info.id = id;
    info.kind = kind;
    return info;
}

// SetSettings has to come before Init, since the engine copies the settings there, and Engine() is
// used only after Init. The muxer is held by a plain pointer so that a test can destroy it early
// and set the member to null, which makes the delete in TearDown do nothing.
struct MuxerTest : ::testing::Test {
    void SetUp() override
    {
        g_released = 0;
        muxer = new CMuxer();
        const mux_engine_settings settings = GenericSettings();
        ASSERT_EQ(muxer->SetSettings(&settings), 0);
        ASSERT_EQ(muxer->Init(), 0);
        // The queue and state alone: no file writes its header.
        muxer->Engine()->SetStartFilesAtSetUp(false);
    }
    void TearDown() override { delete muxer; }
    CMuxer* muxer = nullptr;
};

} // namespace

TEST_F(MuxerTest, PushCountsAppendedBytesByOutput)
{
    struct Case {
        uint32_t size;
        int64_t offset;
        uint32_t output;
        uint32_t stream;
    };
    const Case cases[] = {
        {100, -1, 0, 3},            // essence, appended
        {40, -1, 0, kMuxNoStream},  // metadata, appended: bytes only
        {7, 0, 0, 3},               // positioned: nothing counted
        {9, 1234, 1, kMuxNoStream}, // positioned: nothing counted
        {11, -1, 49, 0},            // last output the statistics hold
    };
    for (const Case& c : cases) {
        mux_output_sample s = Sample(c.size, c.offset, c.output, c.stream);
        ASSERT_EQ(muxer->PushOutputSample(&s), 0);
        EXPECT_EQ(s.buffer, nullptr) << "the queue takes the buffer over";
    }
    mux_statistics st{};
    ASSERT_EQ(muxer->GetStatistics(&st), 0);
    // Output 0 got 100 + 40 appended bytes. The 7 bytes at offset 0 are left out, because only
    // samples with offset -1 are counted.
    EXPECT_EQ(st.bytes_per_output[0], 140u);
    // The 40 bytes carry kMuxNoStream, so they raise the output's total but not its essence share.
    EXPECT_EQ(st.essence_bytes_per_output[0], 100u);
    EXPECT_EQ(st.bytes_per_output[1], 0u);
    EXPECT_EQ(st.bytes_per_output[49], 11u);
    EXPECT_EQ(st.essence_bytes_per_output[49], 11u);
    EXPECT_EQ(muxer->GetStatistics(nullptr), MUX_E_BAD_PARAMETER);
    EXPECT_EQ(muxer->Engine()->GetOutputBytes(0), 140u);
    EXPECT_EQ(muxer->Engine()->GetEssenceBytes(49), 11u);
    // One past the last valid index, 49: the getter answers zero instead of reading beyond the
    // array.
    EXPECT_EQ(muxer->Engine()->GetOutputBytes(50), 0u);
}

TEST_F(MuxerTest, OutputIndexPastTheStatisticsIsRefused)
{
    // 50 is the first index refused, as 49 is accepted in the test above. The largest value would
    // expose a signed comparison or a check that wraps when it adds one.
    for (uint32_t output : {50u, 51u, 0xFFFFFFFFu}) {
        mux_output_sample s = Sample(16, -1, output, 0);
        EXPECT_EQ(muxer->PushOutputSample(&s), MUX_E_WRONG_OUTPUT);
        ASSERT_NE(s.buffer, nullptr) << "a refused sample keeps its buffer";
        s.release(s.buffer);
    }
    EXPECT_EQ(muxer->HasOutputSample(), kMuxNoOutputSample);
    EXPECT_EQ(muxer->PushOutputSample(nullptr), MUX_E_BAD_PARAMETER);
}

TEST_F(MuxerTest, SamplesLeaveInPushOrderAndHandOverTheirBuffers)
{
    EXPECT_EQ(muxer->HasOutputSample(), kMuxNoOutputSample);
    mux_output_sample out;
    EXPECT_EQ(muxer->GetOutputSample(&out), kMuxNoOutputSample);
    EXPECT_EQ(muxer->GetOutputSample(nullptr), MUX_E_BAD_PARAMETER);
    // Releasing with nothing queued counts as success, so a caller may do it without checking
    // first.
    EXPECT_EQ(muxer->ReleaseOutputSample(), 0);

    au_struct unit = DefaultAuStruct();
    unit.pts = 900;
    for (uint32_t i = 0; i < 3; ++i) {
        // Size, output and stream all follow i, giving sizes 10, 11 and 12, so samples that leave
        // in the wrong order show up in each of these fields.
        mux_output_sample s = Sample(10 + i, -1, i, i);
        s.access_unit = &unit;
        s.access_unit_size = kMuxAccessUnitSize;
        s.access_unit_copy = unit;
        // All three samples point to the same unit, and only the embedded copy gets the size i.
        // Reading i back through access_unit later proves that the pointer was turned to the
        // sample's own copy.
        s.access_unit_copy.size = i;
        ASSERT_EQ(muxer->PushOutputSample(&s), 0);
    }
    unit.pts = -5;  // the queue keeps its own copy
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(muxer->HasOutputSample(), kMuxOutputSampleReady);
        ASSERT_EQ(muxer->GetOutputSample(&out), 0);
        EXPECT_EQ(out.size, 10 + i);
        EXPECT_EQ(out.output_index, i);
        EXPECT_EQ(out.stream_index, i);
        EXPECT_EQ(out.offset, -1);
        EXPECT_EQ(out.release, &CountingRelease);
        EXPECT_EQ(out.access_unit_size, 168u);
        ASSERT_NE(out.access_unit, nullptr);
        EXPECT_EQ(out.access_unit->pts, 900);
        EXPECT_EQ(out.access_unit->size, static_cast<int64_t>(i));
        ASSERT_NE(out.buffer, nullptr);
        EXPECT_EQ(out.buffer[0], 0x5A);
        // This drops the node but must not free the buffer, which left the queue with
        // GetOutputSample. At i = 2 the counter is therefore still 2, from the two buffers this
        // loop has freed itself.
        EXPECT_EQ(muxer->ReleaseOutputSample(), 0);
        EXPECT_EQ(g_released, static_cast<int>(i)) << "a handed-out buffer belongs to the caller";
        out.release(out.buffer);
        // The record is reused for the next sample, and GetOutputSample releases a buffer it still
        // finds there. Without this line the buffer would be freed twice.
        out.buffer = nullptr;
    }
    EXPECT_EQ(muxer->HasOutputSample(), kMuxNoOutputSample);
}

TEST_F(MuxerTest, SecondGetWithoutReleaseSeesTheSameNodeWithoutItsBuffer)
{
    mux_output_sample s = Sample(8, -1, 0, 0);
    ASSERT_EQ(muxer->PushOutputSample(&s), 0);
    mux_output_sample out;
    ASSERT_EQ(muxer->GetOutputSample(&out), 0);
    ASSERT_NE(out.buffer, nullptr);
    // The record still holds the first buffer: the second call releases it
    // through the record's release function and hands out the empty node.
    ASSERT_EQ(muxer->GetOutputSample(&out), 0);
    EXPECT_EQ(out.buffer, nullptr);
    EXPECT_EQ(out.size, 8u);
    EXPECT_EQ(g_released, 1);
    // The node stays queued until this call. Its buffer has already gone to the caller, so there
    // is nothing left to free and the counter stays at 1.
    EXPECT_EQ(muxer->ReleaseOutputSample(), 0);
    EXPECT_EQ(g_released, 1);
}

TEST_F(MuxerTest, DestroyingTheMuxerReleasesQueuedBuffers)
{
    for (int i = 0; i < 3; ++i) {
        mux_output_sample s = Sample(4, -1, 0, 0);
        ASSERT_EQ(muxer->PushOutputSample(&s), 0);
    }
    mux_output_sample out;
    // Without a ReleaseOutputSample the node remains in the queue, but empty. Destruction thus
    // meets three nodes and frees two buffers.
    ASSERT_EQ(muxer->GetOutputSample(&out), 0);  // first buffer now the caller's
    IMuxer* base = muxer;
    // Cleared so that TearDown does not delete the same object again.
    muxer = nullptr;
    DestroyMuxer(&base);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(g_released, 2);
    // The buffer outlives the muxer: its release function needs nothing from the destroyed object.
    out.release(out.buffer);
    DestroyMuxer(&base);  // an empty slot is left alone
}

TEST_F(MuxerTest, StateFollowsTheLifeCycle)
{
    CMuxer fresh;
    EXPECT_EQ(fresh.GetState(), kMuxerConstructed);
    // Before Init the metadata calls answer with the code that Finish gives after Close, at the
    // end of this test.
    EXPECT_EQ(fresh.ReserveMetadata(nullptr), MUX_E_NO_MEMORY);
    EXPECT_EQ(fresh.UpdateMetadata(nullptr), MUX_E_NO_MEMORY);
    // No stream is expected and none was added, yet the answer is 0: an expected count of zero
    // does not pass as complete.
    EXPECT_EQ(fresh.AllStreamsAdded(), 0u);

    EXPECT_EQ(muxer->GetState(), kMuxerInitialised);
    muxer->SetStreamCount(2);
    mux_stream_info a = J2kVideo(0), b = WaveAudio(1);
    ASSERT_EQ(muxer->AddStream(&a), 0);
    EXPECT_EQ(muxer->GetState(), kMuxerRunning);
    EXPECT_EQ(muxer->AllStreamsAdded(), 0u);
    ASSERT_EQ(muxer->AddStream(&b), 0);
    EXPECT_EQ(muxer->AllStreamsAdded(), 1u);

    mux_output_sample s = Sample(4, -1, 0, 0);
    ASSERT_EQ(muxer->PushOutputSample(&s), 0);
    mux_output_sample out;
    // An id that was not added is refused and ends no stream; both real streams still have to be
    // ended below.
    EXPECT_EQ(muxer->EndOfStream(7), MUX_E_BAD_PARAMETER);
    ASSERT_EQ(muxer->EndOfStream(0), 0);
    EXPECT_FALSE(muxer->Engine()->AllEnded());
    ASSERT_EQ(muxer->EndOfStream(1), 0);
    EXPECT_TRUE(muxer->Engine()->AllEnded());
    EXPECT_EQ(muxer->GetState(), kMuxerRunning) << "a sample is still queued";
    ASSERT_EQ(muxer->GetOutputSample(&out), 0);
    ASSERT_EQ(muxer->ReleaseOutputSample(), 0);
    EXPECT_EQ(muxer->GetState(), kMuxerClosed) << "drained while every stream has ended";
    out.release(out.buffer);

    mux_statistics st{};
    muxer->GetStatistics(&st);
    EXPECT_EQ(st.stream_counts[kStatAll], 2);
    EXPECT_EQ(st.stream_counts[kStatVideo], 1);
    EXPECT_EQ(st.stream_counts[kStatAudio], 1);
    // The reset reaches beyond the byte counters: the stream counts and the number set by
    // SetStreamCount go too, so AllStreamsAdded falls back to 0 although both streams were added.
    ASSERT_EQ(muxer->ResetStatistics(), 0);
    muxer->GetStatistics(&st);
    EXPECT_EQ(st.stream_counts[kStatAll], 0);
    EXPECT_EQ(muxer->AllStreamsAdded(), 0u) << "the reset clears the expected count";

    ASSERT_EQ(muxer->Close(), 0);
    EXPECT_EQ(muxer->GetState(), kMuxerClosed);
    // Close drops the engine, so whatever is read through Engine() must be read before it.
    EXPECT_EQ(muxer->Engine(), nullptr);
    EXPECT_EQ(muxer->Finish(), MUX_E_NO_MEMORY);
}

TEST_F(MuxerTest, EmptyQueueClosesOnlyOnceEveryStreamHasEnded)
{
    muxer->SetStreamCount(1);
    mux_stream_info a = J2kVideo(4);
    EXPECT_EQ(muxer->AddStream(nullptr), MUX_E_BAD_PARAMETER);
    ASSERT_EQ(muxer->AddStream(&a), 0);
    EXPECT_EQ(a.id, 4u) << "the engine's stream id comes back";
    mux_stream_info unknown = Stream(5, MUX_KIND_ANC);
    au_struct unit = DefaultAuStruct();
    mux_data_block block{};
    EXPECT_EQ(muxer->PutAccessUnit(&unit, &unknown, &block), MUX_E_BAD_PARAMETER);
    mux_output_sample out;
    // An empty queue is not enough to close the muxer while stream 4 is open. The same call after
    // EndOfStream leaves it closed.
    EXPECT_EQ(muxer->GetOutputSample(&out), kMuxNoOutputSample);
    EXPECT_EQ(muxer->GetState(), kMuxerRunning);
    ASSERT_EQ(muxer->EndOfStream(4), 0);
    EXPECT_EQ(muxer->GetOutputSample(&out), kMuxNoOutputSample);
    EXPECT_EQ(muxer->GetState(), kMuxerClosed);
}

TEST_F(MuxerTest, SettingsAreCopiedWholeAndTakenByTheEngineAtInit)
{
    EXPECT_EQ(muxer->SetSettings(nullptr), MUX_E_BAD_PARAMETER);
    EXPECT_EQ(muxer->GetSettings(nullptr), MUX_E_BAD_PARAMETER);
    mux_engine_settings in;
    // Filling every byte, padding included, lets memcmp notice any byte that is not copied: out
    // starts zeroed, so a skipped byte would read 0 against 0xA5.
    std::memset(&in, 0xA5, sizeof in);
    in.profile_index = 17;
    in.drop_frame = 1;
    ASSERT_EQ(muxer->SetSettings(&in), 0);
    mux_engine_settings out{};
    ASSERT_EQ(muxer->GetSettings(&out), 0);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    EXPECT_EQ(muxer->Engine()->Settings().profile_index, 1u) << "engine copied at its Init";
    // A second Init is accepted and makes the engine take the new settings; until then it keeps
    // profile 1 from the fixture.
    ASSERT_EQ(muxer->Init(), 0);
    EXPECT_EQ(std::memcmp(&muxer->Engine()->Settings(), &in, sizeof in), 0);
}

TEST(MuxerSettingsText, FixedFieldsAreReadWithinTheirWidth)
{
    mux_engine_settings s{};
    // The text has 12 characters, so copying 12 bytes leaves out the literal's closing zero.
    std::memcpy(s.engine_version, "15.4.1.23691", 12);  // no terminator
    // Filled to its last byte, the field holds no terminator, so a reader that searched for one
    // would run past its 32 bytes.
    std::memset(s.company_name, 'C', sizeof s.company_name);
    std::memset(s.product_name, 'P', sizeof s.product_name);
    SetSettingsText(s.product_version, "1.0");
    EXPECT_EQ(SettingsText(s.engine_version), "15.4.1.23691");
    EXPECT_EQ(SettingsText(s.company_name).size(), 32u);
    EXPECT_EQ(SettingsText(s.product_name), std::string(32, 'P'));
    EXPECT_EQ(SettingsText(s.product_version), "1.0");
    EXPECT_EQ(SettingsText(s.clip_name), "");
}

TEST(MuxerOutputPath, ExistingFilesKeepTheirContentAndMissingOnesAreNotLeft)
{
    // mkdtemp writes the generated name over the X characters, so this must be a writable array,
    // not a pointer to a literal.
    char dir[] = "/tmp/qd_outpath_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string existing = std::string(dir) + "/existing.mxf";
    const std::string missing = std::string(dir) + "/missing.mxf";
    { std::ofstream(existing) << "keep me"; }
    // Init is not called here: the path test works on a muxer that has only been constructed.
    CMuxer muxer;
    EXPECT_EQ(muxer.TestOutputPath(existing.c_str()), 0);
    // Read back after the probe, because opening the file for plain writing would have emptied it.
    std::ifstream in(existing);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");

    EXPECT_EQ(muxer.TestOutputPath(missing.c_str()), 0);
    EXPECT_NE(access(missing.c_str(), F_OK), 0) << "the probe file is removed again";

    EXPECT_EQ(muxer.TestOutputPath(dir), MUX_E_BAD_VALUE) << "a directory is no output";
    EXPECT_EQ(muxer.TestOutputPath((std::string(dir) + "/no/such/dir/x.mxf").c_str()), MUX_E_BAD_VALUE);
    EXPECT_EQ(muxer.TestOutputPath(nullptr), MUX_E_BAD_VALUE);
    // The file has to go first, as rmdir removes only an empty directory.
    std::remove(existing.c_str());
    rmdir(dir);
}
