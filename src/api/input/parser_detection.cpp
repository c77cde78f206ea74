// The base parser manager's detection: the paths its declared type chooses,
// the probe chain over the creator table, and the declared detection with
// the scan offset of the start-code formats.
#include <algorithm>
#include <new>

#include "api/consumers/event_consumer_binary.h"
#include "api/consumers/event_consumer_pcm.h"
#include "api/input/parser_manager.h"

namespace {

// Bytes searched again in front of the point a failed start-code search
// resumes from, so that a header cut by the window's end is found whole.
constexpr uint64_t kScanOverlap = 1024;

bool IsPcmType(uint32_t media_type)
{
    return media_type >= MinPCMType && media_type <= MaxPCMType;
}

bool IsPrivateType(uint32_t media_type)
{
    return media_type >= MinPrivateType && media_type <= MaxPrivateType;
}

}  // namespace

const CParserManager::CreatorRow* CParserManager::FindCreator(ParserFormat format)
{
    for (size_t i = 0; i < kCreatorCount; ++i)
        if (kCreators[i].format == format)
            return &kCreators[i];
    return nullptr;
}

bool CParserManager::Declares(const CreatorRow& row, uint32_t media_type)
{
    return media_type != 0 && (row.declared[0] == media_type || row.declared[1] == media_type);
}

// Collects the rows that declare media_type and whose format is listed in among. The result
// follows the table's order, not that of among. Nothing bounds the writes to rows, so the caller
// must give it room; among_count entries are enough because a format has one row in the table.
size_t CParserManager::DeclaredRows(uint32_t media_type, const ParserFormat* among, size_t among_count,
                                    const CreatorRow** rows)
{
    size_t count = 0;
    for (size_t i = 0; i < kCreatorCount; ++i) {
        const CreatorRow& row = kCreators[i];
        if (Declares(row, media_type) && std::find(among, among + among_count, row.format) != among + among_count)
            rows[count++] = &row;
    }
    return count;
}

bool CParserManager::Reset()
{
    scan_offset_ = 0;
    return CRingBufferBase::Reset();
}

int CParserManager::RefuseDetection(const char* why)
{
    refusal_ = why;
    return kDetectRefused;
}

// Installs a consumer that works without a parser: processor_ is left alone, detector_ is cleared
// and the set-up is published at once. A null consumer, which the callers' nothrow new gives when
// memory runs out, ends as not detected.
int CParserManager::AttachPathConsumer(std::unique_ptr<CEventConsumerBase> consumer)
{
    if (!consumer)
        return kNotDetected;
    if (subscriber_ != nullptr)
        consumer->Subscribe(subscriber_);
    consumer_ = std::move(consumer);
    detector_ = nullptr;
    PublishSetup();
    return kDetected;
}

// The order of the tests matters: the container type wins over the media type, and a declared type
// without a path of its own does not narrow the probe chain.
int CParserManager::Detect()
{
    ResetInitStruct();
    if (consumer_)
        return kDetected;
    refusal_ = nullptr;

    // Paths chosen by the declared type.
    if (container_type_ == kContainerProgramStream) {
        const CreatorRow* pes = FindCreator(ParserFormat::PES);
        return DetectRows(&pes, 1, false);
    }
    if (media_type_ == MVCSub && subscriber_ != nullptr)
        return AttachPathConsumer(std::unique_ptr<CEventConsumerBase>(new (std::nothrow) CEventConsumerPassThrough));
    // A PCM type whose format is not recorded yet (pcm_.pcm is 0) goes on to the tests below.
    if (IsPcmType(media_type_) && pcm_.pcm != 0)
        return DetectPcm();
    if (media_type_ == DVB_Subtitles || media_type_ == DVB_Teletext)
        return DetectDeclared();
    if (IsPrivateType(media_type_))
        return AttachPathConsumer(
            std::unique_ptr<CEventConsumerBase>(new (std::nothrow) CEventConsumerBinary(&timestamps_, &chunks_)));

    // The probe chain: the table's rows in order, the halves the probe
    // flags allow.
    const CreatorRow* rows[kMaxCreatorRows];
    // Rows marked None do not enter the chain. With both probe flags set it is empty, which
    // DetectRows reports as not detected.
    size_t count = 0;
    for (size_t i = 0; i < kCreatorCount; ++i) {
        const ProbeHalf half = kCreators[i].probe;
        if ((half == ProbeHalf::Video && (probe_flags_ & kProbeAudioOnly) == 0) ||
            (half == ProbeHalf::Audio && (probe_flags_ & kProbeVideoOnly) == 0))
            rows[count++] = &kCreators[i];
    }
    return DetectRows(rows, count, false);
}

// Gives the point where the next search for this row starts; row.entry must not be null. With no
// header in 10000 bytes, entry is 10000 and the search resumes at 8976; a header found at 5000
// gives 3976. The result is never below the present scan_offset_.
uint64_t CParserManager::NextScanOffset(const CreatorRow& row, const uint8_t* data, uint64_t length) const
{
    const uint64_t entry = std::min(row.entry(data, scan_offset_, length), length);
    const uint64_t resume = entry > kScanOverlap ? entry - kScanOverlap : 0;
    return std::max(scan_offset_, resume);
}

int CParserManager::DetectDeclared()
{
    ResetInitStruct();
    if (consumer_)
        return kDetected;
    const CreatorRow* rows[kMaxCreatorRows];
    size_t count = 0;
    for (size_t i = 0; i < kCreatorCount; ++i)
        if (Declares(kCreators[i], media_type_))
            rows[count++] = &kCreators[i];
    return DetectRows(rows, count, true);
}

int CParserManager::DetectForParse()
{
    // These types need Detect(): DetectDeclared() looks only at table rows, and a PCM type has
    // none.
    const bool own_path = container_type_ == kContainerProgramStream || media_type_ == MVCSub ||
                          IsPcmType(media_type_) || IsPrivateType(media_type_);
    return media_type_ != 0 && !own_path ? DetectDeclared() : Detect();
}
