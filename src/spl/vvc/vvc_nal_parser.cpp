/*
 * Walks a buffer of VVC units and passes each one, parsed by type, to a listener. Every unit is
 * parsed first for its NAL header, whose type selects a second, full parse into one of the
 * creator's reusable objects. Valid parameter sets and picture headers are copied into the parser,
 * because later picture headers and slices are parsed against them, so units have to arrive in
 * stream order. The byte-comparing record stores are separate from this walk and are filled by
 * their own callers.
 */
#include "spl/vvc/vvc_nal_parser.h"

#include <algorithm>

namespace SPL_VVC {

void VVCHdrAUD::Reset()
{
    VVCHdrNU::Reset();
    aud_irap_or_gdr_flag = 0;
    aud_pic_type = 0;
}

bool VVCHdrAUD::ParseBytes(const std::uint8_t* data, std::uint32_t length)
{
    Reset();
    SPL::BitstreamReader reader(true);
    reader.Init(data, length);
    // A unit too short for its header keeps the need-more-data status, while a complete header of
    // another type is invalid.
    if (!ParseHeader(reader))
        return false;
    if (nal_unit_type != kNalAud)
        return Invalid();
    return Parse(reader);
}

bool VVCHdrAUD::Parse(SPL::BitstreamReader& reader)
{
    // Cleared first and assigned only after the overrun check, so a truncated unit leaves zeros
    // and not partial values.
    aud_irap_or_gdr_flag = 0;
    aud_pic_type = 0;
    const auto flag = static_cast<std::uint8_t>(reader.ReadBit());
    const auto type = static_cast<std::uint8_t>(reader.ReadBits(3));
    if (reader.HasError())
        return NeedMore();
    aud_irap_or_gdr_flag = flag;
    aud_pic_type = type;
    SetStatusValid();
    return true;
}

namespace {

// The record copies the header and the bytes, so it depends on neither the input buffer nor the
// creator's reused object.
template <typename Map, typename H>
bool StoreIfChanged(Map& map, std::uint8_t id, const H& header, const std::uint8_t* data, std::uint32_t length)
{
    const auto it = map.find(id);
    if (it == map.end()) {
        map.emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(header, data, length));
        return false;
    }
    // The sizes are compared first, which keeps std::equal from reading past the end of data.
    if (it->second.size == length && std::equal(it->second.bytes.begin(), it->second.bytes.end(), data))
        return false;
    // emplace does nothing when the key exists, so the old record has to go first.
    map.erase(it);
    map.emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(header, data, length));
    return true;
}

}  // namespace

bool StoreVPS(VPSRecordMap& map, std::uint8_t id, const VVCHdrVPS& header, const std::uint8_t* data,
              std::uint32_t length)
{
    return StoreIfChanged(map, id, header, data, length);
}

bool StoreSPS(SPSRecordMap& map, std::uint8_t id, const VVCHdrSPS& header, const std::uint8_t* data,
              std::uint32_t length)
{
    return StoreIfChanged(map, id, header, data, length);
}

bool StorePPS(PPSRecordMap& map, std::uint8_t id, const VVCHdrPPS& header, const std::uint8_t* data,
              std::uint32_t length)
{
    return StoreIfChanged(map, id, header, data, length);
}

const VVCHdrNU& NUCreator::CreateNU(const std::uint8_t* data, std::uint32_t length)
{
    // The result is dropped on purpose: the outcome is in the returned header's status, which
    // callers test with IsValid().
    nu_.ParseBytes(data, length);
    return nu_;
}

const VVCHdrVPS& NUCreator::CreateVPS(const std::uint8_t* data, std::uint32_t length)
{
    vps_.ParseBytes(data, length);
    return vps_;
}

const VVCHdrSPS& NUCreator::CreateSPS(const std::uint8_t* data, std::uint32_t length)
{
    sps_.ParseBytes(data, length);
    return sps_;
}

const VVCHdrPPS& NUCreator::CreatePPS(const std::uint8_t* data, std::uint32_t length)
{
    pps_.ParseBytes(data, length);
    return pps_;
}

const VVCHdrPicture& NUCreator::CreatePicture(const std::uint8_t* data, std::uint32_t length, const SpsStore& sps,
                                              const PpsStore& pps)
{
    picture_.ParseBytes(data, length, sps, pps);
    return picture_;
}

const VVCHdrSEI& NUCreator::CreateSEI(const std::uint8_t* data, std::uint32_t length)
{
    sei_.ParseBytes(data, length);
    return sei_;
}

