// Inputs, outputs, the input bufstream hook, the output writer and the mux
// loop, driven through the exports over a scripted muxer object.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "api/mux_drivers.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/mux_output.h"
#include "engine/imuxer.h"
#include "engine/mux_output_sample.h"
#include "host_messages.h"
#include "scripted_muxer.h"

namespace {

ScriptedMuxer* g_muxer = nullptr;
IMuxer* CreateScripted()
{
    g_muxer = new ScriptedMuxer();
    return g_muxer;
}

// A host bufstream that records what the library sends and answers the
// total-size query as told.
struct HostStream {
    bufstream bs{};
    std::vector<uint8_t> appended;
    std::vector<uint32_t> messages;
    std::vector<uint32_t> sample_sizes;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> positioned;
    uint32_t positioned_answer = 0;
    uint32_t accept_limit = UINT32_MAX;  // copybytes takes at most this many
    uint32_t total_size_answer = 0;
    uint64_t total_size = 1000;
    void* own_user_data = reinterpret_cast<void*>(0x1234);

    static HostStream* Of(bufstream* b) { return reinterpret_cast<HostStream*>(b); }

    HostStream()
    {
        bs.usable_bytes = [](bufstream*) -> uint32_t { return 7; };
        bs.chunk_size = [](bufstream*) -> uint32_t { return 4096; };
        bs.request = [](bufstream* b, uint32_t) -> uint8_t* { return Of(b)->appended.data(); };
        bs.copybytes = [](bufstream* b, uint8_t* p, uint32_t n) -> uint32_t {
            HostStream* h = Of(b);
            const uint32_t take = n < h->accept_limit ? n : h->accept_limit;
            h->appended.insert(h->appended.end(), p, p + take);
            return take;
        };
        bs.auxinfo = [](bufstream* b, uint32_t, uint32_t id, void* info, uint32_t size) -> uint32_t {
            HostStream* h = Of(b);
            h->messages.push_back(id);
            if (id == AUXID_TOTAL_SIZE && info && size == 8) {
                std::memcpy(info, &h->total_size, 8);
                return h->total_size_answer;
            }
            if (id == AUXID_SAMPLE_INFO && size == sizeof(output_sample_info))
                h->sample_sizes.push_back(static_cast<output_sample_info*>(info)->size);
            if (id == AUXID_POSITIONED_WRITE) {
                auto* pw = static_cast<positioned_write*>(info);
                h->positioned.emplace_back(pw->offset, std::vector<uint8_t>(pw->data, pw->data + pw->size));
                return h->positioned_answer;
            }
            return 0;
        };
        bs.user_data = own_user_data;
    }
};
static_assert(offsetof(HostStream, bs) == 0);

int g_abort_after = -1;  // abort poll answers 1 from this call on
int g_abort_calls = 0;
int AbortPoll(void*)
{
    ++g_abort_calls;
    return g_abort_after >= 0 && g_abort_calls > g_abort_after ? 1 : 0;
}

class MuxDrivers : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_abort_after = -1;
        g_abort_calls = 0;
        m_ = HostMessages{};
        const qd_callbacks_t cb = m_.Callbacks();
        mux_ext_callbacks ext{};
        ext.abort_poll = AbortPoll;
        mxf_m_settings s;
        mxfMuxDefaults(&s, 0);
        inst_ = CreateMuxInstance(&cb, &ext, &s, MuxInstanceFactory{CreateScripted, OsEventCreate});
        ASSERT_NE(inst_, nullptr);
        muxer_ = g_muxer;
    }
    void TearDown() override
    {
        if (inst_) {
            mxfMuxDone(inst_, 0);
            mxfMuxFree(inst_);
        }
    }
    void Queue(std::vector<uint8_t> bytes, int64_t offset, uint32_t output)
    {
        muxer_->pieces.push_back({std::move(bytes), offset, output});
    }

    // Host bufstreams live until the instance is done with them.
    HostStream& Host() { return hosts_.emplace_back(); }

    std::deque<HostStream> hosts_;
    HostMessages m_;
    mux_instance* inst_ = nullptr;
    ScriptedMuxer* muxer_ = nullptr;
};

