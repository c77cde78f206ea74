// The forward-writing half of the file writer: objects and partitions into
// output samples, the header, edit units and the partition cuts.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/profile_index.h"
#include "engine/mux_output_sample.h"
#include "engine/writers/mxf_file.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/random_index_pack.h"

namespace {

// Byte 13 of a partition pack key: 02 header, 03 body, 04 footer.
uint8_t PackKind(CBasePartition* p)
{
    // Without a key the result is 0, which matches none of the kinds, so WritePartition then sets
    // no body offset.
    const UL* key = p->GetPack()->GetKey();
    return key ? key->GetByte(13) : 0;
}

const uint8_t kMultipleWrappingLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x03,
                                            0x0D, 0x01, 0x03, 0x01, 0x02, 0x7F, 0x01, 0x00};

}  // namespace

// Returns the whole length of the fill item, key and length field included. With target 1,000,
// content 990, grid 512 and a 4-byte length, the gap of 10 is below the minimum of 20 and grows to
// 522, keeping the end on the grid; with grid 0 it becomes 20.
uint64_t PartitionFillLength(uint64_t target, uint64_t content, uint64_t grid,
                             uint32_t ber_length_size)
{
    if (target <= content)
        return 0;
    uint64_t fill = target - content;
    const uint64_t minimum = kKLVKeyLength + ber_length_size;
    if (grid != 0)
        while (fill < minimum)
            fill += grid;
    else if (fill < minimum)
        fill = minimum;  // overshoots a fixed size rather than failing the write
    return fill;
}

// Content passes if it fills the size exactly or leaves room for a fill item. With a 4-byte
// length, 32,620 and 32,600 bytes pass for the smaller size and 32,610 does not, as
// PartitionFillLength would overshoot it.
int CheckFixedHeaderSize(uint32_t profile, uint64_t content, uint32_t ber_length_size, std::string* why)
{
    const bool ultra = profile == kProfileP2AvcUltra;
    const uint64_t target = ultra ? 0x20000 : 0x7F6C;
    if (content == target || content + kKLVKeyLength + ber_length_size <= target)
        return 0;
    if (why)
        *why = "header partition of " + std::to_string(content) + " bytes does not fit the fixed header size of " +
               (ultra ? "131,072" : "32,620") + " bytes";
    return MUX_E_BAD_VALUE;
}

// gop_step stays 0 for essence that is not long GOP. Long GOP at 25 gives step 12 and length 240,
// and at 30000 step 15 and length 300.
mux_partition_rule PartitionRule(uint32_t essence_type, uint32_t rate_numerator)
{
    mux_partition_rule rule{0, 300};
    const uint32_t n = rate_numerator;
    if (IsLongGopEssence(essence_type)) {
        const bool twelve = n == 24000 || n == 24 || n == 25 || n == 50 || n == 60 ||
                            n == 25000 || n == 60000;
        rule.gop_step = twelve ? 12 : 15;
    }
    if (n == 24000 || n == 24 || n == 25 || n == 25000)
        rule.default_length = 240;
    else if (n == 50)
        rule.default_length = 480;
    else if (n == 60000 || n == 60)
        rule.default_length = 600;
    return rule;
}

// Asks whether the next step would pass the limit. With limit 240 and step 12, 228 edit units
// still take another step, while 240 cause a cut. Without any step the threshold drops by one, so
// the cut again comes at 240.
bool PartitionCutDue(const mux_partition_rule& rule, uint32_t partition_limit, uint32_t step,
                     uint64_t in_partition)
{
    const uint64_t limit = partition_limit != 0 ? partition_limit : rule.default_length;
    uint64_t s = step;
    if (step == 0)
        s = rule.gop_step;
    else if (rule.gop_step != 0)
        s = std::min<uint64_t>(step, rule.gop_step);
    const uint64_t threshold = s != 0 ? limit : limit - 1;
    return in_partition + s > threshold;
}

