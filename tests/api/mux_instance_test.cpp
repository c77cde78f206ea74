/*
 * Checks how a mux instance is created and released, with a factory that lets a test choose which
 * step fails. The fake muxer takes its results from g_fake and records there what it was given and
 * how often it was destroyed, while the event function counts its calls and fails the chosen one.
 * Both work through globals because the creating functions receive no test context, so the fixture
 * resets them before each test. Host messages arrive through an error hook that keeps the format
 * apart from the finished text. The last test leaves the fakes aside and goes through mxfMuxNew to
 * the real muxer.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/mux_instance.h"
#include "api/mux_output.h"
#include "engine/imuxer.h"

namespace {

struct Messages {
    std::vector<std::string> formats;  // what the hook received as format
    std::vector<std::string> texts;    // format with its arguments
};

void Record(void* ctx, const char* format, va_list ap)
{
    auto* m = static_cast<Messages*>(ctx);
    // vsnprintf cuts longer messages to 511 characters and always terminates them.
    char text[512];
    vsnprintf(text, sizeof text, format, ap);
    // Kept unexpanded, so that a test can tell a code passed as an argument from one already
    // written into the format.
    m->formats.emplace_back(format);
    m->texts.emplace_back(text);
}

void ErrorHook(void* ctx, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    Record(ctx, format, ap);
    va_end(ap);
}

// Only the error hook is filled in; the other slots stay null, which lets a test see the library's
// defaults. The Messages object must outlive the instance that holds its address.
qd_callbacks_t Callbacks(Messages* m)
{
    qd_callbacks_t cb{};
    cb.context = m;
    cb.error_hook = ErrorHook;
    return cb;
}

mxf_m_settings Preset(int preset)
{
    mxf_m_settings s;
    mxfMuxDefaults(&s, preset);
    return s;
}

// A muxer object whose set-up results are chosen by the test; it counts its
// destruction.
struct FakeMuxerControl {
    int set_settings_result = 0;
    int init_result = 0;
    int destroyed = 0;
    mux_engine_settings received{};
};
// Outlives each FakeMuxer, so its destruction and the settings it received can still be read
// afterwards.
FakeMuxerControl g_fake;

class FakeMuxer final : public IMuxer {
public:
    ~FakeMuxer() override { ++g_fake.destroyed; }
    int Init() override { return g_fake.init_result; }
    int ResetStatistics() override { return 0; }
    int Close() override { return 0; }
    int LoadParameterFile(const char*, mux_engine_settings*, mux_file_name_lists*) override { return 0; }
    int SetSettings(const mux_engine_settings* s) override
    {
        // Copied before the result is returned, so the settings are recorded even when the call is
        // set to fail.
        g_fake.received = *s;
        return g_fake.set_settings_result;
    }
    int GetSettings(mux_engine_settings*) override { return 0; }
    uint32_t GetState() override { return 0; }
    int SetStreamCount(uint32_t) override { return 0; }
    int AttachStreamToOutput(uint32_t, uint32_t) override { return 0; }
    int PutAccessUnit(au_struct*, mux_stream_info*, mux_data_block*) override { return 0; }
    int AddStream(mux_stream_info*) override { return 0; }
    int HasOutputSample() override { return kMuxNoOutputSample; }
    int GetOutputSample(mux_output_sample*) override { return 0; }
    int ReleaseOutputSample() override { return 0; }
    int EndOfStream(uint32_t) override { return 0; }
    void FlushQueues() override {}
    int Finish() override { return 0; }
    int GetStatistics(mux_statistics*) override { return 0; }
    int TestOutputPath(const char*) override { return 0; }
    int ReserveMetadata(mxf_meta_record*) override { return 0; }
    int UpdateMetadata(mxf_meta_record*) override { return 0; }
    uint32_t AllStreamsAdded() override { return 0; }
    int WriteIndexFile(bufstream*, uint8_t) override { return 0; }
};

IMuxer* CreateFakeMuxer()
{
    return new FakeMuxer();
}

// Stands for a muxer that can't be created at all.
IMuxer* CreateNoMuxer()
{
    return nullptr;
}

int g_event_calls = 0;
int g_failing_event = 0;  // 1-based call that fails; 0 none

int32_t CountingEventCreate(OsEventHandle* slot, uint64_t manual, uint64_t initial)
{
    // Counts first and compares afterwards, so the first call is number 1 and a g_failing_event of
    // 0 never matches.
    if (++g_event_calls == g_failing_event) {
        *slot = nullptr;
        return 1;
    }
    // Calls not chosen to fail create real events, which the instance must then really release.
    return OsEventCreate(slot, manual, initial);
}

class InstanceCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fake = FakeMuxerControl{};
        g_event_calls = 0;
        g_failing_event = 0;
    }
    MuxInstanceFactory fake_{CreateFakeMuxer, CountingEventCreate};
};

}  // namespace

// A failed event creation releases the locks, the events already made, the
// muxer and the instance (LeakSanitizer checks the memory), and gives null.
TEST_F(InstanceCreation, FailedEventReleasesEverything)
{
    const mxf_m_settings s = Preset(0);
    // Failing at event 1, 2 and 3 leaves zero, one and two finished events to clean up.
    for (int failing = 1; failing <= 3; ++failing) {
        // Needed in each round: without it the count would run on from 1, and with failing at 2
        // the first event of the second round would fail instead of its second.
        SetUp();
        g_failing_event = failing;
        EXPECT_EQ(CreateMuxInstance(nullptr, nullptr, &s, fake_), nullptr) << failing;
        EXPECT_EQ(g_fake.destroyed, 1) << failing;
    }
    // Clears the chosen failure, so the same factory now succeeds. The count of 3 also confirms
    // that the loop above covered each event.
    SetUp();
    mux_instance* inst = CreateMuxInstance(nullptr, nullptr, &s, fake_);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(g_event_calls, 3);
    EXPECT_EQ(g_fake.destroyed, 0);
    mxfMuxFree(inst);
    EXPECT_EQ(g_fake.destroyed, 1);
}

// Each muxer failure prints its message, with the muxer's code passed as the
// argument of the format, and releases the muxer.
TEST_F(InstanceCreation, MuxerFailuresAreReported)
{
    const mxf_m_settings s = Preset(0x20);
    Messages m;
    qd_callbacks_t cb = Callbacks(&m);

    EXPECT_EQ(CreateMuxInstance(&cb, nullptr, &s, MuxInstanceFactory{CreateNoMuxer, OsEventCreate}), nullptr);
    ASSERT_EQ(m.texts.size(), 1u);
    EXPECT_EQ(m.texts[0], "M402:Unable to create an mxf muxer object");

    // From here destroyed grows by one with each failure, since the fixture is not reset in
    // between; the attempt without a muxer added nothing.
    g_fake.set_settings_result = -28;
    EXPECT_EQ(CreateMuxInstance(&cb, nullptr, &s, fake_), nullptr);
    ASSERT_EQ(m.texts.size(), 2u);
    EXPECT_EQ(m.formats[1], "M403:set_settings failed, code %d");
    EXPECT_EQ(m.texts[1], "M403:set_settings failed, code -28");
    EXPECT_EQ(g_fake.destroyed, 1);

    // Set back to 0 so that creation gets past the settings and reaches Init.
    g_fake.set_settings_result = 0;
    g_fake.init_result = -29;
    EXPECT_EQ(CreateMuxInstance(&cb, nullptr, &s, fake_), nullptr);
    ASSERT_EQ(m.texts.size(), 3u);
    EXPECT_EQ(m.formats[2], "M404:init failed, code %d");
    EXPECT_EQ(m.texts[2], "M404:init failed, code -29");
    EXPECT_EQ(g_fake.destroyed, 2);
    // All three attempts failed before any event was created, so the events come after the muxer's
    // set-up.
    EXPECT_EQ(g_event_calls, 0);
}

// The instance keeps copies of the host's records, with defaults for the
// slots the host left empty, and its events start unsignalled.
TEST_F(InstanceCreation, CopiesRecordsWithDefaults)
{
    mxf_m_settings s = Preset(0x1D);
    // Changed after the preset, so the check on the engine settings below shows that the host's
    // own value arrives there.
    s.gop = 12;
    Messages m;
    qd_callbacks_t cb = Callbacks(&m);
    mux_ext_callbacks ext{};
    std::memset(ext.reserved_8, 0x77, sizeof ext.reserved_8);
    mux_instance* inst = CreateMuxInstance(&cb, &ext, &s, fake_);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(std::memcmp(&inst->settings, &s, sizeof s), 0);
    // The unary plus makes a plain value, so EXPECT_EQ does not bind a reference to the member,
    // which compilers refuse for fields of packed records.
    EXPECT_EQ(+inst->callbacks.context, &m);
    EXPECT_EQ(+inst->callbacks.error_hook, &ErrorHook);
    EXPECT_NE(+inst->callbacks.warning_hook, nullptr);
    EXPECT_NE(+inst->callbacks.progress_hook, nullptr);
    EXPECT_NE(+inst->callbacks.info_hook, nullptr);
    EXPECT_NE(+inst->callbacks.spare_hook, nullptr);
    // The default hooks are called with the host's context and must write nothing to it, as the
    // empty message list confirms at the end.
    inst->callbacks.warning_hook(inst->callbacks.context, "nothing %d", 1);
    inst->callbacks.progress_hook(inst->callbacks.context, 0, "nothing %d", 1);
    ASSERT_NE(+inst->ext_callbacks.abort_poll, nullptr);
    EXPECT_EQ(inst->ext_callbacks.abort_poll(nullptr), 0);
    EXPECT_EQ(inst->ext_callbacks.reserved_8[119], 0x77);
    // The muxer was given the same settings that the instance keeps, byte for byte.
    EXPECT_EQ(std::memcmp(&inst->engine_settings, &g_fake.received, sizeof g_fake.received), 0);
    EXPECT_EQ(+inst->engine_settings.profile_index, 4u);
    EXPECT_EQ(+inst->engine_settings.gop, 12u);
    // A timeout of 0 only polls: a signalled event would return at once with another result.
    EXPECT_EQ(OsEventWait(&inst->interleave_event, 0), kOsWaitTimeout);
    EXPECT_EQ(OsEventWait(&inst->all_detected_event, 0), kOsWaitTimeout);
    EXPECT_EQ(OsEventWait(&inst->done_started_event, 0), kOsWaitTimeout);
    EXPECT_TRUE(m.texts.empty());
    mxfMuxFree(inst);
}

namespace {

struct ClosedStream {
    bufstream bs{};
    int done_calls = 0;
    // Starts at a value that no call here passes, so a done call that never came can't look like
    // one with abort 0.
    int done_abort = -1;
    int free_calls = 0;
};

void StreamDone(bufstream* bs, int32_t abort)
{
    auto* s = static_cast<ClosedStream*>(bs->user_data);
    ++s->done_calls;
    s->done_abort = abort;
}

void StreamFree(bufstream* bs)
{
    ++static_cast<ClosedStream*>(bs->user_data)->free_calls;
}

// Builds an output record by hand. The stream must live until mxfMuxDone has run, because done and
// free are called through it. A user of 0 marks an output the library opened and has to close;
// with 1 it stays the host's.
mux_output* AddTestOutput(mux_instance* inst, ClosedStream* stream, uint32_t user)
{
    stream->bs.done = StreamDone;
    stream->bs.free = StreamFree;
    stream->bs.user_data = stream;
    // Taken from the instance's own malloc hook, because mxfMuxDone releases the record.
    auto* out = static_cast<mux_output*>(inst->callbacks.malloc(inst->callbacks.context, sizeof(mux_output)));
    *out = mux_output{inst->output_count, user, &stream->bs, inst, 0, 0, nullptr};
    // The slot used equals the number stored in the record's first field, as the count is raised
    // only after both.
    inst->outputs[inst->output_count++] = out;
    return out;
}

}  // namespace

// mxfMuxDone signals that finishing started, wakes interleave waiters, closes
// the outputs the library opened with the abort value and releases every
// output record; a second call releases nothing.
TEST_F(InstanceCreation, DoneReleasesOutputsOnce)
{
    const mxf_m_settings s = Preset(0);
    mux_instance* inst = CreateMuxInstance(nullptr, nullptr, &s, fake_);
    ASSERT_NE(inst, nullptr);
    ClosedStream library_opened, host_owned;
    AddTestOutput(inst, &library_opened, 0);
    AddTestOutput(inst, &host_owned, 1);

    // 7 is neither 0 nor 1, so finding it in done_abort shows that the value is passed on
    // unchanged.
    EXPECT_EQ(mxfMuxDone(inst, 7), 0);
    EXPECT_EQ(OsEventWait(&inst->done_started_event, 0), kOsWaitSignalled);
    EXPECT_EQ(OsEventWait(&inst->interleave_event, 0), kOsWaitSignalled);
    // With the count at 0 the second call below finds no record to release.
    EXPECT_EQ(+inst->output_count, 0u);
    EXPECT_EQ(library_opened.done_calls, 1);
    EXPECT_EQ(library_opened.done_abort, 7);
    EXPECT_EQ(library_opened.free_calls, 1);
    // The record of the host's output is gone, but its stream was neither closed nor freed.
    EXPECT_EQ(host_owned.done_calls, 0);
    EXPECT_EQ(host_owned.free_calls, 0);

    // A different abort value and an unchanged done_calls: the stream is not closed twice.
    EXPECT_EQ(mxfMuxDone(inst, 0), 0);
    EXPECT_EQ(library_opened.done_calls, 1);
    mxfMuxFree(inst);
}

TEST(MuxInstance, RealMuxerAndIndexExport)
{
    const mxf_m_settings s = Preset(0x11000);
    mux_instance* inst = mxfMuxNew(nullptr, nullptr, &s);
    ASSERT_NE(inst, nullptr);
    // Zeroed first, then compared as raw bytes with the instance's copy, so the real muxer must
    // hand back exactly what it was given.
    mux_engine_settings held{};
    ASSERT_EQ(inst->muxer->GetSettings(&held), 0);
    EXPECT_EQ(std::memcmp(&held, &inst->engine_settings, sizeof held), 0);
    EXPECT_EQ(inst->muxer->GetState(), kMuxerInitialised);
    // Null arguments are answered with an error code, without touching the instance above.
    EXPECT_EQ(mxfMuxWriteIndexIntoFile(nullptr, nullptr), -30);
    EXPECT_EQ(mxfMuxDone(inst, 0), 0);
    mxfMuxFree(inst);
}