std::string TempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}

}  // namespace

// The add functions: the 33rd input and output are refused (the others stay),
// unsupported colour codes are refused in their order, a missing file gives
// 65535, and an input bufstream that does not tell its size is refused.
TEST_F(MuxDrivers, AddFunctionsRefuseWhatTheyCannotServe)
{
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &Host().bs), 0) << i;
        ASSERT_EQ(mxfMuxAddOutputFileBS(inst_, nullptr, &Host().bs), 0) << i;
    }
    EXPECT_EQ(mxfMuxAddInputStream(inst_, nullptr, &Host().bs), 1);
    EXPECT_EQ(mxfMuxAddOutputStream(inst_, nullptr, &Host().bs), 1);
    ASSERT_EQ(m_.errors.size(), 2u);
    EXPECT_EQ(m_.errors[0], "M423: Maximum input streams have been added");
    EXPECT_EQ(m_.errors[1], "M423: Maximum output streams have been added");
    EXPECT_EQ(inst_->input_count, 32u);
    EXPECT_EQ(inst_->inputs[31]->index, 31u);
    EXPECT_EQ(inst_->inputs[31]->chunk_size, 4096u);
    EXPECT_EQ(inst_->inputs[31]->bytes_left, 1000u);
    EXPECT_EQ(inst_->outputs[31]->index, 31u);
    EXPECT_EQ(inst_->sticky_error, 0u);
}

TEST_F(MuxDrivers, AddInputChecksOptionsFilesAndSizes)
{
    struct Case {
        uint32_t transfer, primaries, matrix;
        const char* message;
    };
    const Case cases[] = {
        {200, 200, 200, "Value 200 of Transfer Characteristics is not supported"},
        {0, 200, 200, "Value 200 of Color Primaries is not supported"},
        {0, 0, 200, "Value 200 of Matrix Coefficients is not supported"},
    };
    HostStream& host = Host();
    for (const Case& c : cases) {
        m_.errors.clear();
        mxf_input_options o{};
        o.transfer_characteristics = c.transfer;
        o.color_primaries = c.primaries;
        o.matrix_coefficients = c.matrix;
        EXPECT_EQ(mxfMuxAddInputStream(inst_, &o, &host.bs), 1);
        ASSERT_EQ(m_.errors.size(), 1u);
        EXPECT_EQ(m_.errors[0], c.message);
    }
    mxf_input_options o{};
    o.transfer_characteristics = 1;
    o.color_primaries = 1;
    o.matrix_coefficients = 1;
    o.origin = 5;
    o.stream_flags = MXF_STREAM_FLAG_FIELD_BASED;
    EXPECT_EQ(mxfMuxAddInputStream(inst_, &o, &host.bs), 0);
    EXPECT_EQ(inst_->inputs[0]->stream_info.transfer_characteristics, 1u);
    EXPECT_EQ(inst_->inputs[0]->origin, 5);
    EXPECT_EQ(inst_->inputs[0]->stream_flags, MXF_STREAM_FLAG_FIELD_BASED);
    EXPECT_EQ(inst_->inputs[0]->pulled, 0u);

    m_.errors.clear();
    EXPECT_EQ(mxfMuxAddInputFile(inst_, nullptr, "/nonexistent/dir/in.264"), 65535);
    EXPECT_EQ(mxfMuxAddOutputFile(inst_, nullptr, "/nonexistent/dir/out.mxf"), 1);
    HostStream& silent = Host();
    silent.total_size_answer = 5;
    silent.bs.usable_bytes = nullptr;  // nor can it tell where it runs dry
    EXPECT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &silent.bs), 1);
    HostStream& empty = Host();
    empty.total_size = 0;
    EXPECT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &empty.bs), 1);
    // Each failed open is followed by the file's name and the system's reason.
    ASSERT_EQ(m_.errors.size(), 6u);
    EXPECT_EQ(m_.errors[0], "M425: Unable to open input file");
    EXPECT_EQ(m_.errors[1], "Input file \"/nonexistent/dir/in.264\": No such file or directory");
    EXPECT_EQ(m_.errors[2], "M425: Unable to open output file");
    EXPECT_EQ(m_.errors[3], "Output file \"/nonexistent/dir/out.mxf\": No such file or directory");
    EXPECT_NE(m_.errors[4].find("total size"), std::string::npos);
    EXPECT_NE(m_.errors[5].find("total size of 0"), std::string::npos);
    EXPECT_EQ(inst_->input_count, 1u);
    EXPECT_EQ(inst_->sticky_error, 0u);
    // The refused bufstreams keep their own hook.
    EXPECT_EQ(silent.bs.user_data, silent.own_user_data);
    // A bufstream of unknown size that tells what it holds is pulled to its end.
    HostStream& unsized = Host();
    unsized.total_size_answer = 5;
    EXPECT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &unsized.bs), 0);
    ASSERT_EQ(inst_->input_count, 2u);
    EXPECT_EQ(inst_->inputs[1]->to_end, 1u);

    mxfMuxAddOutputStream(inst_, nullptr, nullptr);
    EXPECT_EQ(inst_->streamed_output, 1u);
}

