// An instance with recording hooks and input records for the input-pipeline
// tests, and a muxer stand-in whose put results the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/input/event_subscriber.h"
#include "api/input/parser_manager.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "common/au_struct.h"
#include "engine/imuxer.h"
#include "common/mux_data_block.h"

namespace pipeline_test {

using Bytes = std::vector<uint8_t>;

// Reads the whole file in binary mode, so no byte is translated. A file that can't be opened is a
// non-fatal failure: the test goes on with an empty vector.
inline Bytes Load(const std::string& relative)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Messages {
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    // Matches a whole message, not a part of it, and doesn't tell errors from infos.
    bool Has(const std::string& text) const
    {
        // The braces build a temporary list holding copies of both vectors, which lives until the
        // loop ends.
        for (const auto& list : {errors, infos})
            for (const auto& m : list)
                if (m == text)
                    return true;
        return false;
    }
};

// Keeps at most 511 characters of the formatted text, since vsnprintf cuts the rest and ends with
// a null. An expected message longer than that would never match in Has.
inline void Append(std::vector<std::string>& to, const char* format, va_list ap)
{
    char text[512];
    vsnprintf(text, sizeof text, format, ap);
    to.emplace_back(text);
}

// ctx must be the Messages object that the Pipeline constructor stores as the callback context;
// the cast doesn't check it.
inline void ErrorHook(void* ctx, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    Append(static_cast<Messages*>(ctx)->errors, format, ap);
    va_end(ap);
}

inline void InfoHook(void* ctx, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    Append(static_cast<Messages*>(ctx)->infos, format, ap);
    va_end(ap);
}

// The muxer stand-in: records the units it is given; the test decides the
// result and the throttle state each put leaves in the stream record.
struct FakeMuxer final : IMuxer {
    // bytes is a copy of the unit's data, so it stays readable after the block has been freed or
    // taken over.
    struct Put {
        uint32_t stream;
        uint64_t position;
        Bytes bytes;
    };
    std::vector<Put> puts;
    std::vector<uint32_t> added;
    // Returned as is by AllStreamsAdded. A test sets it to 0 to keep ProcessInputQueue from
    // handing units over.
    uint32_t all_added = 1;
    // Optional. When empty, each put succeeds with 0.
    std::function<int(au_struct*, mux_stream_info*, mux_data_block*)> on_put;

    int Init() override { return 0; }
    int ResetStatistics() override { return 0; }
    int Close() override { return 0; }
    int LoadParameterFile(const char*, mux_engine_settings*, mux_file_name_lists*) override { return 0; }
    int SetSettings(const mux_engine_settings*) override { return 0; }
    int GetSettings(mux_engine_settings*) override { return 0; }
    uint32_t GetState() override { return 0; }
    int SetStreamCount(uint32_t) override { return 0; }
    int AttachStreamToOutput(uint32_t, uint32_t) override { return 0; }
    int PutAccessUnit(au_struct* unit, mux_stream_info* stream, mux_data_block* block) override
    {
        // Tests may process two inputs on different threads, so the list is guarded. The lock is
        // left before on_put runs, so a slow callback doesn't hold up another thread's record.
        OsLockEnter(&lock_);
        // Recorded before on_put is called, because the callback may clear block->data. A refused
        // put is therefore recorded too.
        puts.push_back({stream->id, block->position, Bytes(block->data, block->data + block->size)});
        OsLockLeave(&lock_);
        return on_put ? on_put(unit, stream, block) : 0;
    }
    int AddStream(mux_stream_info* stream) override
    {
        added.push_back(stream->id);
        return 0;
    }
    int HasOutputSample() override { return kMuxNoOutputSample; }
    int GetOutputSample(mux_output_sample*) override { return kMuxNoOutputSample; }
    int ReleaseOutputSample() override { return 0; }
    int EndOfStream(uint32_t) override { return 0; }
    void FlushQueues() override {}
    int Finish() override { return 0; }
    int GetStatistics(mux_statistics*) override { return 0; }
    int TestOutputPath(const char*) override { return 0; }
    int ReserveMetadata(mxf_meta_record*) override { return 0; }
    int UpdateMetadata(mxf_meta_record*) override { return 0; }
    uint32_t AllStreamsAdded() override { return all_added; }
    int WriteIndexFile(bufstream*, uint8_t) override { return 0; }
};

// An instance made by the library's own creation path (real CMuxer unless
// fake is set), with inputs whose records, managers and subscribers the
// harness owns.
struct Pipeline {
    Messages messages;
    mux_instance* inst = nullptr;
    FakeMuxer* fake = nullptr;
    std::vector<std::unique_ptr<mux_input>> inputs;
    std::vector<std::unique_ptr<MUX_MXF::CEventSubscriber>> subscribers;
    std::vector<std::unique_ptr<CParserManager>> managers;