// A header still waiting is counted as if written, so positions recorded meanwhile already include
// it. WriteEditUnit clears the flag after the write, or the header would count twice.
uint64_t CMXFFile::GetOutputPosition(uint32_t output_index)
{
    uint64_t position = engine_ ? engine_->GetOutputBytes(output_index) : 0;
    if (header_pending_ && header_)
        position += header_->CalcTotalLength(true);
    return position;
}

// Takes ownership in either case: when the list cannot grow, the partition is destroyed here, and
// a raw pointer to it must not be used.
int CMXFFile::AdoptPartition(std::unique_ptr<CBasePartition> partition)
{
    try {
        partitions_.push_back(std::move(partition));
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

int CMXFFile::AddEssenceContainers(CBasePartition* partition)
{
    if (!partition)
        return MUX_E_BAD_PARAMETER;
    for (uint32_t i = 0; i < essence_containers_->GetCount(); ++i)
        partition->AddEssenceContainer(essence_containers_->GetElement(i)->Data());
    const uint32_t profile = Profile();
    if (context_ && context_->multiple_essence_containers && !OmitsMultipleWrappingLabel(profile))
        partition->AddEssenceContainer(kMultipleWrappingLabel);
    return 0;
}

CBodyPartition* CMXFFile::MakeBodyPartition()
{
    std::unique_ptr<CBodyPartition> p(new (std::nothrow) CBodyPartition(nullptr));
    // Taken before the move, after which p is empty.
    CBodyPartition* raw = p.get();
    if (!p || AdoptPartition(std::move(p)) < 0)
        return nullptr;
    return raw;
}

// Creates the partition without writing it and restarts the counts, so a caller that needs the old
// counts has to read them first. The previous body partition stays alive in partitions_.
int CMXFFile::NewBodyPartition(uint32_t body_sid)
{
    CBodyPartition* raw = MakeBodyPartition();
    if (!raw)
        return MUX_E_NO_MEMORY;
    body_ = raw;
    raw->SetBodySID(body_sid);
    raw->SetEditRate(context_ ? context_->edit_rate : 0);
    AddEssenceContainers(raw);
    time_sum_ = 0;
    edit_units_in_partition_ = 0;
    for (auto& [key, t] : tracks_)
        if (t && t->body_sid == body_sid)
            t->edit_units_in_partition = 0;
    return 0;
}

// Moves the stream's bytes into an output sample, so the stream can be reset and used again while
// the sample is still queued.
int CMXFFile::QueueStreamBytes(int64_t offset)
{
    CBaseStream* stream = engine_->ByteStream();
    mux_output_sample sample;
    sample.size = stream->GetWritePosition();
    if (stream->IsGathering()) {
        std::unique_ptr<CGatheredBytes> gathered = stream->DetachGathered();
        if (!gathered) {
            stream->Reset();
            return MUX_E_NO_MEMORY;
        }
        // The piece list is read before ownership is released. In this form the buffer pointer is
        // the CGatheredBytes object itself, which is why it needs its own release function.
        sample.pieces = gathered->Pieces();
        sample.piece_count = gathered->PieceCount();
        sample.release = &CGatheredBytes::Delete;
        sample.buffer = reinterpret_cast<uint8_t*>(gathered.release());
    } else {
        OwnedBytes bytes = stream->DetachBuffer();
        // The deleter is copied before release() gives up the pointer, so that whoever ends up
        // with the buffer can free it.
        sample.release = bytes.get_deleter();
        sample.buffer = bytes.release();
    }
    sample.offset = offset;
    sample.output_index = context_->output_index;
    sample.stream_index = kMuxNoStream;
    const int rc = engine_->PushOutputSample(&sample);
    // A buffer still in the sample after the push was not taken over and is released here.
    if (sample.buffer)
        sample.release(sample.buffer);
    stream->Reset();
    return rc;
}

// The settings go in before measuring, as the buffer is allocated from the measured length and the
// object must then write that same length.
int CMXFFile::WriteObject(CKLVObject* object, int64_t offset, bool gather)
{
    if (!object || !context_ || !engine_)
        return MUX_E_BAD_PARAMETER;
    CBaseStream* stream = engine_->ByteStream();
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    const bool keeps_own = Profile() == kProfileP2AvcUltra && std::strcmp(object->GetName(), "EditUnit") == 0;
    if (!keeps_own)
        object->SetSettings(context_->layout.get());
    if (clip_)
        clip_->SetBERLengthSize(8);
    stream->Reset();
    const uint64_t total = object->CalcTotalLength(true);
    int rc = gather ? stream->AllocateGatherBuffer(total) : stream->AllocateWriteBuffer(total);
    if (rc >= 0)
        rc = object->Write(stream);
    if (rc < 0) {
        stream->Reset();
        return rc;
    }
    return QueueStreamBytes(offset);
}

// A negative offset appends the partition, any other offset rewrites it in place. A rewrite must
// keep its length, or it would run into what follows, and most of the fill logic here serves that.
int CMXFFile::WritePartition(CBasePartition* partition, int64_t offset)
{
    if (!partition || !context_ || !engine_)
        return MUX_E_BAD_PARAMETER;
    mxf_layout_settings* layout = context_->layout.get();
    partition->SetSettings(layout);
    if (Profile() == kProfileP2AvcUltra && std::strcmp(partition->GetName(), "BodyIndexPartition") == 0)
        if (CIndexTable* last = partition->GetLastIndexTable())
            last->SetKAG(4);
    const uint8_t kind = PackKind(partition);
    const uint32_t output = context_->output_index;
    const uint64_t position = engine_->GetOutputBytes(output);
    const bool first = offset < 0;
    // Only the first write links the partition to the previous one, fixes its offsets and adds it
    // to the random index pack; a rewrite would otherwise list it twice.
    if (first) {
        partition->SetPreviousPartition(previous_partition_offset_);
        if (kind == 3)
            partition->SetBodyOffset(partition->GetBodySID() == 0 ? 0 : GetBodyOffset());
        else if (kind == 2)
            partition->SetBodyOffset(position - partition_start_);
        partition->SetOffset(position);
        if (rip_)
            rip_->AddEntry(partition->GetBodySID(), position);
    }

    CBaseStream* stream = engine_->ByteStream();
    stream->Reset();
    const uint64_t measured = partition->CalcTotalLength(true);
    const uint32_t ber = layout->ber_length_size;
    const uint32_t profile = Profile();
    uint64_t fill = 0;
    uint32_t fill_ber = ber;  // BER length size of the fill item
    auto header_metadata_length = [&]() -> uint64_t {
        CKLVObject* md = partition->GetHeaderMetadataObject();
        return md ? md->CalcTotalLength(true) : 0;
    };
    error_text_.clear();  // the reason of this write's failure only
    // Checked before anything is put in the stream, so an oversized header leaves the output
    // untouched.
    if (kind == 2 && IsP2Profile(profile))
        if (const int rc = CheckFixedHeaderSize(profile, measured, ber, &error_text_); rc < 0)
            return rc;
    if (kind == 2) {
        if (IsP2AtomProfile(profile)) {
            uint64_t index = 0;
            for (uint32_t i = 0; i < (profile == kProfileP2AvcIntra ? 2u : 1u); ++i)
                if (CIndexTable* t = partition->GetIndexTable(i))
                    index += t->CalcTotalLength(true);
            fill = PartitionFillLength(0x7F6C, measured, 0, ber);
            partition->SetIndexByteCount(index + fill);
        } else if (profile == kProfileP2AvcUltra) {
            fill = PartitionFillLength(0x20000, measured, 0, ber);
            partition->SetHeaderByteCount(header_metadata_length() + fill);
        } else if (profile == kProfileXavc4kIntra || profile == kProfileXavcSxsLongGop) {
            if (CIndexTable* last = partition->GetLastIndexTable())
                last->SetKAG(1);
            const uint64_t x = partition->GetIndexTablesSize();
            if (x != 0) {
                const uint64_t reserved = partition->GetReservedIndexSize();
                // On the first write there is no reserve, so the index's own size sets the target;
                // later the reserve does. An index of 600,000 bytes is padded to 1,048,576 with a
                // fill of 448,576, and if it shrinks to 590,000 the fill grows to 458,576.
                const uint64_t r = reserved != 0 ? reserved : x;
                const uint64_t grid = 0x80000;
                const uint64_t t = (r + grid - 1) / grid * grid;
                fill = PartitionFillLength(t, x, grid, ber);
                partition->SetIndexByteCount(x + fill);
            }
        } else if (IsAs11Profile(profile)) {
            fill = 8192;
            partition->SetHeaderByteCount(header_metadata_length() + fill);
        }
    } else if (IsAs11Profile(profile) && partition->GetIndexTableCount() != 0 &&
               partition->GetReservedIndexSize() != 0 &&
               partition->GetIndexTablesSize() <= partition->GetReservedIndexSize()) {
        // The AS-11 index partition holds exactly its reserve: a fill after
        // the segment on the first write, the room the segment grows into
        // (padded by the partition itself) on the rewrite.
        const uint64_t reserved = partition->GetReservedIndexSize();
        if (first) {
            fill = reserved - partition->GetIndexTablesSize();
            if (fill != 0 && fill < kKLVKeyLength + 2)
                return MUX_E_BAD_VALUE;
            // With a 4-byte length field, a gap of 19 bytes is too small for the usual fill; a
            // one-byte length leaves 2 bytes of value.
            if (fill != 0 && fill < kKLVKeyLength + ber)
                fill_ber = 1;  // 17 to 19 bytes: a one-byte length
        }
        partition->SetIndexByteCount(reserved);
    } else if ((IsAs11Profile(profile) || partition->GetReservedIndexSize() != 0) &&
               partition->GetIndexTableCount() != 0) {
        const uint64_t x = partition->GetIndexTablesSize();
        const uint64_t v = std::max<uint64_t>(partition->GetReservedIndexSize(), x);
        const uint64_t grid = std::max<uint64_t>(layout->kag, kKLVKeyLength + ber);
        fill = PartitionFillLength(v, x, grid, ber);
        partition->SetIndexByteCount(x + fill);
    }
    // A partition whose fill follows its reserved index size keeps its
    // length through that fill alone.
    if (partition->GetReservedIndexSize() != 0)
        partition->ForgetFirstWrittenLength();
    // A rewrite keeps the length of the first write; the partition pads
    // itself up to it.
    const uint64_t first_length = partition->GetFirstWrittenLength();
    // The fill comes on top of this length, so the buffer has to hold both.
    const uint64_t length = std::max(partition->CalcTotalLength(true), first_length);
    int rc = stream->AllocateWriteBuffer(length + fill);
    if (rc >= 0)
        rc = partition->Write(stream);
    if (rc >= 0 && fill != 0) {
        const uint8_t* key = KeyDictionary::GetKeyByName("Filler");
        const uint64_t n = fill - kKLVKeyLength - fill_ber;
        rc = stream->WriteBytes(key, kKLVKeyLength);
        if (rc >= 0) {
            // The BER length: a short form byte, or 0x80 plus the number of length bytes, which
            // follow with the highest first. For n = 448,556 in 4 bytes this is 83 06 D8 2C.
            uint8_t len[9] = {static_cast<uint8_t>(fill_ber == 1 ? n : 0x80 | (fill_ber - 1))};
            for (uint32_t i = 1; i < fill_ber; ++i)
                len[i] = static_cast<uint8_t>(n >> (8 * (fill_ber - 1 - i)));
            rc = stream->WriteBytes(len, fill_ber);
        }
        if (rc >= 0)
            rc = stream->WriteBytes(nullptr, n);
    }
    if (rc < 0) {
        stream->Reset();
        return rc;
    }
    // Moved on only after the write into the stream succeeded, so a failed partition does not
    // become the link target of the next one.
    if (first)
        previous_partition_offset_ = position;
    // The fill was written outside the partition. Adding it to the remembered length makes the
    // rewrite, which gets no fill of its own, pad up to the full reserve.
    if (first && fill != 0 && kind == 3 && IsAs11Profile(profile) && partition->GetReservedIndexSize() != 0)
        partition->SetFirstWrittenLength(partition->GetFirstWrittenLength() + fill);
    partition->SetWritten(true);

    return QueueStreamBytes(offset);
}

// skip_next_cut_ makes the first CutPartition call in mode 3 do nothing, as this partition has
// just been opened.
int CMXFFile::OpenFirstBodyPartition()
{
    int rc = NewBodyPartition(1);
    if (rc < 0)
        return rc;
    partition_start_ = GetOutputPosition(context_->output_index);
    if ((rc = WriteBodyPartition()) < 0)
        return rc;
    skip_next_cut_ = 1;
    return 0;
}

// The header takes the label directly, while the file's list holds it once for
// AddEssenceContainers to copy into partitions made later.
void CMXFFile::ListEssenceContainer(CBasePartition* header, const mux_track_info& track)
{
    if (!header || !track.essence_container_label)
        return;
    const uint8_t* label = track.essence_container_label->Data();
    header->AddEssenceContainer(label);
    if (!essence_containers_->Contains(label))
        essence_containers_->Add(label);
}

int CMXFFile::WriteBodyPartition()
{
    if (!body_)
        return 0;
    return WritePartition(body_, -1);
}

// The written check makes repeated calls harmless.
int CMXFFile::WriteIndexPartitionIfPending()
{
    if (!index_partition_ || index_partition_->IsWritten())
        return 0;
    return WritePartition(index_partition_, -1);
}

int CMXFFile::WriteHeader()
{
    int rc = CreateHeaderPartition();
    if (rc < 0)
        return rc;
    rc = BuildHeaderMetadata(header_);
    if (rc >= 0)
        rc = AddReservedMetadata(header_);
    if (rc < 0)
        return rc;
    // Without an index per edit unit the header waits, and WriteEditUnit writes it once the first
    // edit unit has given its size.
    if (!context_->index_per_edit_unit) {
        if (!clip_) {
            header_pending_ = 1;
            return 0;
        }
        // Clip-wrapped essence follows its key and length at once, so the
        // header cannot wait for a first edit unit.
        if ((rc = WritePartition(header_, -1)) < 0)
            return rc;
        partition_start_ = GetOutputPosition(context_->output_index);
        clip_->SetOffset(partition_start_);
        return WriteObject(clip_.get(), -1);
    }
    if ((rc = WritePartition(header_, -1)) < 0 || (rc = OpenFirstBodyPartition()) < 0)
        return rc;
    if (context_->mode == 3) {
        // The first picture or sound track decides alone, because the loop ends with it; tracks of
        // other kinds before it are passed over.
        for (auto& [key, t] : tracks_) {
            if (!t || (t->kind != MUX_TRACK_PICTURE && t->kind != MUX_TRACK_SOUND))
                continue;
            if (t->kind == MUX_TRACK_PICTURE && IsMpeg2FrameWrapping(t->essence_container_label.get()))
                if ((rc = CreateIndexPartition(t.get())) < 0)
                    return rc;
            break;
        }
        rc = NewBodyPartition(2);
    } else {
        rc = NewBodyPartition(1);
    }
    if (rc < 0)
        return rc;
    if (clip_) {
        clip_->SetOffset(GetOutputPosition(context_->output_index));
        rc = WriteObject(clip_.get(), -1);
    }
    return rc;
}

// Counts and measures the edit unit first, then writes a pending header, then the edit unit
// itself, so the header can carry a size it learns from essence that follows it.
int CMXFFile::WriteEditUnit(CEditUnit* eu, uint32_t frame_count, uint32_t drop_frame)
{
    if (!eu || !context_)
        return MUX_E_BAD_PARAMETER;
    int rc = eu->SetEditRate(context_->edit_rate);
    if (rc < 0)
        return rc;
    eu->SetTimecode(frame_count, drop_frame);
    time_sum_ += time_addend_;
    // Measured with the settings it is written with (WriteObject).
    if (Profile() != kProfileP2AvcUltra)
        eu->SetSettings(context_->layout.get());
    const uint64_t total = eu->CalcTotalLength(true);
    ++edit_units_in_partition_;
    ++total_edit_units_;
    AddBodyBytes(total);
    if (eu->GetPictureItem())
        gop_.Update(*eu);
    if (header_pending_ && header_) {
        last_edit_unit_size_ = static_cast<uint32_t>(total);
        // A constant-size segment needs the edit unit's full length, and it has to be set before
        // the header goes out.
        if (CIndexTable* t = header_->GetFirstIndexTable()) {
            t->SetEditUnitByteCount(last_edit_unit_size_);
            t->MarkChanged();
        }
        if ((rc = WritePartition(header_, -1)) < 0)
            return rc;
        header_pending_ = 0;
        if (clip_) {
            clip_->SetOffset(GetOutputPosition(context_->output_index));
            if ((rc = WriteObject(clip_.get(), -1)) < 0)
                return rc;
        }
    }
    return WriteObject(eu, -1, true);
}

// Closes the index segment of the open partition, writes that partition and opens the next. Mode 3
// cuts at each call except a skipped one; the other modes ask PartitionCutDue first.
int CMXFFile::CutPartition(uint32_t body_sid, mux_track_info* track, uint32_t step)
{
    const uint32_t profile = Profile();
    if (IsAs11Profile(profile) || !context_)
        return 0;
    const uint32_t mode = context_->mode;
    if (mode == 2 && settings_.disable_segmentation)
        return 0;
    if (mode == 3) {
        if (skip_next_cut_) {
            skip_next_cut_ = 0;
            return 0;
        }
        if (body_ && track) {
            body_->SetIndexStartPosition(0, track->edit_units_written - track->edit_units_in_partition);
            body_->SetIndexDuration(0, track->edit_units_in_partition);
        }
    } else {
        const uint32_t type = track ? track->essence_type : 0;
        const mux_partition_rule rule =
            PartitionRule(type, static_cast<uint32_t>(context_->edit_rate & 0xFFFFFFFFu));
        if (!PartitionCutDue(rule, settings_.partition_limit, step, edit_units_in_partition_))
            return 0;
        if (body_) {
            // With 480 edit units in total and 240 in the partition, the segment starts at 240.
            // Both values are read before NewBodyPartition resets the count.
            body_->SetIndexStartPosition(0, total_edit_units_ - edit_units_in_partition_);
            body_->SetIndexDuration(0, edit_units_in_partition_);
        }
    }
    int rc = WriteBodyPartition();
    if (rc >= 0)
        rc = NewBodyPartition(body_sid);
    return rc;
}

// Advances the same counters as WriteEditUnit, so an edit unit must not go through both. The track
// receives the running total, not n.
void CMXFFile::AddEditUnits(uint32_t stream_track_id, uint32_t channel, uint64_t n)
{
    total_edit_units_ += n;
    edit_units_in_partition_ += n;
    SetTrackDuration(stream_track_id, channel, total_edit_units_);
}

// Sets an absolute count, so calling it twice with the same n does no harm; an unknown track is
// ignored.
void CMXFFile::SetTrackDuration(uint32_t stream_track_id, uint32_t channel, uint64_t n)
{
    mux_track_info* track = FindTrack(stream_track_id, channel);
    if (!track)
        return;
    track->edit_units_written = n;
    // The timecode track runs as long as the picture.
    if (track->kind == MUX_TRACK_PICTURE)
        for (auto& [key, t] : tracks_)
            if (t && t->kind == MUX_TRACK_TIMECODE)
                t->edit_units_written = n;
}
