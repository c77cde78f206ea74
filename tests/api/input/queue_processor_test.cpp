#include "api/input/queue_processor.h"

#include <gtest/gtest.h>

#include <cstring>

#include <chrono>
#include <thread>

#include "api/input/stream_setup.h"
#include "pipeline_test_util.h"

using namespace pipeline_test;

namespace {

au_struct Unit(uint64_t position, int64_t size)
{
    au_struct u = DefaultAuStruct();
    u.valid = 1;
    u.position = position;
    u.size = size;
    u.payload_size = static_cast<uint64_t>(size);
    return u;
}

// An input with a data manager whose ring holds bytes and whose queue holds
// the given units; set up, so that its units may be handed over.
struct QueuedInput {
    mux_input* in;
    CParserManager* m;
    QueuedInput(Pipeline& p, const Bytes& bytes, std::initializer_list<au_struct> units, uint32_t media = 0)
    {
        in = p.AddInput();
        in->set_up = 1;
        in->registered = 1;
        in->media_type = media;
        in->stream_info.id = in->index;
        m = p.AttachManager<CMXFDataParserManager>(in);
        WriteRing(*m, bytes.data(), bytes.size());
        for (const au_struct& u : units)
            EXPECT_TRUE(m->Push(u));
    }
};

}  // namespace

// Units go to the muxer in queue order with their own bytes; the bytes
// between two units (10 here) are skipped in the ring.
TEST(QueueProcessor, HandsUnitsOverInOrderSkippingGaps)
{
    Pipeline p(0, true);
    Bytes bytes = {'A', 'A', 'A', 'A'};
    bytes.insert(bytes.end(), 10, 'x');
    bytes.insert(bytes.end(), {'B', 'B', 'B', 'B', 'B', 'B', 'C'});
    QueuedInput q(p, bytes, {Unit(0, 4), Unit(14, 6), Unit(20, 1)});
    ProcessInputQueue(q.in);
    ASSERT_EQ(p.fake->puts.size(), 3u);
    EXPECT_EQ(p.fake->puts[0].bytes, Bytes(4, 'A'));
    EXPECT_EQ(p.fake->puts[1].bytes, Bytes(6, 'B'));
    EXPECT_EQ(p.fake->puts[1].position, 14u);
    EXPECT_EQ(p.fake->puts[2].bytes, Bytes(1, 'C'));
    EXPECT_EQ(q.m->GetCount(), 0u);
    EXPECT_EQ(q.in->put_count, 3u);
    EXPECT_FALSE(p.inst->sticky_error);
}

TEST(QueueProcessor, WaitsUntilTheEngineHasEveryStream)
{
    Pipeline p(0, true);
    QueuedInput q(p, Bytes(8, 'A'), {Unit(0, 8)});
    p.fake->all_added = 0;
    ProcessInputQueue(q.in);
    EXPECT_TRUE(p.fake->puts.empty());
    EXPECT_EQ(q.m->GetCount(), 1u);
}