// A host bufstream without a slot the library calls on it is refused by the
// add function with its invalid-parameter message: a pulled input must have
// request, copybytes and a chunk size other than 0 (else mxfMux fails
// without a word), an output copybytes and auxinfo.
TEST_F(MuxDrivers, AddFunctionsRefuseBufstreamsWithoutTheSlotsTheyNeed)
{
    using AddFn = int (*)(mux_instance*, bufstream*);
    struct Case {
        AddFn add;
        void (*clear)(bufstream&);
        const char* message;
    };
    const Case cases[] = {
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddInputFileBS(i, nullptr, b); },
         [](bufstream& b) { b.request = nullptr; }, "M406:Invalid input bufstream parameter"},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddInputFileBS(i, nullptr, b); },
         [](bufstream& b) { b.copybytes = nullptr; }, "M406:Invalid input bufstream parameter"},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddInputFileBS(i, nullptr, b); },
         [](bufstream& b) { b.chunk_size = nullptr; }, "M406:Invalid input bufstream parameter"},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddInputFileBS(i, nullptr, b); },
         [](bufstream& b) { b.chunk_size = [](bufstream*) -> uint32_t { return 0; }; },
         "M406:Invalid input bufstream parameter"},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputFileBS(i, nullptr, b); },
         [](bufstream& b) { b.copybytes = nullptr; }, "M406:Invalid output bufstream parameter"},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputFileBS(i, nullptr, b); },
         [](bufstream& b) { b.auxinfo = nullptr; }, "M406:Invalid output bufstream parameter"},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputStream(i, nullptr, b); },
         [](bufstream& b) { b.copybytes = nullptr; }, "M413:Invalid output stream parameter"},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputStream(i, nullptr, b); },
         [](bufstream& b) { b.auxinfo = nullptr; }, "M413:Invalid output stream parameter"},
    };
    for (const Case& c : cases) {
        m_.errors.clear();
        HostStream& host = Host();
        c.clear(host.bs);
        EXPECT_EQ(c.add(inst_, &host.bs), 1) << c.message;
        EXPECT_EQ(m_.errors, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(inst_->input_count, 0u);
    EXPECT_EQ(inst_->output_count, 0u);
    EXPECT_EQ(inst_->sticky_error, 0u);
}

// After mxfMuxDone a host bufstream has its own auxinfo slot and user pointer
// again: nothing in it points at the released input record. A host thread
// that took the library's hook from the slot before and calls it now is
// refused, and nothing is touched.
TEST_F(MuxDrivers, DoneRestoresTheHostBufstream)
{
    HostStream& host = Host();
    auto* own_hook = host.bs.auxinfo;
    ASSERT_EQ(mxfMuxAddInputStream(inst_, nullptr, &host.bs), 0);
    EXPECT_EQ(host.bs.auxinfo, &InputAuxInfoHook);
    EXPECT_EQ(host.bs.user_data, inst_->inputs[0]);
    mxfMuxDone(inst_, 0);
    EXPECT_EQ(host.bs.auxinfo, own_hook);
    EXPECT_EQ(host.bs.user_data, host.own_user_data);
    sample_info info{};
    info.size = 16;
    EXPECT_EQ(InputAuxInfoHook(&host.bs, 0, AUXID_SAMPLE_INFO, &info, sizeof info), 0xFFFFFFFFu);
    EXPECT_EQ(InputAuxInfoHook(&host.bs, 0, AUXID_END_OF_STREAM, nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(host.bs.user_data, host.own_user_data);
    EXPECT_EQ(m_.errors, std::vector<std::string>{});
}

// A bufstream that is an input already is refused a second time, so that
// mxfMuxDone gives the host its own slots back and not the first record's.
TEST_F(MuxDrivers, AnInputBufstreamIsTakenOnce)
{
    HostStream& host = Host();
    auto* own_hook = host.bs.auxinfo;
    ASSERT_EQ(mxfMuxAddInputStream(inst_, nullptr, &host.bs), 0);
    EXPECT_EQ(mxfMuxAddInputStream(inst_, nullptr, &host.bs), 1);
    EXPECT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &host.bs), 1);
    EXPECT_EQ(m_.errors, (std::vector<std::string>{"M413:Invalid input stream parameter",
                                                   "M406:Invalid input bufstream parameter"}));
    EXPECT_EQ(inst_->input_count, 1u);
    mxfMuxDone(inst_, 0);
    EXPECT_EQ(host.bs.auxinfo, own_hook);
    EXPECT_EQ(host.bs.user_data, host.own_user_data);
}

// Side messages of the hook: records of the wrong size are ignored, the queue
// state before any data is two zero counts, a format whose extra bytes are
// missing is refused, and after a failure every call answers 0xFFFFFFFF.
TEST_F(MuxDrivers, HookChecksItsPayloads)
{
    HostStream& host = Host();
    ASSERT_EQ(mxfMuxAddInputStream(inst_, nullptr, &host.bs), 0);
    bufstream* bs = &host.bs;

    uint8_t record[96];
    std::memset(record, 0xAB, sizeof record);
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_QUEUE_STATE, record, 36), 0u);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(record[i], 0) << i;
    EXPECT_EQ(record[36], 0xAB);

    struct Case {
        uint32_t id;
        uint32_t size;
    };
    // Each announces 64 bytes but is too short (or of the other form).
    const Case ignored[] = {{AUXID_SAMPLE_INFO, 95}, {AUXID_SAMPLE_INFO_16, 32}, {AUXID_SAMPLE_INFO_32, 16},
                            {AUXID_SAMPLE_INFO, 0}};
    for (const Case& c : ignored) {
        std::memset(record, 0, sizeof record);
        const uint32_t size = 64;
        std::memcpy(record, &size, 4);
        std::memcpy(record + 16, &size, 4);
        EXPECT_EQ(bs->auxinfo(bs, 0, c.id, c.size ? record : nullptr, c.size), 0u) << c.id;
    }
    EXPECT_EQ(inst_->inputs[0]->data_seen, 0u);
    EXPECT_EQ(inst_->inputs[0]->pending_bytes, 0u);

    qd_stream_format_t format{};
    format.media_type = H264;
    format.cbExtraBytes = 16;
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format - 1), 0u);
    EXPECT_TRUE(m_.errors.empty());
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format), 0xFFFFFFFFu);
    ASSERT_EQ(m_.errors.size(), 1u);
    EXPECT_NE(m_.errors[0].find("16 extra bytes"), std::string::npos);
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_QUEUE_STATE, record, 36), 0xFFFFFFFFu);
}

