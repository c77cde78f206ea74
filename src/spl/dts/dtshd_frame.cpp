/*
 * Turns raw bytes into a described DTS-HD frame. The frame parser walks the buffer from its start,
 * trying a core frame at each position and then an extension substream, and stores what it finds
 * in the core member and the substream slots. The substream parser checks sync, sizes and CRC
 * before it reads the static fields, the asset descriptors and an optional low-bit-rate header. A
 * false result carries two meanings, told apart by NeedsMoreData: the data is too short, or it
 * does not fit the syntax. The getters combine whichever parts are marked valid, so they make
 * sense after a parse.
 */
#include "spl/dts/dtshd_frame.h"

#include <cstring>

#include "spl/dts/dts_tables.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_DTS {

std::uint32_t SpeakerMaskChannels(std::uint32_t mask)
{
    std::uint32_t n = 0;
    // Mask 0x0F gives 6: bits 0 and 3 add one each, the pair bits 1 and 2 add two each. Bits 16
    // and up count one.
    for (unsigned bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            n += (bit < 16 && (kDTSHDPairMaskBits & (1u << bit))) ? 2 : 1;
    return n;
}

// Works most significant bit first with no final inversion. Run over data followed by its own
// big-endian CRC it gives 0, which is how the substream parser checks a header.
std::uint16_t Crc16(const std::uint8_t* data, std::uint64_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint64_t i = 0; i < length; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (std::uint16_t{data[i]} << 8));
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Reads 8 bytes unconditionally, so the caller must have checked that they exist. The terminating
// zero of the names is not compared.
bool IsDTSHDChunkName(const std::uint8_t* p)
{
    for (const char* name : kDTSHDChunkNames)
        if (std::memcmp(p, name, 8) == 0)
            return true;
    return false;
}

namespace {

// The asset descriptor syntax; the reader stands at its first bit.
void ParseAsset(SPL::BitstreamReader& r, const DTSHDSubStreamHeader& h, DTSHDAssetDescriptor& a,
                unsigned mixOutMaskWidth)
{
    // Fields that the syntax leaves out keep their defaults, not the values of an earlier parse.
    a = DTSHDAssetDescriptor();
    // Sizes and counts are stored minus one, so the 9 bits cover 1 to 512 bytes.
    a.nuAssetDescriptFsize = static_cast<std::uint16_t>(r.ReadBits(9) + 1);
    a.nuAssetIndex = static_cast<std::uint8_t>(r.ReadBits(3));
    if (h.bStaticFieldsPresent) {
        if ((a.bAssetTypeDescrPresent = static_cast<std::uint8_t>(r.ReadBits(1))))
            a.nuAssetTypeDescriptor = static_cast<std::uint8_t>(r.ReadBits(4));
        if ((a.bLanguageDescrPresent = static_cast<std::uint8_t>(r.ReadBits(1))))
            a.LanguageDescriptor = r.ReadBits(24);
        if ((a.bInfoTextPresent = static_cast<std::uint8_t>(r.ReadBits(1)))) {
            a.nuInfoTextByteSize = static_cast<std::uint16_t>(r.ReadBits(10) + 1);
            r.SkipBits(std::uint64_t{a.nuInfoTextByteSize} * 8);
        }
        a.nuBitResolution = static_cast<std::uint8_t>(r.ReadBits(5) + 1);
        a.nuMaxSampleRate = kDTSHDMaxSampleRates[r.ReadBits(4) & 15];
        a.nuTotalNumChs = static_cast<std::uint16_t>(r.ReadBits(8) + 1);
        // The two embedded flags occupy bits only above 2 and above 6 channels. These tests must
        // mirror the syntax exactly, or all later fields shift.
        if (r.ReadBits(1)) {  // bOne2OneMapChannels2Speakers
            if (a.nuTotalNumChs > 2)
                a.bEmbeddedStereoFlag = static_cast<std::uint8_t>(r.ReadBits(1));
            if (a.nuTotalNumChs > 6)
                a.bEmbeddedSixChFlag = static_cast<std::uint8_t>(r.ReadBits(1));
            // The width stays 16 when no activity mask is sent, because the layout masks below are
            // read with it either way. Otherwise it is 4, 8, 12 or 16.
            unsigned maskWidth = 16;
            if (r.ReadBits(1)) {  // bSpkrMaskEnabled
                maskWidth = (r.ReadBits(2) + 1) * 4;
                a.nuSpkrActivityMask = static_cast<std::uint16_t>(r.ReadBits(maskWidth));
            }
            // Three bits allow at most 7 sets, which fits the array of 8.
            const unsigned sets = r.ReadBits(3);
            std::uint32_t layouts[8] = {};
            // All layout masks precede the first remapping set, so they are collected before any
            // is used.
            for (unsigned s = 0; s < sets; ++s)
                layouts[s] = r.ReadBits(maskWidth);
            // The error tests in these loops stop the work early on truncated input, where the
            // counts read are meaningless.
            for (unsigned s = 0; s < sets && !r.HasError(); ++s) {
                const unsigned decChannels = r.ReadBits(5) + 1;
                const std::uint32_t speakers = SpeakerMaskChannels(layouts[s]);
                for (std::uint32_t sp = 0; sp < speakers && !r.HasError(); ++sp) {
                    // One bit per decoded channel, and each set bit brings a 5-bit coefficient:
                    // 0b101 skips 10 bits.
                    const std::uint32_t remap = r.ReadBits(decChannels);
                    for (unsigned b = 0; b < decChannels; ++b)
                        if (remap & (1u << b))
                            r.SkipBits(5);
                }
            }
        } else {
            a.nuRepresentationType = static_cast<std::uint8_t>(r.ReadBits(3));
        }
    }
    // Remembered because a second 8-bit value, for the embedded stereo mix, follows the dialogue
    // normalisation when this flag is set.
    const bool drc = r.ReadBits(1) != 0;
    if (drc)
        r.SkipBits(8);
    if (r.ReadBits(1))
        r.SkipBits(5);  // dialogue normalisation
    if (drc && a.bEmbeddedStereoFlag)
        r.SkipBits(8);
    // The short circuit matters: the presence bit exists only if the substream header enabled
    // mixing metadata, and must not be consumed otherwise.
    if (h.bMixMetadataEnbl && r.ReadBits(1)) {  // bMixMetadataPresent
        r.SkipBits(7);
        const unsigned mixerDrc = r.ReadBits(2);
        // Codes 0 to 2 are followed by 3 bits, code 3 by 8 bits.
        r.SkipBits(mixerDrc < 3 ? 3 : 8);
        const bool perChannel = r.ReadBits(1) != 0;
        // One 6-bit value per output channel or one per configuration: a 6-channel configuration
        // skips 36 bits or 6.
        for (std::uint32_t c = 0; c < h.nuNumMixOutConfigs && !r.HasError(); ++c)
            r.SkipBits(perChannel ? 6ull * h.mix_out_channels[c] : 6);
        // The mixing coefficients cover the full channel set first, then the embedded 6-channel
        // and stereo mixes, in this order.
        std::uint32_t downmixes[3] = {a.nuTotalNumChs, 0, 0};
        unsigned nDownmix = 1;
        if (a.bEmbeddedSixChFlag)
            downmixes[nDownmix++] = 6;
        if (a.bEmbeddedStereoFlag)
            downmixes[nDownmix++] = 2;
        for (std::uint32_t c = 0; c < h.nuNumMixOutConfigs && !r.HasError(); ++c)
            for (unsigned d = 0; d < nDownmix && !r.HasError(); ++d)
                for (std::uint32_t ch = 0; ch < downmixes[d] && !r.HasError(); ++ch) {
                    // One mask per input channel, with a 6-bit coefficient behind each set bit.
                    const std::uint32_t map = r.ReadBits(mixOutMaskWidth);
                    for (unsigned b = 0; b < mixOutMaskWidth; ++b)
                        if (map & (1u << b))
                            r.SkipBits(6);
                }
    }
    // Parsing stops after the coding mode and its mask. The caller moves past the rest of the
    // descriptor using its stated size.
    a.nuCodingMode = static_cast<std::uint8_t>(r.ReadBits(2));
    if (a.nuCodingMode == 0)
        a.nuCoreExtensionMask = static_cast<std::uint16_t>(r.ReadBits(12));
}

// Restarts a reader at a bit offset of the substream.
void Seek(SPL::BitstreamReader& r, const std::uint8_t* data, std::uint64_t length, std::uint64_t bit)
{
    // The byte offset must not exceed the length, since the unsigned subtraction would wrap. The
    // remaining 0 to 7 bits are skipped one level finer: bit 43 starts at byte 5 and skips 3.
    r.Init(data + bit / 8, length - bit / 8);
    r.SkipBits(bit % 8);
}

}  // namespace

void DTSHDSubStreamHeader::Reset()
{
    // Clears the status and the low-bit-rate flag; the other fields keep their old values, so test
    // IsValid before reading them.
    SPL::BaseHeaderSimple::Reset();
    lbr_present = 0;
}

bool DTSHDSubStreamHeader::Parse(const std::uint8_t* data, std::uint64_t length)
{
    Reset();
    // The sync word and the user byte take these 5 bytes. Shorter input asks for more data even if
    // its first bytes already differ from the sync.
    if (data == nullptr || length < 5) {
        SetStatusNeedMoreData();
        return false;
    }
    SPL::BitstreamReader r;
    r.Init(data, length);
    if (r.ReadBits(32) != kSync)
        return false;
    r.SkipBits(8);  // UserDefinedBits
    nExtSSIndex = static_cast<std::uint8_t>(r.ReadBits(2));
    // Selects the long size fields here and for the asset sizes below: 12 instead of 8 bits for
    // the header, 20 instead of 16 for the substream.
    const bool wide = r.ReadBits(1) != 0;
    nuExtSSHeaderSize = r.ReadBits(wide ? 12 : 8) + 1;
    // The CRC reads the whole header, so all of it must be in the buffer first.
    if (r.HasError() || nuExtSSHeaderSize > length) {
        SetStatusNeedMoreData();
        return false;
    }
    nuExtSSFsize = r.ReadBits(wide ? 20 : 16) + 1;
    if (r.HasError() || nuExtSSFsize > length) {
        SetStatusNeedMoreData();
        return false;
    }
    // The CRC runs from byte 5 through the stored checksum at the header's end, so an intact
    // header leaves 0. The size test comes first because the subtraction would wrap below 5.
    if (nuExtSSHeaderSize <= 5 || Crc16(data + 5, nuExtSSHeaderSize - 5) != 0)
        return false;

    bStaticFieldsPresent = static_cast<std::uint8_t>(r.ReadBits(1));
    unsigned mixOutMaskWidth = 0;
    if (bStaticFieldsPresent) {
        // Code 3 has to be refused before the lookup, as the table holds three entries.
        const unsigned clock = r.ReadBits(2);
        if (clock == 3)
            return false;
        reference_clock = kDTSHDReferenceClocks[clock];
        nuExSSFrameDurationCode = static_cast<std::uint8_t>(r.ReadBits(3));
        if (r.ReadBits(1))
            r.SkipBits(36);  // time stamp
        // Both counts are 1 to 8 and so fit the arrays of 8.
        nuNumAudioPresnt = static_cast<std::uint8_t>(r.ReadBits(3) + 1);
        nuNumAssets = static_cast<std::uint8_t>(r.ReadBits(3) + 1);
        // All presentation masks come first, each nExtSSIndex + 1 bits wide; then each set bit
        // brings one byte. At index 2, mask 0b101 skips 16 bits.
        std::uint32_t activeMasks[8] = {};
        for (unsigned p = 0; p < nuNumAudioPresnt; ++p)
            activeMasks[p] = r.ReadBits(nExtSSIndex + 1u);
        for (unsigned p = 0; p < nuNumAudioPresnt; ++p)
            for (unsigned ss = 0; ss <= nExtSSIndex; ++ss)
                if (activeMasks[p] & (1u << ss))
                    r.SkipBits(8);
        bMixMetadataEnbl = static_cast<std::uint8_t>(r.ReadBits(1));
        if (bMixMetadataEnbl) {
            r.SkipBits(2);
            // Kept beyond this block because the asset descriptors read their mixing masks with
            // the same width.
            mixOutMaskWidth = (r.ReadBits(2) + 1) * 4;
            nuNumMixOutConfigs = r.ReadBits(2) + 1;
            for (std::uint32_t c = 0; c < nuNumMixOutConfigs; ++c)
                mix_out_channels[c] = SpeakerMaskChannels(r.ReadBits(mixOutMaskWidth));
        }
    } else {
        // Without static fields the counts are not transmitted, and one presentation with one
        // asset is implied.
        nuNumAudioPresnt = 1;
        nuNumAssets = 1;
    }
    for (unsigned a = 0; a < nuNumAssets; ++a)
        asset_sizes[a] = r.ReadBits(wide ? 20 : 16) + 1;
    if (r.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    // Each descriptor begins where the one before it, by its own size, ends.
    for (unsigned a = 0; a < nuNumAssets; ++a) {
        const std::uint64_t start = r.GetBitPosition();
        ParseAsset(r, *this, assets[a], mixOutMaskWidth);
        const std::uint64_t next = start + std::uint64_t{assets[a].nuAssetDescriptFsize} * 8;
        // Keeps the seek inside the buffer; a descriptor that ends exactly at its end is refused
        // too.
        if (next / 8 >= length)
            return false;
        Seek(r, data, length, next);
    }
    // A low-bit-rate asset 0 begins behind the header with its own sync.
    if (assets[0].nuCodingMode == 2 && nuExtSSHeaderSize + 5 <= length) {
        // The size test above covers the 4 sync bytes and the format byte. A missing sync or a
        // format other than 2 does not fail the substream; lbr_present just stays 0.
        Seek(r, data, length, std::uint64_t{nuExtSSHeaderSize} * 8);
        if (r.ReadBits(32) == kLbrSync) {
            lbr_format_info = static_cast<std::uint8_t>(r.ReadBits(8));
            if (lbr_format_info == 2) {
                lbr_present = 1;
                lbr_sample_rate_code = static_cast<std::uint8_t>(r.ReadBits(8));
                lbr_speaker_mask = static_cast<std::uint16_t>(r.ReadBits(16));
                lbr_version = static_cast<std::uint16_t>(r.ReadBits(16));
                lbr_compressed_flags = static_cast<std::uint8_t>(r.ReadBits(8));
                lbr_bit_rate_msb = static_cast<std::uint8_t>(r.ReadBits(8));
                lbr_original_bit_rate = static_cast<std::uint16_t>(r.ReadBits(16));
                lbr_scaled_bit_rate = static_cast<std::uint16_t>(r.ReadBits(16));
            }
        }
    }
    SetStatusValid();
    return true;
}

void DTSHDFrame::Reset()
{
    SPL::BaseHeaderSimple::Reset();
    // The qualified call runs the base class version, not an override in DTSHdr.
    core.SPL::BaseHeaderSimple::Reset();
    for (auto& s : substreams)
        s.Reset();
    trailing = 0;
}

// A frame is complete when something shows that it has ended: a second core, a repeat of the first
// substream index, a chunk name, or the buffer's end after a substream.
bool DTSHDFrame::Parse(const std::uint8_t* data, std::uint64_t length)
{
    Reset();
    if (data == nullptr) {
        SetStatusNeedMoreData();
        return false;
    }
    bool coreSeen = false, substreamSeen = false;
    int firstIndex = -1;
    std::uint64_t at = 0;
    for (;;) {
        const std::uint8_t* p = data + at;
        const std::uint64_t left = length - at;
        DTSHdr c;
        const bool isCore = left >= 4 && DTSHdr::Is16BitSync(p);
        if (isCore && c.Parse(p, left)) {
            // This core opens the next frame, so it is neither stored nor counted.
            if (coreSeen) {
                SetStatusValid();
                return true;
            }
            // A core has to precede the substreams of its frame.
            if (substreamSeen)
                return false;
            core = c;
            coreSeen = true;
            // At least one byte must follow the core, because what comes next decides whether the
            // frame has extensions. A core that exactly fills the buffer is therefore undecided.
            if (left <= std::uint64_t{c.FSIZE} + 1) {
                SetStatusNeedMoreData();
                return false;
            }
            at += std::uint64_t{c.FSIZE} + 1;
            continue;
        }
        // Without this test a cut-off core would be tried as a substream and could be refused
        // instead of waiting for data.
        if (isCore && c.NeedsMoreData()) {
            SetStatusNeedMoreData();
            return false;
        }
        DTSHDSubStreamHeader s;
        if (!s.Parse(p, left)) {
            if (s.NeedsMoreData()) {
                SetStatusNeedMoreData();
                return false;
            }
            // The parse fails, but the parts already stored stay readable, and this flag tells the
            // caller that they were followed by something else.
            if (coreSeen || substreamSeen)
                trailing = 1;
            return false;
        }
        // The first index marks where a frame starts: 0, 1, 0 ends the frame at the third
        // substream, while 1, 0 is refused.
        if (firstIndex < 0) {
            firstIndex = s.nExtSSIndex;
        } else if (s.nExtSSIndex < firstIndex) {
            return false;
        } else if (s.nExtSSIndex == firstIndex) {
            SetStatusValid();
            return true;
        }
        // The index has two bits, so it stays within the four slots.
        substreams[s.nExtSSIndex] = s;
        substreamSeen = true;
        if (left < s.nuExtSSFsize) {
            SetStatusNeedMoreData();
            return false;
        }
        at += s.nuExtSSFsize;
        const std::uint64_t rest = length - at;
        if (rest == 0 || (rest >= 8 && IsDTSHDChunkName(data + at))) {
            SetStatusValid();
            return true;
        }
    }
}

// Sums the valid parts only, as invalid slots may hold old sizes. FSIZE is stored minus one: 2011
// with a 4096-byte substream gives 6108.
std::uint32_t DTSHDFrame::GetFrameSize() const
{
    std::uint64_t size = core.IsValid() ? std::uint64_t{core.FSIZE} + 1 : 0;
    for (const auto& s : substreams)
        if (s.IsValid())
            size += s.nuExtSSFsize;
    return static_cast<std::uint32_t>(size);
}

// Falls back to slot 0 when no slot is valid, so the caller must still check IsValid. The
// reference points into this frame.
const DTSHDSubStreamHeader& DTSHDFrame::GetFirstSubStream() const
{
    for (const auto& s : substreams)
        if (s.IsValid())
            return s;
    return substreams[0];
}

// The result is in 100 ns units, and 0 when unknown. Without a core, code 1 at 48000 Hz means 1024
// samples, 213333 units after rounding.
std::uint64_t DTSHDFrame::GetFrameDuration() const
{
    if (core.IsValid())
        return core.GetFrameDuration();
    const DTSHDSubStreamHeader& s = GetFirstSubStream();
    if (!s.IsValid() || !s.bStaticFieldsPresent || s.reference_clock == 0)
        return 0;
    return static_cast<std::uint64_t>((s.nuExSSFrameDurationCode + 1) * 512.0 * 10000000.0 / s.reference_clock + 0.5);
}

// Takes the highest of the core rate and the substream reference clocks; the assets' own maximum
// rates play no part. A 44100 Hz core with a 48000 Hz clock gives 48000.
std::uint32_t DTSHDFrame::GetSampleRate() const
{
    std::uint32_t rate = core.IsValid() ? core.sample_rate : 0;
    for (const auto& s : substreams)
        if (s.IsValid() && s.bStaticFieldsPresent && s.reference_clock > rate)
            rate = s.reference_clock;
    return rate == 0 ? 48000 : rate;
}

}  // namespace SPL_DTS
