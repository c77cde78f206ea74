// Hosts that push every input from a thread of its own, as a capture
// application does: the files come out whole, and mxfMuxDone may run while
// the threads still push. CI runs this program once more under
// ThreadSanitizer, so every access that two threads make to one field
// without a common lock shows up as a report.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../api/declared_pcm.h"
#include "../api/memory_input.h"
#include "../api/memory_output.h"
#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "api/pipeline_tuning.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Load(const std::string& relative)
{
    return e2e::ReadFile(std::string(QD_TEST_DATA_DIR) + "/" + relative);
}

Bytes Pcm(size_t frames, uint32_t channels, uint32_t seed)
{
    Bytes b(frames * 1920 * channels * 2);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>((i * seed + i / 7) & 0xFF);
    return b;
}

// The hooks may be called from every pushing thread at once.
struct Messages {
    std::mutex mutex;
    std::vector<std::string> errors;
};

void OnError(void* context, const char* format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    auto* m = static_cast<Messages*>(context);
    std::lock_guard<std::mutex> guard(m->mutex);
    m->errors.emplace_back(text);
}

// An instance with one H.264 input and two PCM inputs, each to be pushed by
// a thread of its own, and a streamed output.
struct ThreeInputs {
    using AuxInfoHook = uint32_t (*)(bufstream*, uint32_t, uint32_t, void*, uint32_t);

    Messages messages;
    mux_instance* inst = nullptr;
    std::vector<std::unique_ptr<MemoryInput>> inputs;
    // The hook each thread calls, taken from its bufstream before the
    // threads start (mxfMuxDone gives the bufstreams their own slot back).
    std::vector<AuxInfoHook> hooks;
    MemoryOutput output;
    DeclaredPcm pcm{1, 16};

    ThreeInputs(const Bytes& video, const Bytes& left, const Bytes& right, bool keep_output)
    {
        qd_callbacks_t cb{};
        cb.context = &messages;
        cb.error_hook = OnError;
        mxf_m_settings s;
        mxfMuxDefaults(&s, 0);
        s.framerate = FRAMERATE25;
        inst = mxfMuxNew(&cb, nullptr, &s);
        EXPECT_NE(inst, nullptr);
        for (const Bytes* bytes : {&video, &left, &right})
            inputs.push_back(std::make_unique<MemoryInput>(*bytes));
        for (size_t i = 0; i < inputs.size(); ++i) {
            bufstream* bs = &inputs[i]->bs;
            EXPECT_EQ(mxfMuxAddInputStream(inst, nullptr, bs), 0);
            if (i > 0) {
                EXPECT_EQ(pcm.SendTo(bs), 0u);
            }
            hooks.push_back(bs->auxinfo);
        }
        output.keep = keep_output;
        EXPECT_EQ(mxfMuxAddOutputStream(inst, nullptr, &output.bs), 0);
    }
    ~ThreeInputs() { mxfMuxFree(inst); }

    // One piece of the input (from where it stands, cycling through its
    // bytes when wrap is set); the hook's answer.
    uint32_t PushPiece(size_t i, uint32_t piece, bool wrap)
    {
        MemoryInput& in = *inputs[i];
        if (wrap && in.at == in.data.size())
            in.at = 0;
        sample_info info{};
        info.size = static_cast<uint32_t>(std::min<size_t>(piece, in.data.size() - in.at));
        return hooks[i](&in.bs, 0, AUXID_SAMPLE_INFO, &info, sizeof info);
    }
};

// ThreadSanitizer runs the threads some ten times slower.
#if defined(__SANITIZE_THREAD__)
constexpr int kDoneRounds = 40;
#else
constexpr int kDoneRounds = 200;
#endif

}  // namespace

