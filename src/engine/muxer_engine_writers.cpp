// The edit-unit writers: they take samples out of the queues, group them
// into content packages, number their timecode and hand them to the
// output's file writer, recording the index-file entries on the way; and
// the finish that writes what is left and every file's footer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/block_pool.h"
#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/mux_stream_info.h"
#include "common/mux_data_block.h"
#include "common/profile_index.h"
#include "engine/mux_output_sample.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/writers/layout_profile_table.h"
#include "engine/writers/mxf_file.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/index_table.h"

namespace {

// The index entry of an element with these index values, at the file's
// current body offset; every edit-unit writer indexes its elements so.
IndexEntry ElementIndexEntry(const mux_index_triple& values, CMXFFile& file)
{
    IndexEntry entry;
    entry.temporal_offset = values.temporal_offset;
    entry.key_frame_offset = values.key_frame_offset;
    entry.flags = values.flags;
    // The offset is read at the moment of the call, so callers build the entry before they hand
    // the unit to WriteEditUnit. Built afterwards, it would no longer mark where this element
    // begins.
    entry.stream_offset = file.GetBodyOffset();
    return entry;
}

// Narrows the queue's per-sample index record to the three values an index entry needs. The
// initialiser is positional, so its order has to follow the member order of mux_index_triple.
mux_index_triple IndexValues(const mux_sample_index& s)
{
    return mux_index_triple{s.temporal_offset, s.key_frame_offset, s.flags};
}

// Indexed video of the profile starts a body partition at each key frame.
bool CutsAtKeyFrames(uint32_t profile)
{
    // A profile without a row in the layout table counts as one that cuts. Only a row that says
    // otherwise turns the cuts off.
    const layout_profile_row* row = FindLayoutRow(profile);
    return !row || row->cuts_at_key_frames;
}

// AddSystemItem passes this label for the two DV profiles, whatever label the track itself has.
const uint8_t kMultipleWrappingLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x03,
                                            0x0D, 0x01, 0x03, 0x01, 0x02, 0x7F, 0x01, 0x00};

// A payload as a block the edit unit can take over; whatever it leaves is
// released by the holder's destructor.
struct payload_block {
    // Takes the bytes out of their smart pointer. The deleter is stored beside the raw pointer
    // because release() gives up ownership, and the destructor still has to free the data the same
    // way it was allocated.
    explicit payload_block(OwnedBytes bytes, uint64_t size)
    {
        block.free_fn = bytes.get_deleter();
        block.data = bytes.release();
        block.size = size;
        block.position = 0;
    }
    ~payload_block()
    {
        // A null data pointer means the block was taken over, so there is nothing left to free
        // here. Callers can therefore return early on any error without releasing the payload
        // themselves.
        if (block.data)
            block.free_fn(block.data);
    }
    // A copy would hold the same pointer and free it a second time, so copying and assignment are
    // both ruled out.
    payload_block(const payload_block&) = delete;
    payload_block& operator=(const payload_block&) = delete;
    mux_data_block block{};
};

// Reduces an access unit to the picture facts an edit unit asks for. With NAL unit type 5 and
// flags 0x9, idr is 1, the fourth field is 1 through idr although bit 2 is clear, and bits 0 and 3
// give 1 and 1.
mux_picture_info PictureInfo(const au_struct& au)
{
    const uint32_t idr = au.nal_unit_type == 5 ? 1 : 0;
    return mux_picture_info{au.type,
                            idr,
                            au.field_picture,
                            ((au.flags & 0x4) != 0 || idr) ? 1u : 0u,
                            au.flags & 0x1,
                            (au.flags >> 3) & 0x1,
                            au.picture_offset};
}

// The edit rate is packed with its numerator in the low 32 bits and its denominator in the high
// 32. The result is 27,000,000 divided by that rate: 25/1 gives 1,080,000 and 30000/1001 gives
// 900,900. A zero numerator gives 0 instead of a division by zero.
uint64_t EditUnitDuration(const mux_file_context& c)
{
    const uint64_t num = c.edit_rate & 0xFFFFFFFFu;
    const uint64_t den = c.edit_rate >> 32;
    return num ? 27000000ull * den / num : 0;
}

}  // namespace

// Runs the one writer chosen for this engine. Negative results are errors. With no writer chosen
// nothing is written and the result is 0, which is why Finish tests for that case itself before it
// starts.
int CMuxerEngine::WriteEditUnits()
{
    switch (edit_unit_writer_) {
    case MuxEditUnitWriter::kGeneric: return WriteGeneric();
    case MuxEditUnitWriter::kOpAtomFrame: return WriteOPAtomFrames();
    case MuxEditUnitWriter::kClip: return WriteClip();
    case MuxEditUnitWriter::kOp1b: return WriteOP1b();
    case MuxEditUnitWriter::kRefusing: return MUX_E_NOT_IMPLEMENTED;
    case MuxEditUnitWriter::kP2Op1b: return WriteP2OP1b();
    case MuxEditUnitWriter::kNone: break;
    }
    return 0;
}