// A declared format the set-up could not use is refused at once with a
// message and the sticky error: extra bytes announced but absent, and audio
// without its format block. Video without a block is detected from its
// bytes and stays accepted.
TEST_F(MuxDrivers, DeclaredFormatsWithoutTheirBlocksAreRefused)
{
    static stream_audio_format audio_block{};
    struct Case {
        uint32_t media_type;
        bool with_block;
        uint16_t extra_bytes;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {H264, false, 16, "Stream 0: the declared format announces 16 extra bytes but carries none"},
        {PCM, false, 0, "Stream 0: the declared audio format carries no audio format block"},
        {BWF, false, 0, "Stream 0: the declared audio format carries no audio format block"},
        {PCM, true, 0, nullptr},
        {H264, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        HostStream& host = Host();
        ASSERT_EQ(mxfMuxAddInputStream(inst_, nullptr, &host.bs), 0);
        qd_stream_format_t format{};
        format.media_type = c.media_type;
        format.pbFormat = c.with_block ? &audio_block : nullptr;
        format.cbExtraBytes = c.extra_bytes;
        const uint32_t answer = host.bs.auxinfo(&host.bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format);
        SCOPED_TRACE(c.media_type);
        if (c.message) {
            EXPECT_EQ(answer, 0xFFFFFFFFu);
            EXPECT_EQ(m_.errors, std::vector<std::string>{c.message});
            EXPECT_EQ(inst_->sticky_error, 1u);
        } else {
            EXPECT_EQ(answer, 0u);
            EXPECT_EQ(m_.errors, std::vector<std::string>{});
        }
    }
}

// The output writer: an append goes through copybytes with a sample info of
// its size and a sample end; bytes at an offset go only as a positioned
// write; empty samples and samples without an output are dropped, the latter
// said once per index.
TEST_F(MuxDrivers, OutputWriterRoutesSamples)
{
    HostStream& out0 = Host();
    HostStream& out1 = Host();
    ASSERT_EQ(mxfMuxAddOutputStream(inst_, nullptr, &out0.bs), 0);
    ASSERT_EQ(mxfMuxAddOutputFileBS(inst_, nullptr, &out1.bs), 0);
    Queue({1, 2, 3}, -1, 0);
    Queue({4, 5}, -1, 1);
    Queue({9, 9}, 0, 0);
    Queue({}, -1, 0);
    Queue({7}, -1, 5);
    Queue({7}, -1, 5);
    Queue({8}, -1, 6);
    WriteOutputSamples(inst_);
    EXPECT_TRUE(muxer_->pieces.empty());
    EXPECT_EQ(out0.appended, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(out0.sample_sizes, (std::vector<uint32_t>{3}));
    EXPECT_EQ(out0.messages, (std::vector<uint32_t>{AUXID_SAMPLE_INFO, AUXID_SAMPLE_END, AUXID_POSITIONED_WRITE}));
    ASSERT_EQ(out0.positioned.size(), 1u);
    EXPECT_EQ(out0.positioned[0].first, 0);
    EXPECT_EQ(out0.positioned[0].second, (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(out1.appended, (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(m_.infos.size(), 2u);
    EXPECT_TRUE(m_.errors.empty());
    EXPECT_EQ(inst_->sticky_error, 0u);
}

// A refused positioned write (the partitions stay unrewritten) and a short
// append are failures: message, sticky error, no further writing.
TEST_F(MuxDrivers, OutputWriterReportsFailedWrites)
{
    struct Case {
        uint32_t positioned_answer;
        uint32_t accept_limit;
        int64_t offset;
        const char* message_start;
    };
    const Case cases[] = {
        {3, UINT32_MAX, 100, "M431: Unable to write 4 bytes at offset 100 of output 0 (answer 3)"},
        {0, 2, -1, "M430: Unable to write muxed data (4 bytes) to the output stream, written 2 - free space in "
                   "bufstream 7."},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        HostStream& out = Host();
        out.positioned_answer = c.positioned_answer;
        out.accept_limit = c.accept_limit;
        ASSERT_EQ(mxfMuxAddOutputStream(inst_, nullptr, &out.bs), 0);
        Queue({1, 2, 3, 4}, c.offset, 0);
        Queue({5}, -1, 0);
        WriteOutputSamples(inst_);
        ASSERT_EQ(m_.errors.size(), 1u);
        EXPECT_EQ(m_.errors[0].rfind(c.message_start, 0), 0u) << m_.errors[0];
        EXPECT_EQ(inst_->sticky_error, 1u);
        EXPECT_EQ(muxer_->pieces.size(), 1u);
    }
}

// A host bufstream of mxfMuxAddOutputFileBS was never promised positioned
// writes: a refusal is one warning, the output is asked no more and its
// appends go on; the run stays sound.
TEST_F(MuxDrivers, HostFileOutputMayRefusePositionedWrites)
{
    HostStream& out = Host();
    out.positioned_answer = 2;
    ASSERT_EQ(mxfMuxAddOutputFileBS(inst_, nullptr, &out.bs), 0);
    Queue({1, 2}, -1, 0);
    Queue({3}, 0, 0);
    Queue({4}, 1, 0);
    Queue({5}, -1, 0);
    WriteOutputSamples(inst_);
    EXPECT_TRUE(muxer_->pieces.empty());
    EXPECT_EQ(out.appended, (std::vector<uint8_t>{1, 2, 5}));
    EXPECT_EQ(out.positioned.size(), 1u);
    ASSERT_EQ(m_.warnings.size(), 1u);
    EXPECT_EQ(m_.warnings[0].rfind("Output 0 does not take positioned writes (answer 2 at offset 0)", 0), 0u)
        << m_.warnings[0];
    EXPECT_TRUE(m_.errors.empty());
    EXPECT_EQ(inst_->sticky_error, 0u);
}

// mxfMuxDone finishes the files whichever function added the outputs, and
// finishes nothing when told to abort.
TEST_F(MuxDrivers, DoneFinishesEveryKindOfOutputUnlessAborted)
{
    struct Case {
        int (*add)(mux_instance*, bufstream*);
        int abort;
        int finishes;
    };
    const Case cases[] = {
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputStream(i, nullptr, b); }, 0, 1},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputFileBS(i, nullptr, b); }, 0, 1},
        {[](mux_instance* i, bufstream*) { return mxfMuxAddOutputFile(i, nullptr, TempPath("qd_done_out.mxf").c_str()); },
         0, 1},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputStream(i, nullptr, b); }, 1, 0},
        {[](mux_instance* i, bufstream* b) { return mxfMuxAddOutputFileBS(i, nullptr, b); }, 1, 0},
    };
    const std::string path = TempPath("qd_done_empty.bin");
    std::fclose(std::fopen(path.c_str(), "wb"));
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(mxfMuxAddInputFile(inst_, nullptr, path.c_str()), 0);
        ASSERT_EQ(c.add(inst_, &Host().bs), 0);
        ASSERT_EQ(mxfMux(inst_), 0);
        EXPECT_EQ(mxfMuxDone(inst_, c.abort), 0);
        EXPECT_EQ(muxer_->finish_calls, c.finishes);
    }
    std::remove(path.c_str());
    std::remove(TempPath("qd_done_out.mxf").c_str());
}