// Three inputs, three threads: every picture and every sample is in the
// file, in order, and the file is sound.
TEST(ThreadedHost, EachInputPushedFromItsOwnThread)
{
    const Bytes video = Load("h264/black_64x64_2000frames.h264");  // 2000 frames
    const Bytes left = Pcm(2000, 1, 7), right = Pcm(2000, 1, 13);
    ThreeInputs host(video, left, right, true);
    std::vector<std::thread> threads;
    std::vector<uint32_t> answers(3, 0);
    for (size_t i = 0; i < 3; ++i) {
        threads.emplace_back([&host, &answers, i] {
            const uint32_t piece = i == 0 ? 512 : 4 * 3840;
            MemoryInput& in = *host.inputs[i];
            while (answers[i] == 0 && in.at < in.data.size())
                answers[i] = host.PushPiece(i, piece, false);
            if (answers[i] == 0)
                answers[i] = host.hooks[i](&in.bs, 0, AUXID_END_OF_STREAM, nullptr, 0);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(answers, std::vector<uint32_t>(3, 0));
    EXPECT_EQ(mxfMuxDone(host.inst, 0), 0);
    EXPECT_EQ(host.messages.errors, std::vector<std::string>{});

    const Bytes& file = host.output.data;
    mxfread::MxfFile parsed;
    ASSERT_EQ(mxfread::Parse(file, parsed), "");
    EXPECT_EQ(mxfread::Check(file, parsed), std::vector<std::string>{});
    EXPECT_FALSE(host.output.bad_rewrite);
    // Essence elements by their item type and number (the last four key bytes).
    std::map<uint32_t, Bytes> tracks;
    std::map<uint32_t, size_t> elements;
    for (const mxfread::Klv& klv : parsed.klvs) {
        if (mxfread::KindOf(klv.key) != mxfread::KlvKind::kEssence)
            continue;
        const uint32_t id = static_cast<uint32_t>(klv.key[12]) << 24 | klv.key[13] << 16 | klv.key[14] << 8 | klv.key[15];
        tracks[id].insert(tracks[id].end(), file.begin() + static_cast<long>(klv.value_offset),
                          file.begin() + static_cast<long>(klv.End()));
        ++elements[id];
    }
    std::vector<const Bytes*> pictures, sounds;
    for (const auto& [id, bytes] : tracks) {
        if (id >> 24 != 0x15 && id >> 24 != 0x16)
            continue;  // system items
        EXPECT_EQ(elements[id], 2000u) << std::hex << id;
        (id >> 24 == 0x15 ? pictures : sounds).push_back(&bytes);
    }
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(*pictures[0] == video);
    EXPECT_TRUE((*sounds[0] == left && *sounds[1] == right) || (*sounds[0] == right && *sounds[1] == left));
}

// mxfMuxDone while three host threads still push: it wakes and waits for
// the threads inside the hooks, finishes the file with what arrived, and
// every push that starts after it returned is refused without touching the
// released inputs. Repeated with the done at different moments of the run.
TEST(ThreadedHost, DoneWhileThreeThreadsPush)
{
    SetPipelineTuning(PipelineTuning{8 << 20, true});
    const Bytes video = Load("h264/black_64x64_2000frames.h264");
    const Bytes left = Pcm(50, 1, 7), right = Pcm(50, 1, 13);
    for (int round = 0; round < kDoneRounds; ++round) {
        SCOPED_TRACE(round);
        ThreeInputs host(video, left, right, false);
        std::atomic<bool> done_returned{false};
        std::atomic<int> accepted_after_done{0};
        std::atomic<int> refused_after_done{0};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < 3; ++i) {
            threads.emplace_back([&, i] {
                const uint32_t piece = i == 0 ? 256 : 3840;
                int after = 0;
                while (after < 3) {
                    const bool late = done_returned.load();
                    const uint32_t answer = host.PushPiece(i, piece, true);
                    if (late) {
                        ++after;
                        (answer == 0xFFFFFFFFu ? refused_after_done : accepted_after_done)++;
                    }
                }
            });
        }
        // From before the first piece to a few milliseconds into the run.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 40 * 100));
        // Its result tells whether the file could be finished with what had
        // arrived (not when an input was cut off before its detection).
        mxfMuxDone(host.inst, 0);
        done_returned = true;
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(accepted_after_done.load(), 0);
        EXPECT_EQ(refused_after_done.load(), 9);
        // The bufstreams are the host's own again.
        for (auto& in : host.inputs)
            EXPECT_NE(in->bs.auxinfo, host.hooks[0]);
    }
    SetPipelineTuning(PipelineTuning{});
}