const VVCHdrSlice& NUCreator::CreateSlice(const std::uint8_t* data, std::uint32_t length, const SpsStore& sps,
                                          const PpsStore& pps, const PictureHeader* kept,
                                          PartitionLayoutCache* cache)
{
    slice_.ParseBytes(data, length, sps, pps, kept, cache);
    return slice_;
}

// With units at offsets 0, 40 and 100 of a 150-byte buffer, flush false hands on units of 40 and
// 60 bytes and returns buffer + 100. With flush true the last 50 bytes are handed on too and the
// result is null.
const std::uint8_t* VVCParserNAL::Parse(const std::uint8_t* buffer, std::uint32_t length, NUCreator* creator,
                                        bool flush)
{
    // Neither this exit nor a buffer without a start code calls OnEnd.
    if (buffer == nullptr || length == 0 || creator == nullptr || scanner_ == nullptr || consumer_ == nullptr)
        return nullptr;
    scanner_->SetBuffer(buffer, length);
    current_ = scanner_->FindNext();
    if (current_ == nullptr)
        return nullptr;
    for (;;) {
        const std::uint8_t* next = scanner_->FindNext();
        if (next == nullptr && !flush)
            break;
        const std::uint8_t* end = next != nullptr ? next : buffer + length;
        Dispatch(current_, static_cast<std::uint32_t>(end - current_), *creator);
        // Advanced before the finish test, so a listener that stops early gets back the first unit
        // it has not seen.
        current_ = next;
        if (consumer_->IsFinished() || current_ == nullptr)
            break;
    }
    consumer_->OnEnd();
    return current_;
}

void VVCParserNAL::Dispatch(const std::uint8_t* unit, std::uint32_t size, NUCreator& creator)
{
    // This reference outlives the typed parses below, which write to other members of the creator.
    const VVCHdrNU& nal = creator.CreateNU(unit, size);
    if (!nal.IsValid())
        return consumer_->OnInvalidNAL(unit, size);
    const std::uint8_t type = nal.nal_unit_type;
    if (type == kNalVps) {
        const VVCHdrVPS& vps = creator.CreateVPS(unit, size);
        if (!vps.IsValid())
            return consumer_->OnInvalidNAL(unit, size);
        // Copied because the next CreateVPS overwrites the object; a later set with the same id
        // replaces this one.
        vps_[vps.vps_video_parameter_set_id] = vps;
        consumer_->OnVPS(vps, unit, size);
    } else if (type == kNalSps) {
        const VVCHdrSPS& sps = creator.CreateSPS(unit, size);
        if (!sps.IsValid())
            return consumer_->OnInvalidNAL(unit, size);
        sps_[sps.sps_seq_parameter_set_id] = sps;
        // Slices are parsed with this cache, so what it holds for the id must go when the set is
        // replaced.
        layouts_.ForgetSps(sps.sps_seq_parameter_set_id);
        consumer_->OnSPS(sps, unit, size);
    } else if (type == kNalPps) {
        const VVCHdrPPS& pps = creator.CreatePPS(unit, size);
        if (!pps.IsValid())
            return consumer_->OnInvalidNAL(unit, size);
        pps_[pps.pps_pic_parameter_set_id] = pps;
        layouts_.ForgetPps(pps.pps_pic_parameter_set_id);
        consumer_->OnPPS(pps, unit, size);
    } else if (type == kNalPh) {
        const VVCHdrPicture& ph = creator.CreatePicture(unit, size, sps_, pps_);
        if (!ph.IsValid())
            return consumer_->OnInvalidNAL(unit, size);
        // Picture headers are kept without a callback. An invalid one has already returned above,
        // so the previous header stays in force.
        if (picture_)
            *picture_ = ph;
        else
            picture_.emplace(ph);
    } else if (type <= kNalLastVcl) {
        // Null until a first valid picture header has been seen.
        const PictureHeader* kept = picture_ ? &static_cast<const PictureHeader&>(*picture_) : nullptr;
        const VVCHdrSlice& slice = creator.CreateSlice(unit, size, sps_, pps_, kept, &layouts_);
        if (!slice.IsValid())
            return consumer_->OnInvalidNAL(unit, size);
        consumer_->OnSlice(slice, unit, size);
    } else if (type == kNalPrefixSei || type == kNalSuffixSei) {
        const VVCHdrSEI& sei = creator.CreateSEI(unit, size);
        if (!sei.IsValid())
            return consumer_->OnInvalidNAL(unit, size);
        consumer_->OnSEI(sei, unit, size);
    } else {
        // Only the NAL header has been parsed for these, for example delimiters and
        // end-of-sequence units.
        consumer_->OnOtherNAL(nal, unit, size);
    }
}

}  // namespace SPL_VVC