// A file output whose buffered last bytes cannot be flushed is reported by
// mxfMuxDone, with its result 1.
TEST_F(MuxDrivers, FailedFinalFlushIsReported)
{
    ASSERT_EQ(mxfMuxAddOutputFile(inst_, nullptr, "/dev/full"), 0);
    bufstream* bs = inst_->outputs[0]->bs;
    uint8_t* staged = bs->request(bs, 100);
    ASSERT_NE(staged, nullptr);
    std::memset(staged, 1, 100);
    bs->confirm(bs, 100);
    EXPECT_EQ(mxfMuxDone(inst_, 0), 1);
    ASSERT_EQ(m_.errors.size(), 2u);
    EXPECT_EQ(m_.errors[0], "M433: Unable to complete output file 0: its last bytes were not written");
    EXPECT_EQ(m_.errors[1], "Output 0 is the file \"/dev/full\": No space left on device");
    EXPECT_EQ(inst_->sticky_error, 1u);
}

// mxfMux: a file input of 0 bytes ends on its first pull with one notice and
// leaves the stream count; a streamed output makes mxfMuxDone finish.
TEST_F(MuxDrivers, EmptyFileInputEndsWithoutData)
{
    const std::string path = TempPath("qd_empty_input.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    HostStream& out = Host();
    ASSERT_EQ(mxfMuxAddInputFile(inst_, nullptr, path.c_str()), 0);
    ASSERT_EQ(mxfMuxAddOutputStream(inst_, nullptr, &out.bs), 0);
    Queue({1}, -1, 0);
    EXPECT_EQ(mxfMux(inst_), 0);
    ASSERT_EQ(m_.warnings.size(), 2u);
    EXPECT_EQ(m_.warnings[0], "end_of_stream - Input stream 0 had no data.");
    EXPECT_EQ(m_.warnings[1], "Input stream 0 is the file \"" + path + "\"");
    EXPECT_EQ(inst_->live_input_count, 0u);
    EXPECT_EQ(inst_->inputs[0]->ended, 1u);
    EXPECT_EQ(out.appended.size(), 1u);
    EXPECT_EQ(m_.progress, 1);
    EXPECT_EQ(mxfMux(inst_), 0);
    EXPECT_EQ(m_.warnings.size(), 2u);
    mxfMuxDone(inst_, 0);
    EXPECT_EQ(muxer_->finish_calls, 1);
    std::remove(path.c_str());
}

// An abort poll that answers non-zero stops mxfMux with 1 before the output
// is written; later calls return 1 at once, and mxfMuxDone does not finish.
TEST_F(MuxDrivers, AbortPollStopsTheLoop)
{
    HostStream& in = Host();
    HostStream& out = Host();
    ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &in.bs), 0);
    ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &Host().bs), 0);
    ASSERT_EQ(mxfMuxAddOutputStream(inst_, nullptr, &out.bs), 0);
    Queue({1}, -1, 0);
    g_abort_after = 0;
    EXPECT_EQ(mxfMux(inst_), 1);
    EXPECT_TRUE(out.appended.empty());
    EXPECT_EQ(g_abort_calls, 1);  // the second input is not pulled
    EXPECT_EQ(inst_->inputs[1]->ended, 0u);
    EXPECT_EQ(mxfMux(inst_), 1);
    // The run has reported its failure; there is nothing to finish.
    EXPECT_EQ(mxfMuxDone(inst_, 0), 0);
    EXPECT_EQ(muxer_->finish_calls, 0);
}

// A finish the engine refuses leaves the files incomplete: M432, and
// mxfMuxDone answers 1 once it has released everything.
TEST_F(MuxDrivers, FailedFinishMakesDoneFail)
{
    const std::string path = TempPath("qd_failed_finish.bin");
    std::fclose(std::fopen(path.c_str(), "wb"));
    ASSERT_EQ(mxfMuxAddInputFile(inst_, nullptr, path.c_str()), 0);
    ASSERT_EQ(mxfMuxAddOutputStream(inst_, nullptr, &Host().bs), 0);
    ASSERT_EQ(mxfMux(inst_), 0);
    muxer_->finish_result = -29;
    EXPECT_EQ(mxfMuxDone(inst_, 0), 1);
    ASSERT_FALSE(m_.errors.empty());
    EXPECT_EQ(m_.errors[0], "M432: Unable to finish the output files, code -29");
    EXPECT_EQ(inst_->input_count, 0u);
    EXPECT_EQ(inst_->output_count, 0u);
    std::remove(path.c_str());
}