    // edit runs after the preset's defaults are filled in and before the instance is created, so
    // its changes override the defaults.
    explicit Pipeline(uint32_t preset = 0, bool use_fake = false, std::function<void(mxf_m_settings&)> edit = {})
    {
        mxf_m_settings s;
        mxfMuxDefaults(&s, static_cast<int>(preset));
        if (edit)
            edit(s);
        qd_callbacks_t cb{};
        cb.context = &messages;
        cb.error_hook = ErrorHook;
        cb.info_hook = InfoHook;
        // Static, so the factory lambda can reach it without a capture. The next pipeline with a
        // fake overwrites it; fake keeps this pipeline's own pointer.
        static FakeMuxer* next_fake;
        MuxInstanceFactory factory = DefaultMuxInstanceFactory();
        if (use_fake) {
            next_fake = new FakeMuxer;
            fake = next_fake;
            factory.create_muxer = [] { return static_cast<IMuxer*>(next_fake); };
        }
        inst = CreateMuxInstance(&cb, nullptr, &s, factory);
        EXPECT_NE(inst, nullptr);
    }
    ~Pipeline()
    {
        // Managers were built with a pointer to their input's subscriber, so they go first, while
        // subscribers and records still exist.
        managers.clear();
        for (auto& in : inputs) {
            if (in->stream_info.detector_owned)
                delete in->stream_info.detector;
            // format_block and extra_data must come from malloc or be null. AddInput zeroes the
            // record, so a field the test never set is null and free does nothing.
            std::free(in->format_block);
            std::free(in->extra_data);
            OsLockDelete(&in->lock);
        }
        // The records belong to inputs, and their locks are already deleted, so the instance is
        // freed with an empty table.
        inst->input_count = 0;
        mxfMuxFree(inst);
    }

    // A new input record in the instance's table, with its subscriber.
    mux_input* AddInput(uint32_t stream_flags = 0)
    {
        auto in = std::make_unique<mux_input>();
        // Must precede every assignment and OsLockInit below, which it would otherwise wipe. Flags
        // such as set_up start at 0 and pointers at null.
        std::memset(static_cast<void*>(in.get()), 0, sizeof(mux_input));
        in->index = inst->input_count;
        in->owner = inst;
        in->queue_size = 1000;
        in->stream_flags = stream_flags;
        OsLockInit(&in->lock);
        subscribers.push_back(std::make_unique<MUX_MXF::CEventSubscriber>(in.get()));
        in->subscriber = subscribers.back().get();
        // The table holds a plain pointer. Index and slot agree: the first input gets 0, the
        // second 1. Moving the unique_ptr below leaves the record's address unchanged.
        inst->inputs[inst->input_count++] = in.get();
        inputs.push_back(std::move(in));
        return inputs.back().get();
    }

    // Gives the input a manager of the given kind over its declared format.
    template <typename Manager>
    Manager* AttachManager(mux_input* in, uint64_t ring_size = 8u << 20, uint32_t queue_size = 1000)
    {
        // A media_type of 0 counts as no declared format and passes null, so a test must fill
        // in->format before attaching the manager.
        const qd_stream_format_t* declared = in->format.media_type != 0 ? &in->format : nullptr;
        auto m = std::make_unique<Manager>(ring_size, 1u << 16, in->subscriber, declared, queue_size);
        Manager* raw = m.get();
        in->parser_manager = raw;
        managers.push_back(std::move(m));
        return raw;
    }
};

// Appends bytes to a manager's ring.
inline void WriteRing(CParserManager& m, const uint8_t* data, uint64_t size)
{
    // One window may be shorter than the data, for instance where the ring wraps, so the copy goes
    // piece by piece.
    while (size > 0) {
        RingWindow w;
        m.GetWriteWindow(w);
        const uint64_t n = std::min<uint64_t>(w.length, size);
        // A full ring gives an empty window; without this check the loop would never end. The
        // assertion leaves only this function, and the calling test continues.
        ASSERT_GT(n, 0u);
        std::memcpy(w.data, data, n);
        w.Release();
        ASSERT_EQ(m.CommitWrite(n), 0);
        data += n;
        size -= n;
    }
}

inline qd_stream_format_t Declared(uint32_t media_type, void* block = nullptr)
{
    qd_stream_format_t f{};
    f.media_type = media_type;
    // Only the pointer is stored, so the caller's block must outlive the returned format.
    f.pbFormat = block;
    return f;
}

// What a manager publishes: the set-up records and the access units.
struct Published : SPL::BaseNotify {
    std::vector<init_struct> setups;
    std::vector<au_struct> units;
    void Notify(SPL::StreamStateHelper* source) override
    {
        // Unchecked cast: subscribe this only to sources whose state type is E_GenericParserState.
        auto* state = static_cast<SPL::StreamState<E_GenericParserState>*>(source);
        // Both the event's type and the state must fit; other notifications are ignored.
        if (auto* ev = dynamic_cast<SPL::BaseEventParser<init_struct>*>(source->GetEvent());
            ev != nullptr && state->GetState() == GPS_StreamInfo) {
            setups.push_back(*ev->GetHeader());
            // Empties the stored copy, so tests can't check extra_data through setups.
            setups.back().extra_data.clear();
        }
        if (auto* ev = dynamic_cast<SPL::BaseEventParser<au_struct>*>(source->GetEvent());
            ev != nullptr && state->GetState() == GPS_AccessUnit)
            units.push_back(*ev->GetHeader());
    }
};

}  // namespace pipeline_test
