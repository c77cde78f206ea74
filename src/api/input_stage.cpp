// The input stage over the parser managers, the event subscriber, the stream
// set-up and the access-unit queue processor.
#include "api/input_stage.h"

#include <new>
#include <type_traits>

#include "api/input/event_subscriber.h"
#include "api/input/parser_manager.h"
#include "api/input/pcm_packer.h"
#include "api/input/queue_processor.h"
#include "api/input/read_buffer.h"
#include "api/input/ring_sizes.h"
#include "api/input/ring_writer.h"
#include "api/input/stream_setup.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/pipeline_tuning.h"
#include "spl/framework/base_stream_detector.h"

namespace {

// CreateInputParser picks the manager's class with this test and DrainInputParser picks the drain
// call with it, so both must keep using the same range. Both ends are included: 258 still counts
// as PCM.
bool IsPcm(uint32_t media_type)
{
    return media_type >= PCM && media_type <= 258;
}

// The ring of a PCM input by its declared packing and audio block.
RingSize PcmRingOf(const mux_input* in)
{
    // This type gets its fixed ring size before the audio block is looked at, so it needs no block
    // here.
    if (in->format.media_type == AES3_331M)
        return TunedRing(kAes3PcmRing);
    const auto* block = static_cast<const stream_audio_format*>(in->format_block);
    // Without a block there are no bits per sample or channel count to compute a size from, so a
    // preset ring is used instead of reading through null.
    if (!block)
        return TunedRing(kPcmRingWithoutBlock);
    return TunedRing(PcmRing(block->bits_per_sample, block->channels));
}

// The PCM packer is a parser manager of its own kind once it derives from
// CParserManager; until then a PCM input has no manager.
template <typename Packer>
CParserManager* MakePcmManager(mux_input* in, SPL::BaseNotify* subscriber)
{
    // The condition depends on the template parameter, so the branch not taken is never
    // instantiated: the constructor call below has to compile only when Packer really is a
    // CParserManager.
    if constexpr (std::is_base_of_v<CParserManager, Packer>) {
        const RingSize ring = PcmRingOf(in);
        const mux_instance* inst = in->owner;
        return new (std::nothrow)
            Packer(in->index, PcmPackingForProfile(inst->settings.mplex_type, inst->settings.flags),
                   in->stream_info.frame_rate_code, ring.size, ring.head_room, subscriber, &in->format,
                   (in->stream_info.stream_flags & 0x80) != 0, in->queue_size);
    } else {
        (void)in;
        (void)subscriber;
        // CreateInputParser treats this null like a failed allocation and returns false.
        return nullptr;
    }
}

}  // namespace

bool CreateInputParser(mux_input* in)
{
    // Made first because each manager's constructor takes the subscriber. Both stay in locals
    // until everything has succeeded, so a failure leaves the input's fields as they were.
    auto* subscriber = new (std::nothrow) MUX_MXF::CEventSubscriber(in);
    if (!subscriber)
        return false;
    const uint32_t media_type = in->format.media_type;
    // Media type 0 means that no format was declared; the data and video managers then get null
    // instead of a pointer to an empty format.
    const qd_stream_format_t* declared = media_type != 0 ? &in->format : nullptr;
    CParserManager* manager = nullptr;
    const RingSize video_ring = TunedRing(kVideoRing);
    if (IsPcm(media_type))
        manager = MakePcmManager<CPcmPacker>(in, subscriber);
    else if (media_type == VBI_Data || media_type == ANC_Data)
        manager = new (std::nothrow)
            CMXFDataParserManager(video_ring.size, video_ring.head_room, subscriber, declared, in->queue_size);
    else
        manager = new (std::nothrow)
            CMXFVideoParserManager(video_ring.size, video_ring.head_room, subscriber, declared, in->queue_size);
    // A manager can exist without its ring, so the pointer alone does not prove success. Deleting
    // a null manager does nothing, which lets one path serve both failures.
    if (!manager || !manager->HasBuffer()) {
        delete manager;
        delete subscriber;
        return false;
    }
    in->subscriber = subscriber;
    in->parser_manager = manager;
    return true;
}

void DestroyInputParser(mux_input* in)
{
    // The manager goes before the subscriber it was constructed with. Each pointer is cleared
    // after its delete, so a second call does nothing and the wrappers below fall back to their
    // answers for an input without a manager.
    delete in->parser_manager;
    in->parser_manager = nullptr;
    delete in->subscriber;
    in->subscriber = nullptr;
    // The detector is deleted only when the input owns it; otherwise the pointer is left alone.
    if (in->stream_info.detector_owned) {
        delete in->stream_info.detector;
        in->stream_info.detector = nullptr;
        in->stream_info.detector_owned = 0;
    }
}

int DeclareInputFormat(mux_input* in, const qd_stream_format_t* format)
{
    return DeclareStreamFormat(format, in->owner, in);
}

bool SetInputPcmFormat(mux_input* in, uint32_t frame_rate_code)
{
    return in->parser_manager && in->parser_manager->SetPcmFormat(&in->format, frame_rate_code);
}

bool DetectInputStream(mux_input* in)
{
    // Detect reports success as 0, which becomes true here. An input without a manager counts as
    // not detected.
    return in->parser_manager && in->parser_manager->Detect() == 0;
}

void RelaxInputDetection(mux_input* in)
{
    if (in->parser_manager)
        in->parser_manager->RelaxDetection();
}

void DrainInputParser(mux_input* in)
{
    CParserManager* manager = in->parser_manager;
    if (!manager)
        return;
    // The hook accepts a declared format only while there is no manager, so a later declaration
    // cannot make this choice disagree with the manager that was built.
    if (IsPcm(in->format.media_type))
        manager->PushPcmBlocks(in->index);
    else
        manager->DrainParser(0);
}

void FinishInputParser(mux_input* in)
{
    if (in->parser_manager)
        in->parser_manager->Finish();
}

uint32_t InputQueueTotal(const mux_input* in)
{
    return in->parser_manager ? in->parser_manager->GetTotalPushed() : 0;
}

uint32_t InputQueueCount(const mux_input* in)
{
    return in->parser_manager ? in->parser_manager->GetCount() : 0;
}

uint64_t InputRingFreeSpace(mux_input* in)
{
    return in->parser_manager ? in->parser_manager->GetFreeSpace() : 0;
}

uint64_t InputRingCapacity(mux_input* in)
{
    CParserManager* m = in->parser_manager;
    // The head room and one further byte are not counted: an end of 4096 with a head room of 1024
    // gives 3071.
    return m ? m->GetEnd() - m->GetHeadRoom() - 1 : 0;
}

bool GrowInputRing(mux_input* in, uint64_t extra, uint64_t maximum)
{
    return in->parser_manager && in->parser_manager->Grow(extra, maximum, 0);
}

uint64_t WriteInputChunk(mux_input* in, const input_chunk& chunk, ReadBufferBase& source)
{
    CParserManager* m = in->parser_manager;
    // Returns 0 without touching the source when there is no manager, so 0 bytes written does not
    // by itself mean a full ring.
    return m ? WriteFromSource(*m, m->Timestamps(), m->Chunks(), chunk, source) : 0;
}

void ProcessQueuedUnits(mux_input* in)
{
    ProcessInputQueue(in);
}

bool EveryInputSetUp(mux_instance* inst)
{
    return AllInputsSetUp(inst);
}

void ReportEngineError(mux_instance* inst, int code)
{
    PrintEngineError(inst, code);
}