// Fatal units: message, sticky error, nothing more handed over.
TEST(QueueProcessor, FatalUnits)
{
    struct Case {
        int64_t size;
        uint32_t media;
        int32_t limit;
        uint64_t ring_bytes;
        const char* message;
    } cases[] = {
        {0, 0, 0, 16, "mux_mxf - ProcessInputQueue - Zero length AU, stream id = 0"},
        {11757, ANC_Data, 11756, 11757,
         "ANC frame element size 11757 exceeds limit 11756 for this profile , stream id = 0"},
        {32, 0, 0, 16, "mux_mxf - ProcessInputQueue - Stream 0 Block reading failed, error code = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Pipeline p(0, true);
        QueuedInput q(p, Bytes(c.ring_bytes, 'A'), {Unit(0, c.size), Unit(0, 1)}, c.media);
        q.in->anc_element_limit = c.limit;
        ProcessInputQueue(q.in);
        EXPECT_TRUE(p.messages.Has(c.message));
        EXPECT_TRUE(p.inst->sticky_error);
        EXPECT_TRUE(p.fake->puts.empty());
    }
    Pipeline p(0, true);
    QueuedInput q(p, Bytes(11756, 'A'), {Unit(0, 11756)}, ANC_Data);
    q.in->anc_element_limit = 11756;
    ProcessInputQueue(q.in);
    EXPECT_EQ(p.fake->puts.size(), 1u);
    EXPECT_FALSE(p.inst->sticky_error);
}

// A unit the engine refuses is reported with its coded text and stops the
// run; it is not dropped silently.
TEST(QueueProcessor, RefusedPutStopsTheRun)
{
    Pipeline p(0, true);
    p.fake->on_put = [](au_struct*, mux_stream_info*, mux_data_block*) { return -28; };
    QueuedInput q(p, Bytes(8, 'A'), {Unit(0, 4), Unit(4, 4)});
    ProcessInputQueue(q.in);
    EXPECT_EQ(p.fake->puts.size(), 1u);
    EXPECT_TRUE(p.messages.Has("M003: Bad value"));
    EXPECT_TRUE(p.inst->sticky_error);
    EXPECT_EQ(q.in->put_count, 0u);
}

// The engine takes the bytes over by clearing the block's data pointer; the
// processor then frees nothing (the sanitizer would report a double free).
TEST(QueueProcessor, EngineTakesTheBlockOver)
{
    Pipeline p(0, true);
    std::vector<mux_data_block> taken;
    p.fake->on_put = [&](au_struct*, mux_stream_info*, mux_data_block* block) {
        taken.push_back(*block);
        block->data = nullptr;
        return 0;
    };
    QueuedInput q(p, Bytes(8, 'A'), {Unit(0, 8)});
    ProcessInputQueue(q.in);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(std::memcmp(taken[0].data, "AAAAAAAA", 8), 0);
    // The taker releases the bytes with the block's own function.
    taken[0].free_fn(taken[0].data);
}

// An input whose stream runs ahead waits until another input completes an
// edit unit; with nobody to wake it, it waits at most 3 seconds.
TEST(QueueProcessor, ThrottleWaitsForTheOtherInput)
{
    Pipeline p(0, true);
    QueuedInput ahead(p, Bytes(4, 'A'), {Unit(0, 4)});
    QueuedInput behind(p, Bytes(4, 'B'), {Unit(0, 4)});
    p.fake->on_put = [&](au_struct*, mux_stream_info* stream, mux_data_block*) {
        stream->throttle_state = stream->id == 0 ? 2 : 1;
        return 0;
    };
    const auto start = std::chrono::steady_clock::now();
    std::thread waiter([&] { ProcessInputQueue(ahead.in); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ProcessInputQueue(behind.in);
    waiter.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
    EXPECT_EQ(p.inst->interleave_waiters, 0u);
    ASSERT_EQ(p.fake->puts.size(), 2u);
    EXPECT_EQ(p.fake->puts[0].stream, 0u);

    // Alone and ahead: released after the time-out, throttle states cleared.
    Pipeline alone(0, true);
    QueuedInput q(alone, Bytes(4, 'A'), {Unit(0, 4)});
    alone.fake->on_put = [](au_struct*, mux_stream_info* stream, mux_data_block*) {
        stream->throttle_state = 2;
        return 0;
    };
    const auto t0 = std::chrono::steady_clock::now();
    ProcessInputQueue(q.in);
    const auto t = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(t, std::chrono::milliseconds(2900));
    EXPECT_EQ(q.in->stream_info.throttle_state, 0);
    EXPECT_EQ(alone.inst->interleave_waiters, 0u);
}

// Units that find the queue full while another input is not yet set up
// wait behind the queue, and the subscriber returns, so that a single
// thread can go on serving the other input. Once all are set up they reach
// the engine in order.
TEST(QueueProcessor, FullQueueBeforeSetupDoesNotBlock)
{
    Pipeline p(0, true);
    mux_input* in = p.AddInput();
    in->set_up = 1;
    in->stream_info.id = 0;
    auto* m = p.AttachManager<CMXFDataParserManager>(in, 1 << 17, 4);  // holds 3 records
    mux_input* other = p.AddInput();  // not set up yet
    Bytes bytes;
    for (uint8_t i = 0; i < 6; ++i)
        bytes.insert(bytes.end(), 2, static_cast<uint8_t>('a' + i));
    WriteRing(*m, bytes.data(), bytes.size());

    SPL::StreamState<E_GenericParserState> source;
    source.Subscribe(in->subscriber);
    for (uint64_t i = 0; i < 6; ++i) {
        au_struct u = Unit(2 * i, 2);
        SPL::BaseEventParser<au_struct> event(&u);
        source.NotifyEvent(GPS_AccessUnit, &event);
    }
    EXPECT_EQ(m->GetCount(), 3u);
    EXPECT_EQ(in->subscriber->GetPendingCount(), 3u);
    EXPECT_FALSE(p.inst->sticky_error);

    other->ended = 1;
    ASSERT_TRUE(AllInputsSetUp(p.inst));
    ProcessInputQueue(in);
    ASSERT_EQ(p.fake->puts.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(p.fake->puts[i].bytes, Bytes(2, static_cast<uint8_t>('a' + i))) << i;
    EXPECT_EQ(in->subscriber->GetPendingCount(), 0u);
}
