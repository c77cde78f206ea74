/*
 * Serialises a table of tag and label pairs whose length has to be known before it is written. One
 * walk, ForEachEntry, feeds both the measuring in GetBatchSize and the output in Write, so the two
 * agree on which entries exist. SetPrimerType selects the entries and hands out the dynamic tags
 * that GetTag reports, so calling it again changes what all of these return.
 */
#include "mxf/metadata/primer_pack.h"

#include <cstring>

#include "common/base_stream.h"
#include "common/error_codes.h"

CPrimerPack::CPrimerPack(const uint8_t* key, CKLVObject* owner) : CKLVObject(key, owner) {}

template <class F>
int CPrimerPack::ForEachEntry(F&& f) const
{
    int result = 0;
    auto batch = [&](PrimerBatch entries) {
        for (const PrimerEntry& e : entries) {
            // This return leaves only the current batch. The loops below still visit the remaining
            // batches, and each of those stops at its first entry because result stays negative.
            if (result < 0)
                return;
            result = f(e.tag, e.label);
        }
    };
    for (PrimerBatch b : kPrimerAlwaysBatches)
        batch(b);
    if (primerType_ < std::size(kPrimerTypeBatches)) {
        const PrimerTypeBatches& more = kPrimerTypeBatches[primerType_];
        for (uint32_t i = 0; i < more.count; ++i)
            batch(more.batches[i]);
    }
    if (primerType_ == kPrimerDynamicType) {
        // The map is sorted by label, so the dynamic tags need not appear in rising order.
        for (const auto& [label, tag] : dynamicTags_) {
            if (result < 0)
                break;
            result = f(tag, label.data());
        }
    }
    return result;
}

void CPrimerPack::SetPrimerType(uint32_t type)
{
    primerType_ = type;
    if (type == kPrimerDynamicType) {
        for (const PrimerDynamicLabelGroup& group : kPrimerDynamicLabelGroups) {
            for (uint32_t n = group.first; n <= group.last; ++n) {
                Label label;
                std::memcpy(label.data(), group.label, 16);
                label[group.varying_byte] = static_cast<uint8_t>(n);
                // The counter is not reset, so selecting the dynamic type again moves the labels
                // to new tags, and tags fetched earlier no longer match.
                dynamicTags_[label] = nextDynamicTag_++;
            }
        }
    }
    CalcTotalLength(true);
}

uint32_t CPrimerPack::GetBatchSize() const
{
    uint32_t bytes = 0;
    ForEachEntry([&](uint16_t, const uint8_t*) {
        bytes += kPrimerEntrySize;
        return 0;
    });
    return bytes;
}

int CPrimerPack::GetTag(const uint8_t* label, uint16_t* tag) const
{
    if (!label || !tag)
        return MUX_E_BAD_PARAMETER;
    Label key;
    std::memcpy(key.data(), label, 16);
    auto it = dynamicTags_.find(key);
    if (it == dynamicTags_.end())
        return MUX_E_NOT_FOUND;
    *tag = it->second;
    return 0;
}

void CPrimerPack::CalcValueLength()
{
    // The 8 bytes are the entry count and entry size that Write puts first. Ten entries of 2 + 16
    // bytes give 8 + 180 = 188.
    valueLength_ = 8 + static_cast<uint64_t>(GetBatchSize());
}

uint64_t CPrimerPack::CalcTotalLength(bool)
{
    CalcValueLength();
    totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
    if (!PrimerWithoutFill(settings_.profile_index))
        totalLength_ = AlignToKAG(totalLength_, settings_.kag, &settings_);
    return totalLength_;
}

int CPrimerPack::Write(CBaseStream* stream)
{
    // The fill after the entries closes the gap to the measured total.
    CalcTotalLength(true);
    int result = CKLVObject::Write(stream);
    if (result < 0)
        return result;
    const uint32_t bytes = GetBatchSize();
    if ((result = stream->WriteU32BE(bytes / kPrimerEntrySize)) < 0)
        return result;
    if ((result = stream->WriteU32BE(kPrimerEntrySize)) < 0)
        return result;
    result = ForEachEntry([stream](uint16_t tag, const uint8_t* label) {
        int r = stream->WriteU16BE(tag);
        return r < 0 ? r : stream->WriteBytes(label, 16);
    });
    // Mirrors the test in CalcTotalLength, so fill follows only where the total was aligned to the
    // KAG.
    if (result < 0 || PrimerWithoutFill(settings_.profile_index))
        return result;
    return WriteFill(stream);
}