// Adds up the queue lengths of all routed substreams. The routing key holds the stream id in its
// high 32 bits and the channel in its low 32. Finish compares this sum before and after a pass to
// see whether the pass took anything.
uint64_t CMuxerEngine::QueuedSamples() const
{
    uint64_t n = 0;
    for (const auto& [key, output] : routing_.substream_to_output)
        n += queues_.Count(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
    return n;
}

// Gives the edit unit its system item once. Several tracks of one content package ask for it, the
// first one adds it and the later ones return at once, so the first track's label and UMID are the
// ones used.
int CMuxerEngine::AddSystemItem(const mux_track_info& track, CMXFFile& file, CEditUnit& eu,
                                bool track_label)
{
    if (eu.GetSystemItem())
        return 0;
    // The label stays null unless the profile calls for one. The IMX profiles use the track's own
    // label, and only when the caller allows it through track_label and the track has one.
    const uint32_t profile = settings_.profile_index;
    const uint8_t* label = nullptr;
    if (profile == kProfileXdcamDv || profile == kProfileXdcamSxsDv)
        label = kMultipleWrappingLabel;
    else if (track_label && (profile == kProfileXdcamImx || profile == kProfileXdcamSxsImx) &&
             track.essence_container_label)
        label = track.essence_container_label->Data();
    // Each file's content packages count on by one on their own (OP-Atom
    // writes one file per picture track).
    uint32_t& count = continuity_counts_[file.Context()->output_index];
    // The count is cut to 16 bits for the item, so the package after number 65535 carries 0 while
    // the stored counter runs on.
    const int rc = eu.AddSystemItem(label, track.material_package_umid.get(),
                                    static_cast<uint16_t>(count), true);
    ++count;
    return rc;
}

// Takes the oldest picture sample and adds it to the edit unit, after the system item if one is
// wanted. A null triple means the caller does not index the picture: the unit then gets no picture
// info and no index values are handed back.
int CMuxerEngine::AddPictureItem(uint32_t stream_id, CMXFFile& file, mux_track_info& track,
                                 CEditUnit& eu, mux_index_triple* triple, uint32_t* frame_number,
                                 bool with_system_item)
{
    const uint32_t profile = settings_.profile_index;
    // The system item goes in before the picture is taken from the queue, so a failure here leaves
    // the sample queued. DCI profiles get no system item even when the caller asks for one.
    if (with_system_item && !IsDciProfile(profile))
        if (const int rc = AddSystemItem(track, file, eu, true); rc < 0)
            return rc;
    au_struct au = DefaultAuStruct();
    mux_sample_index index;
    OwnedBytes bytes = queues_.Take(stream_id, 0, &au, &index);
    if (!bytes)
        return MUX_E_NO_MEMORY;
    // The frame number comes from the picture's own timestamp. The caller feeds it to
    // TimecodeFrameCount, so it has to be set before the unit is written.
    if (frame_number)
        *frame_number = FrameNumberFromTimestamp(au.pts, settings_.framerate);
    payload_block payload(std::move(bytes), static_cast<uint64_t>(au.size));
    const mux_picture_info info = PictureInfo(au);
    const int rc = eu.AddPictureItem(&track, &payload.block, static_cast<uint32_t>(au.size),
                                     triple ? &info : nullptr);
    if (rc < 0)
        return rc;
    // Index values are handed over only once the item has been added. On an error the caller's
    // triple keeps what it was initialised with.
    if (triple)
        *triple = IndexValues(index);
    return 0;
}

// Adds one sound element, either a single queued sample of the track's channel or a D-10 element
// built from several substreams. It reports no index values, so an indexing caller's triple stays
// at zero.
int CMuxerEngine::AddSoundItem(uint32_t stream_id, CMXFFile& file, mux_track_info& track,
                               CEditUnit& eu)
{
    const mux_engine_stream* stream = Stream(stream_id);
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    au_struct au = DefaultAuStruct();
    OwnedBytes bytes = MakeEmptyBytes();
    // A D-10 sound track with this secondary code takes one sample from every matching substream,
    // not just from its own. The size in au is then that of the built element.
    if (track.essence_type == kEssenceD10Sound && stream->info->secondary_code == 23)
        bytes = BuildD10SoundElement(stream_id, &au);
    else
        bytes = queues_.Take(stream_id, track.channel, &au, nullptr);
    if (!bytes)
        return MUX_E_NO_MEMORY;
    payload_block payload(std::move(bytes), static_cast<uint64_t>(au.size));
    const uint32_t profile = settings_.profile_index;
    // An OP-Atom file holds one sound track, whichever channel of a split
    // stream it carries: its element is number 0, as its track number says
    // (the essence-kind table's rule for the OP-Atom place).
    ElementPlace place;
    place.atom = file.Context()->mode == 1;
    place.count = static_cast<uint8_t>(file.Context()->tracks_in_file_counts[kFileCountSound]);
    place.number = static_cast<uint8_t>(track.channel);
    // For DCI profiles the place follows from the essence type alone and replaces the one worked
    // out from the file and the channel.
    if (IsDciProfile(profile))
        place = DciSoundPlace(track.essence_type);
    return eu.AddSoundItem(&track, &payload.block, static_cast<uint32_t>(au.size), place);
}

// Adds an ANC or VBI element, as the flag anc says. The same flag decides whether the system item
// may carry the track's own label.
int CMuxerEngine::AddDataItem(uint32_t stream_id, CMXFFile& file, mux_track_info& track,
                              CEditUnit& eu, mux_index_triple* triple, bool anc)
{
    // Only operation pattern 2 gets a system item here. If a picture track has already added one
    // to this unit, the call changes nothing.
    if (settings_.operation_pattern == 2)
        if (const int rc = AddSystemItem(track, file, eu, anc); rc < 0)
            return rc;
    au_struct au = DefaultAuStruct();
    mux_sample_index index;
    OwnedBytes bytes = queues_.Take(stream_id, 0, &au, &index);
    if (!bytes)
        return MUX_E_NO_MEMORY;
    payload_block payload(std::move(bytes), static_cast<uint64_t>(au.size));
    const uint32_t size = static_cast<uint32_t>(au.size);
    const int rc = anc ? eu.AddANCDataItem(&track, &payload.block, size)
                       : eu.AddVBIDataItem(&track, &payload.block, size);
    // Only the flags of the sample's index record are passed on. The temporal and key frame
    // offsets of a data element are set to zero.
    if (rc >= 0 && triple)
        *triple = mux_index_triple{0, 0, index.flags};
    return rc;
}

// Sends a track to the adder for its kind. Only pictures set the frame number, and sound ignores
// triple, so callers have to initialise both before the call.
int CMuxerEngine::AddTrackElement(uint32_t stream_id, CMXFFile& file, mux_track_info& track, CEditUnit& eu,
                                  mux_index_triple* triple, uint32_t* frame_number, bool with_system_item)
{
    switch (track.kind) {
    case MUX_TRACK_PICTURE:
        return AddPictureItem(stream_id, file, track, eu, triple, frame_number, with_system_item);
    case MUX_TRACK_SOUND:
        return AddSoundItem(stream_id, file, track, eu);
    case MUX_TRACK_ANC:
    case MUX_TRACK_VBI:
        return AddDataItem(stream_id, file, track, eu, triple, track.kind == MUX_TRACK_ANC);
    default:
        return MUX_E_NOT_IMPLEMENTED;
    }
}

// Builds one element from up to eight channels of PCM: a 4-byte header, then for each sample eight
// 4-byte words, one per channel slot. With 1920 samples that is 4 + 32 * 1920 = 61444 bytes.
// Sources fill the slots in the order given. If no source is usable, the result is empty and the
// size 0.
OwnedBytes MakeD10SoundElement(const std::vector<d10_sound_source>& sources, uint64_t* size)
{
    *size = 0;
    OwnedBytes element = MakeEmptyBytes();
    uint32_t samples = 0;
    uint32_t slot = 0;
    uint8_t valid = 0;
    for (const d10_sound_source& src : sources) {
        const uint32_t channels = src.channels;
        const uint32_t b = src.bytes_per_sample;
        // An unusable source is passed over without using up a slot, so the next usable one moves
        // into its place.
        if (!src.data || src.size == 0 || channels == 0 || b == 0)
            continue;
        // Counts whole samples across all channels; a trailing partial one is dropped. For
        // example, 11520 bytes of 2 channels at 3 bytes give 1920.
        const uint32_t s_c = static_cast<uint32_t>(src.size / (static_cast<uint64_t>(channels) * b));
        if (!element) {
            // The first usable source fixes the length of the element. Later sources that are
            // longer are cut to it, and shorter ones are filled up with zero words.
            samples = s_c;
            *size = 4 + 32 * static_cast<uint64_t>(samples);
            // The zeroed memory matters: slots that no source fills are never written below and
            // have to read as silence. Memory from calloc also has to be paired with the
            // free-based deleter.
            element = OwnedBytes(static_cast<uint8_t*>(std::calloc(*size, 1)), ReleaseWithFree);
            if (!element) {
                *size = 0;
                return MakeEmptyBytes();
            }
        }
        // Slots run on across sources, so two stereo sources fill slots 0 to 3. Channels beyond
        // the eighth slot are left out.
        for (uint32_t c = 0; c < channels && slot < 8; ++c, ++slot) {
            // Each filled slot sets its bit in the header's last byte. Four filled slots give
            // 0x0F.
            valid = static_cast<uint8_t>(valid | (1u << slot));
            for (uint32_t i = 0; i < samples; ++i) {
                uint32_t word = 0;
                // Past the end of a shorter source the audio bits and the slot number stay zero,
                // but slot 0 still gets its periodic mark below.
                if (i < s_c) {
                    const uint8_t* p = src.data + (static_cast<size_t>(i) * channels + c) * b;
                    if (b >= 3) {
                        // The input bytes are little-endian, the first being the lowest. Loading
                        // them from the top down makes the shifts below swap the nibbles into
                        // output order in one step.
                        const uint32_t v = static_cast<uint32_t>(p[0]) << 24 |
                                           static_cast<uint32_t>(p[1]) << 16 |
                                           static_cast<uint32_t>(p[2]) << 8;
                        // Bytes 12 34 56 in slot 7 give v = 0x12345600. Masking and adding the
                        // slot give 0x12740600, which shifted by 4 is 0x27406000. The other
                        // nibbles add 0x00010305, so the word is 0x27416305, written as 27 41 63
                        // 05. The low nibble of the first byte holds the slot number, and the
                        // sample's nibbles follow from the lowest up.
                        word = (((v & ~0xF0F0FFu) | slot << 20) << 4) | ((v >> 12) & 0x0F0F0Fu);
                    } else {
                        // A one-byte sample counts as the low byte of a 16-bit one, with zero for
                        // the high byte. Reading p[1] then would run into the next channel.
                        const uint32_t v = static_cast<uint32_t>(p[0]) << 8 | (b > 1 ? p[1] : 0u);
                        // A 16-bit sample goes into the upper 16 of the 24 audio bits and the
                        // lowest 8 stay zero. Bytes 12 34 in slot 7 give 0x07204000 | 0x00000103 =
                        // 0x07204103, written as 07 20 41 03.
                        word = (((v & ~0xF0F0u) | slot << 12) << 12) | (((v << 8) >> 12) & 0x0F0F0Fu);
                    }
                }
                // Slot 0 is marked at samples 0, 192, 384 and so on, counted afresh in each
                // element. The bit lies just above the three bits of the slot number, so the two
                // never collide.
                if (slot == 0 && i % 192 == 0)
                    word |= 0x08000000u;
                // Skips the header, then whole 32-byte sample rows, then the slots before this
                // one. Sample 2 in slot 3 starts at 4 + 64 + 12 = 80.
                uint8_t* out = element.get() + 4 + 32 * static_cast<size_t>(i) + 4 * slot;
                out[0] = static_cast<uint8_t>(word >> 24);
                out[1] = static_cast<uint8_t>(word >> 16);
                out[2] = static_cast<uint8_t>(word >> 8);
                out[3] = static_cast<uint8_t>(word);
            }
        }
    }
    if (element) {
        element.get()[0] = 0;
        // The sample count is stored low byte first: 1920 is 0x780 and gives 0x80, then 0x07. Only
        // its low 16 bits fit.
        element.get()[1] = static_cast<uint8_t>(samples);
        element.get()[2] = static_cast<uint8_t>(samples >> 8);
        element.get()[3] = valid;
    }
    return element;
}

// Gathers one sample from each substream with the same essence type and sample width as the one
// asked for, and has MakeD10SoundElement interleave them. An unknown stream, or no usable sample
// at all, gives empty bytes.
OwnedBytes CMuxerEngine::BuildD10SoundElement(uint32_t stream_id, au_struct* au)
{
    const mux_engine_stream* asked = Stream(stream_id);
    if (!asked)
        return MakeEmptyBytes();
    const uint32_t type = asked->info->essence_type;
    const uint32_t bytes_per_sample = asked->info->bytes_per_sample;
    // Every substream of that kind gives up its oldest sample, in key order.
    std::vector<OwnedBytes> taken;
    // The sources hold plain pointers into the buffers owned by taken, so taken has to live until
    // the element has been built. Moving an owner into the vector does not move its buffer, which
    // keeps the pointers valid.
    std::vector<d10_sound_source> sources;
    bool first = true;
    try {
        for (const auto& [key, output] : routing_.substream_to_output) {
            const uint32_t sid = static_cast<uint32_t>(key >> 32);
            const mux_engine_stream* s = Stream(sid);
            if (!s || s->info->essence_type != type || s->info->bytes_per_sample != bytes_per_sample)
                continue;
            au_struct unit = DefaultAuStruct();
            OwnedBytes in = queues_.Take(sid, static_cast<uint32_t>(key), &unit, nullptr);
            // The sample has already left the queue at this point. One that fails the test is
            // dropped and adds no channels to the element.
            if (!in || unit.size <= 0 || s->info->channels == 0 || bytes_per_sample == 0)
                continue;
            // The first usable sample lends its timestamps and other details to the whole element.
            // Only the sizes are replaced further down.
            if (first)
                *au = unit;
            first = false;
            sources.push_back({in.get(), static_cast<uint64_t>(unit.size), s->info->channels,
                               bytes_per_sample});
            taken.push_back(std::move(in));
        }
    } catch (const std::bad_alloc&) {
        return MakeEmptyBytes();
    }
    uint64_t size = 0;
    OwnedBytes element = MakeD10SoundElement(sources, &size);
    if (element) {
        // AddSoundItem reads the payload length from au, so the length of the built element has to
        // replace that of the single sample.
        au->size = static_cast<int64_t>(size);
        au->payload_size = size;
    }
    return element;
}

// Interleaves all tracks of a single file: each edit unit gets one element per track and is then
// written whole. The order within a unit is cut the partition if needed, add the elements, prepare
// the delta entries, index, write.
int CMuxerEngine::WriteGeneric()
{
    const uint32_t n = queues_.EditUnitCount();
    if (n == 0)
        return 0;
    if (files_.empty() || streams_.empty())
        return MUX_E_NO_MEMORY;
    CMXFFile& file = *files_.begin()->second;
    mux_file_context& context = *file.Context();
    const uint32_t output = context.output_index;
    const uint32_t profile = settings_.profile_index;
    const layout_profile_row* row = FindLayoutRow(profile);
    // Either the profile's row or the file itself can ask for an index entry per edit unit.
    // Without one, the file relies on a constant edit unit size, which is recorded from the first
    // unit.
    const bool index = (row && row->index_each_edit_unit) || context.index_per_edit_unit != 0;
    mux_track_info* video = nullptr;
    for (const auto& [key, t] : file.Tracks())
        if (t->in_this_file && t->kind == MUX_TRACK_PICTURE) {
            video = t.get();
            break;
        }
    // The reference time of an edit unit comes from the first stream.
    const uint32_t first_stream = streams_.front().info->id;
    int rc = 0;
    for (uint32_t unit = 0; unit < n && rc >= 0; ++unit) {
        std::unique_ptr<CEditUnit> eu(new (std::nothrow) CEditUnit(nullptr));
        if (!eu) {
            rc = MUX_E_NO_MEMORY;
            break;
        }
        eu->SetSettings(file.Layout());
        bool key_frame = true;
        // The timestamp and the group length are read from the front of the queues, so this has to
        // come before the loop below takes the samples away. With no front sample the timestamp is
        // -1.
        const au_struct* front = queues_.FrontSample(first_stream, 0);
        const int64_t time_stamp = front ? front->pts : -1;
        const uint32_t group = video ? queues_.FrontGroupLength(video->stream_track_id - 1) : 0;
        uint32_t frame_number = kNoFrameNumber;
        bool has_video_item = false;
        mux_index_triple video_triple{0, 0, 0};
        for (const auto& [key, t] : file.Tracks()) {
            if (!t->in_this_file)
                continue;
            // Track ids are the stream ids plus one, so one is subtracted to find the stream and
            // its queue.
            const uint32_t sid = t->stream_track_id - 1;
            const mux_engine_stream* stream = Stream(sid);
            if (!stream) {
                rc = MUX_E_BAD_PARAMETER;
                break;
            }
            mux_index_triple triple{0, 0, 0};
            mux_index_triple* values = &triple;
            if (t->kind == MUX_TRACK_PICTURE) {
                // FrontIsI looks at the sample still in the queue, so it has to be asked before
                // AddTrackElement takes it. The partition is cut at this point too, so that the
                // key frame begins the new one.
                key_frame = queues_.FrontIsI(sid, 0);
                if (index && key_frame && CutsAtKeyFrames(profile))
                    rc = file.CutPartition(t->body_sid, t.get(), group);
                values = index ? &triple : nullptr;
            }
            if (rc >= 0)
                rc = AddTrackElement(sid, file, *t, *eu, values, &frame_number, true);
            if (t->kind == MUX_TRACK_PICTURE) {
                has_video_item = rc >= 0;
                video_triple = triple;
            }
            if (rc < 0)
                break;
            if (CBasePartition* header = file.HeaderPartition()) {
                header->CalcTotalLength(true);
                header->GetPack()->CalcTotalLength(true);
            }
            // The unit is not written yet, so an element's position is the file's output position
            // plus the offset of the item just added to the unit. This only holds while the call
            // follows directly on that item.
            RecordIndexEntry(sid, eu->GetLastItemOffset() + file.GetOutputPosition(output),
                             EditUnitDuration(context), time_stamp, key_frame, triple,
                             stream->info->kind == MUX_KIND_VIDEO);
        }
        if (rc >= 0)
            rc = file.PrepareDeltaEntries(eu.get());
        IndexEntry entry;
        // One entry stands for the whole edit unit and takes its values from the video element.
        // Units without video and the AS-11 profiles add none here, which leaves the slice offsets
        // of the entry empty.
        if (rc >= 0 && index && has_video_item && !IsAs11Profile(profile)) {
            entry = ElementIndexEntry(video_triple, file);
            rc = file.GetSliceOffsets(entry, eu.get());
            if (rc >= 0)
                rc = file.AddIndexEntry(entry, nullptr);
        }
        if (rc < 0)
            break;
        rc = file.WriteEditUnit(eu.get(),
                                TimecodeFrameCount(timecode_origin_, frame_number, edit_unit_counter_),
                                drop_frame_state_);
        if (rc < 0)
            break;
        // Recorded once, from the first unit written while the size is still 0, and only for files
        // without an entry per edit unit.
        if (!index && file.LastEditUnitSize() == 0)
            file.SetLastEditUnitSize(static_cast<uint32_t>(eu->GetTotalLength()));
        // The index-file entries learn where their element's slice begins.
        for (const auto& [key, t] : file.Tracks()) {
            // Slice numbers start at 1 and slice_offsets at 0, hence the s - 1. A track with slice
            // number 0, or an entry that was never filled, changes nothing.
            const uint32_t s = t->slice_number;
            if (t->in_this_file && s >= 1 && s <= entry.slice_offsets.size())
                index_.SetLastSliceOffset(t->stream_track_id - 1, entry.slice_offsets[s - 1]);
        }
        // Reached only by units that were written. The counter goes into the timecode calculation
        // of the next unit.
        ++edit_unit_counter_;
    }
    // Also runs when the loop stopped on an error, so the entries recorded up to then are still
    // collected.
    CollectIndexEntries();
    return rc;
}

// Writes each substream into the file it is routed to, all n units of one before the next begins.
// Each edit unit holds a single element and gets no system item from the picture path.
int CMuxerEngine::WriteOPAtomFrames()
{
    const uint32_t n = queues_.EditUnitCount();
    if (n == 0)
        return 0;
    const uint32_t profile = settings_.profile_index;
    for (const auto& [key, output] : routing_.substream_to_output) {
        const uint32_t sid = static_cast<uint32_t>(key >> 32);
        const uint32_t channel = static_cast<uint32_t>(key);
        const mux_engine_stream* stream = Stream(sid);
        CMXFFile* file = File(output);
        if (!stream || !file)
            return MUX_E_NO_MEMORY;
        // The track is looked up by stream id plus one and by channel, since a stream split into
        // channels has one track for each.
        mux_track_info* track = file->FindTrack(sid + 1, channel);
        if (!track)
            return MUX_E_NO_MEMORY;
        // For DCI profiles the kind of track decides and everything but sound is indexed.
        // Otherwise the file's own setting decides.
        const bool index = IsDciProfile(profile) ? track->kind != MUX_TRACK_SOUND
                                                            : file->Context()->index_per_edit_unit != 0;
        for (uint32_t unit = 0; unit < n; ++unit) {
            std::unique_ptr<CEditUnit> eu(new (std::nothrow) CEditUnit(nullptr));
            if (!eu)
                return MUX_E_NO_MEMORY;
            eu->SetSettings(file->Layout());
            mux_index_triple triple{0, 0, 0};
            mux_index_triple* values = nullptr;
            uint32_t frame_number = kNoFrameNumber;
            int rc = 0;
            if (track->kind == MUX_TRACK_PICTURE) {
                if (index && queues_.FrontIsI(sid, 0) && CutsAtKeyFrames(profile))
                    rc = file->CutPartition(track->body_sid, track, 0);
                values = index ? &triple : nullptr;
            } else if (track->kind == MUX_TRACK_ANC || track->kind == MUX_TRACK_VBI) {
                // Data of a fixed element size is indexed, each element in a
                // partition of its own.
                const bool fixed = track->essence_type == kEssenceAncFixed || track->essence_type == kEssenceVbiFixed;
                if (fixed)
                    rc = file->CutPartition(track->body_sid, track, 0);
                values = fixed ? &triple : nullptr;
            }
            if (rc >= 0)
                rc = AddTrackElement(sid, *file, *track, *eu, values, &frame_number, false);
            // The DCI footer index takes its delta entries from the first
            // edit unit.
            if (rc >= 0 && unit == 0 && IsDciProfile(profile))
                rc = file->PrepareDeltaEntries(eu.get());
            // The entry is added after any partition cut and before the write, so that it holds
            // the offset at which this unit will begin. Tracks that reported no index values are
            // entered with zeros.
            if (rc >= 0 && index)
                rc = file->AddIndexEntry(ElementIndexEntry(triple, *file), nullptr);
            if (rc >= 0)
                rc = file->WriteEditUnit(
                    eu.get(),
                    TimecodeFrameCount(timecode_origin_, frame_number,
                                       static_cast<uint32_t>(track->edit_units_written)),
                    drop_frame_state_);
            if (rc < 0)
                return rc;
            if (!index && file->LastEditUnitSize() == 0)
                file->SetLastEditUnitSize(static_cast<uint32_t>(eu->GetTotalLength()));
            ++track->edit_units_written;
        }
    }
    return 0;
}

// Writes the tracks one after another instead of interleaved: a track's n samples go out as a run
// of single-element units in a partition of their own, then the next track follows.
int CMuxerEngine::WriteOP1b()
{
    const uint32_t n = queues_.EditUnitCount();
    if (n == 0)
        return 0;
    for (auto& [output, file] : files_) {
        for (const auto& [key, t] : file->Tracks()) {
            if (!t->in_this_file)
                continue;
            // Whatever index partition is still pending has to go out before the next track opens
            // its own.
            int rc = file->FlushIndexPartition();
            if (rc < 0)
                return rc;
            const uint32_t sid = t->stream_track_id - 1;
            const mux_engine_stream* stream = Stream(sid);
            if (!stream)
                return MUX_E_BAD_PARAMETER;
            const bool index = IsVariableSizeEssence(stream->info->essence_type);
            for (uint32_t unit = 0; unit < n; ++unit) {
                std::unique_ptr<CEditUnit> eu(new (std::nothrow) CEditUnit(nullptr));
                if (!eu)
                    return MUX_E_NO_MEMORY;
                eu->SetSettings(file->Layout());
                eu->SetEssenceType(stream->info->essence_type);
                au_struct au = DefaultAuStruct();
                mux_sample_index sample_index;
                // Only sound streams are queued per channel; every other kind is taken from
                // channel 0.
                const uint32_t channel = t->kind == MUX_TRACK_SOUND ? t->channel : 0;
                OwnedBytes bytes = queues_.Take(sid, channel, &au, &sample_index);
                if (!bytes)
                    return MUX_E_NO_MEMORY;
                payload_block payload(std::move(bytes), static_cast<uint64_t>(au.size));
                const uint32_t size = static_cast<uint32_t>(au.size);
                const mux_picture_info info = PictureInfo(au);
                switch (t->kind) {
                case MUX_TRACK_PICTURE: rc = eu->AddPictureItem(t.get(), &payload.block, size, &info); break;
                case MUX_TRACK_SOUND: rc = eu->AddSoundItem(t.get(), &payload.block, size, 1, 0); break;
                case MUX_TRACK_ANC: rc = eu->AddANCDataItem(t.get(), &payload.block, size); break;
                case MUX_TRACK_VBI: rc = eu->AddVBIDataItem(t.get(), &payload.block, size); break;
                default: rc = MUX_E_NOT_IMPLEMENTED; break;
                }
                // Each run of the track opens its partition.
                if (rc >= 0 && unit == 0)
                    rc = file->OpenIndexPartition(t.get(), eu.get());
                if (rc >= 0 && index)
                    rc = file->AddIndexEntry(ElementIndexEntry(IndexValues(sample_index), *file), t.get());
                if (rc >= 0)
                    rc = file->WriteEditUnit(
                        eu.get(), timecode_origin_ + static_cast<uint32_t>(t->edit_units_written),
                        drop_frame_state_);
                if (rc < 0)
                    return rc;
                // The first counter runs through the whole track and drives its timecode. The
                // second counts towards the current partition.
                ++t->edit_units_written;
                ++t->edit_units_in_partition;
                ++edit_unit_counter_;
            }
        }
    }
    return 0;
}

// Takes n samples of one channel and copies them end to end into a single buffer. If any of them
// cannot be taken, the result is empty and those already taken are freed, so callers test the
// returned pointer and not total.
OwnedBytes JoinSoundSamples(CMuxSampleQueues& queues, uint32_t stream_id, uint32_t channel,
                            uint32_t n, uint64_t* total)
{
    *total = 0;
    std::vector<OwnedBytes> taken;
    std::vector<uint64_t> sizes;
    try {
        for (uint32_t i = 0; i < n; ++i) {
            au_struct au = DefaultAuStruct();
            OwnedBytes bytes = queues.Take(stream_id, channel, &au, nullptr);
            if (!bytes)
                return MakeEmptyBytes();
            // A negative size counts as zero, since the cast to unsigned would otherwise turn it
            // into a huge length.
            const uint64_t size = au.size > 0 ? static_cast<uint64_t>(au.size) : 0;
            taken.push_back(std::move(bytes));
            sizes.push_back(size);
            *total += size;
        }
    } catch (const std::bad_alloc&) {
        return MakeEmptyBytes();
    }
    // Sized from what was taken: samples longer than a nominal frame of
    // sound still fit.
    OwnedBytes joined = AcquireLike(taken.empty() ? nullptr : taken[0].get(),
                                    taken.empty() ? &ReleaseNothing : taken[0].get_deleter(), *total ? *total : 1);
    if (!joined)
        return MakeEmptyBytes();
    uint64_t at = 0;
    for (size_t i = 0; i < taken.size(); ++i) {
        std::memcpy(joined.get() + at, taken[i].get(), sizes[i]);
        at += sizes[i];
    }
    return joined;
}

// Writes one group of edit units, track by track. Pictures and ANC go out as n single units, while
// the sound of the group is joined into one element.
int CMuxerEngine::WriteP2OP1b()
{
    uint32_t n = queues_.EditUnitCount();
    const uint32_t group = p2_op1b_group_size_;
    // A short group waits until more samples arrive, except while finishing. With a group size of
    // 10, 7 queued units write nothing, 23 write 10, and when finishing the 7 go out as they are.
    // A group size of 0 takes everything queued.
    if (!finishing_ && n < group)
        return 0;
    if (group != 0)
        n = std::min(n, group);
    if (n == 0)
        return 0;
    for (auto& [output, file] : files_) {
        for (const auto& [key, tp] : file->Tracks()) {
            mux_track_info* t = tp.get();
            if (!t->in_this_file)
                continue;
            int rc = file->FlushIndexPartition();
            if (rc < 0)
                return rc;
            const uint32_t sid = t->stream_track_id - 1;
            // The file is captured under a name of its own because it comes from a structured
            // binding, which a lambda cannot capture before C++20. A failed allocation comes back
            // as null for the caller to test.
            auto new_unit = [&, this_file = file.get()](uint32_t type) {
                std::unique_ptr<CEditUnit> eu(new (std::nothrow) CEditUnit(nullptr));
                if (eu) {
                    eu->SetSettings(this_file->Layout());
                    eu->SetEssenceType(type);
                }
                return eu;
            };
            if (t->kind == MUX_TRACK_ANC || t->kind == MUX_TRACK_PICTURE) {
                // An ANC track does not depend on a stream: stream stays null, and the unit takes
                // the essence type of the track itself.
                const mux_engine_stream* stream = t->kind == MUX_TRACK_PICTURE ? Stream(sid) : nullptr;
                if (t->kind == MUX_TRACK_PICTURE && !stream)
                    return MUX_E_BAD_PARAMETER;
                for (uint32_t unit = 0; unit < n; ++unit) {
                    std::unique_ptr<CEditUnit> eu =
                        new_unit(stream ? stream->info->essence_type : t->essence_type);
                    if (!eu)
                        return MUX_E_NO_MEMORY;
                    au_struct au = DefaultAuStruct();
                    mux_sample_index index;
                    OwnedBytes bytes = MakeEmptyBytes();
                    if (t->kind == MUX_TRACK_PICTURE || settings_.has_anc) {
                        bytes = queues_.Take(sid, 0, &au, &index);
                        if (!bytes)
                            return MUX_E_NO_MEMORY;
                    } else {
                        // Without ANC input, each edit unit still gets an ANC element, made of two
                        // zero bytes. This keeps the track as long as the picture track.
                        bytes = OwnedBytes(static_cast<uint8_t*>(std::calloc(2, 1)), ReleaseWithFree);
                        au.size = 2;
                        if (!bytes)
                            return MUX_E_NO_MEMORY;
                    }
                    payload_block payload(std::move(bytes), static_cast<uint64_t>(au.size));
                    const uint32_t size = static_cast<uint32_t>(au.size);
                    const mux_picture_info info = PictureInfo(au);
                    rc = t->kind == MUX_TRACK_PICTURE ? eu->AddPictureItem(t, &payload.block, size, &info)
                                                      : eu->AddANCDataItem(t, &payload.block, size);
                    // The first unit of the run opens the partition and supplies the delta
                    // entries, so its element must already have been added.
                    if (rc >= 0 && unit == 0) {
                        rc = file->OpenIndexPartition(t, eu.get());
                        if (rc >= 0)
                            rc = file->PrepareDeltaEntries(eu.get());
                    }
                    uint32_t frame_count = 0, drop = 0;
                    // Only pictures are indexed and carry a timecode; ANC units are written with a
                    // frame count and drop flag of zero.
                    if (rc >= 0 && t->kind == MUX_TRACK_PICTURE) {
                        rc = file->AddIndexEntry(ElementIndexEntry(IndexValues(index), *file), t);
                        frame_count = timecode_origin_ + static_cast<uint32_t>(t->edit_units_written);
                        drop = drop_frame_state_;
                    }
                    if (rc >= 0)
                        rc = file->WriteEditUnit(eu.get(), frame_count, drop);
                    if (rc < 0)
                        return rc;
                    ++t->edit_units_written;
                    ++t->edit_units_in_partition;
                }
            } else if (t->kind == MUX_TRACK_SOUND) {
                const mux_engine_stream* stream = Stream(sid);
                if (!stream)
                    return MUX_E_BAD_PARAMETER;
                std::unique_ptr<CEditUnit> eu = new_unit(stream->info->essence_type);
                if (!eu)
                    return MUX_E_NO_MEMORY;
                // Set before the sound item is added. The joined element covers the whole group,
                // so its length field gets the full eight bytes.
                eu->SetBERLengthSize(8);
                uint64_t total = 0;
                OwnedBytes joined = JoinSoundSamples(queues_, sid, t->channel, n, &total);
                if (!joined)
                    return MUX_E_NO_MEMORY;
                payload_block payload(std::move(joined), total);
                rc = eu->AddSoundItem(t, &payload.block, static_cast<uint32_t>(total), 1, 0);
                if (rc >= 0)
                    rc = file->OpenIndexPartition(t, eu.get());
                if (rc >= 0)
                    rc = file->PrepareDeltaEntries(eu.get());
                if (rc >= 0)
                    rc = file->WriteEditUnit(eu.get(), 0, 0);
                if (rc < 0)
                    return rc;
                // Sound durations count samples, not frames. Ten joined blocks of 1920 samples at
                // 3 bytes are 57600 bytes and add 19200. A stream without a sample width leaves
                // the counters alone.
                const uint64_t bps = stream->info->bytes_per_sample;
                if (bps) {
                    t->edit_units_written += total / bps;
                    t->edit_units_in_partition += total / bps;
                }
            }
        }
    }
    return 0;
}

// Passes each queued sample on as an output sample without building edit units. On the way it
// keeps the track durations up to date in all files. Each substream is drained completely before
// the next one.
int CMuxerEngine::WriteClip()
{
    for (const auto& [key, output] : routing_.substream_to_output) {
        const uint32_t sid = static_cast<uint32_t>(key >> 32);
        const uint32_t channel = static_cast<uint32_t>(key);
        const mux_engine_stream* stream = Stream(sid);
        CMXFFile* file = File(output);
        if (!stream || !file)
            return MUX_E_NO_MEMORY;
        while (queues_.Count(sid, channel) > 0) {
            au_struct au = DefaultAuStruct();
            OwnedBytes bytes = queues_.Take(sid, channel, &au, nullptr);
            if (!bytes)
                break;
            uint64_t units = 0;
            if (stream->info->kind == MUX_KIND_VIDEO) {
                units = 1;
                // Every video sample counts as one edit unit, whatever its size. The sizes are
                // noted with the file.
                file->Context()->clip_frames.Note(au.size);
            } else if (stream->info->kind == MUX_KIND_AUDIO) {
                const uint64_t tracks = au.sound_track_count > 0 ? static_cast<uint64_t>(au.sound_track_count) : 1;
                // A sample of a stream that is not split per channel holds
                // every channel of each sound sample.
                const bool split = (stream->info->stream_flags & 0x80) != 0;
                const uint64_t channels = split || stream->info->channels == 0 ? 1 : stream->info->channels;
                const uint64_t b = stream->info->bytes_per_sample * channels;
                // The payload is divided by its sound tracks, then by the bytes of one sample
                // across the channels it holds. An unsplit stereo sample of 11520 bytes at 3 bytes
                // per sample gives 11520 / 1 / 6 = 1920. A zero width gives 0.
                const uint64_t samples = b ? static_cast<uint64_t>(au.size) / tracks / b : 0;
                // The durations count edit units of the file's edit rate:
                // samples at (sample rate, 1), sound frames at a frame rate.
                uint64_t& before = clip_sound_samples_[key];
                const uint64_t rate = file->Context()->edit_rate;
                const uint64_t num = rate & 0xFFFFFFFFu, den = rate >> 32;
                const auto sample_rate = static_cast<uint64_t>(std::llround(stream->info->sample_rate));
                // Rounds down on the running total, so fractions are carried over and not lost
                // with each sample. At 30000/1001 and 48000 Hz, a first sample of 1601 gives 0
                // units and the next, of 1602, gives 1; after 8008 samples the total is exactly 5.
                // If a rate is missing, the sound samples themselves are counted.
                auto edit_units = [&](uint64_t n) {
                    return num && den && sample_rate ? n * num / (den * sample_rate) : n;
                };
                units = edit_units(before + samples) - edit_units(before);
                before += samples;
            } else {
                return MUX_E_NOT_IMPLEMENTED;
            }
            // Each file's material package carries the tracks of every
            // substream: the one routed here is found by its stream and channel.
            file->AddEditUnits(sid + 1, channel, units);
            // The other files describe this track as well, so they are given the total of the file
            // that holds its essence.
            for (auto& [other_output, other] : files_)
                if (other.get() != file)
                    other->SetTrackDuration(sid + 1, channel, file->TotalEditUnits());
            mux_output_sample sample;
            sample.size = static_cast<uint32_t>(au.size);
            // The buffer changes hands here: its deleter is copied into the sample first, then
            // release() stops bytes from freeing it.
            sample.release = bytes.get_deleter();
            sample.buffer = bytes.release();
            sample.offset = -1;
            sample.output_index = output;
            sample.stream_index = sid;
            sample.access_unit_copy = au;
            sample.access_unit_size = kMuxAccessUnitSize;
            const int rc = muxer_->PushOutputSample(&sample);
            // A buffer still set after the call was not taken over and is freed here. This comes
            // before the error check so that a failed push does not leak it.
            if (sample.buffer)
                sample.release(sample.buffer);
            if (rc < 0)
                return rc;
        }
    }
    return 0;
}

// Writes what is still queued, settles the durations that depend on byte counts, then finishes
// every file. The lock is held throughout, so no other holder of put_lock_ can get in between.
int CMuxerEngine::Finish()
{
    ScopedLock guard(&put_lock_);
    if (edit_unit_writer_ == MuxEditUnitWriter::kNone) {
        ResetBookkeeping();
        return MUX_E_NO_STREAMS;
    }
    int rc = 0;
    // One pass may not empty the queues, since the P2 writer takes at most one group at a time, so
    // passes repeat while units are ready.
    while (IsEditUnitReady()) {
        queues_.Flush();
        // Counted after the flush, so that the comparison below measures only what the writer
        // took.
        const uint64_t before = QueuedSamples();
        if ((rc = WriteEditUnits()) < 0)
            return rc;
        // A pass that takes nothing would pass the readiness test forever.
        if (QueuedSamples() == before)
            break;
    }
    const uint32_t profile = settings_.profile_index;
    if (IsP2AtomProfile(profile)) {
        for (const auto& [key, output] : routing_.substream_to_output) {
            const uint32_t sid = static_cast<uint32_t>(key >> 32);
            const uint32_t channel = static_cast<uint32_t>(key);
            const mux_engine_stream* stream = Stream(sid);
            if (!stream)
                return MUX_E_NO_MEMORY;
            const bool video = stream->info->kind == MUX_KIND_VIDEO;
            // The clip writer counted one edit unit per AVC-Intra frame. A
            // count from the bytes and the nominal sizes (a 512-byte lead-in
            // in the first frame only) overcounts frames that are larger,
            // such as an encoder's that repeats the lead-in in every frame.
            if (video && profile == kProfileP2AvcIntra)
                continue;
            // The duration is the essence bytes divided by the size of one unit, rounded down:
            // 5760 bytes of sound at 3 bytes per sample give 1920. This replaces the duration
            // counted while writing.
            const uint64_t frame = video ? p2_video_frame_bytes_ : p2_audio_bytes_per_sample_;
            const uint64_t bytes = GetEssenceBytes(output);
            if (frame == 0)
                continue;  // no size to count with: the durations stay as written
            // The new duration goes to every file, not only to the one holding the essence, as in
            // WriteClip.
            for (auto& [o, f] : files_)
                f->SetTrackDuration(sid + 1, channel, bytes / frame);
        }
    }
    // The files are finished only after all durations are settled. The first failure ends the
    // loop, and the files after it are not finished.
    for (auto& [output, file] : files_)
        if ((rc = file->Finish()) < 0)
            return rc;
    ResetBookkeeping();
    return rc;
}
