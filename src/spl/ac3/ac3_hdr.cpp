/*
 * Turns the first bytes of an AC-3 or E-AC-3 frame into header fields and the values derived from
 * them. Parse settles the byte order, takes bsid straight from its byte and uses it to choose one
 * of two bit readers, which fill the same object. Both consume fields strictly in stream order, so
 * one omitted or misplaced read shifts every later field. The reader's error state is tested next,
 * then the code ranges, and last come the table lookups and the arithmetic. Two comparison methods
 * tell whether two headers can belong to one stream.
 */
#include "spl/ac3/ac3_hdr.h"

#include "spl/ac3/ac3_frame_size_table.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AC3 {

namespace {

// Covers Parse's direct reads of bytes 0, 1 and 5; a longer header that is cut off shows up as a
// reader error instead.
constexpr std::uint64_t kMinHeaderBytes = 10;
constexpr std::uint32_t kSamplesPerBlock = 256;

// E-AC-3 bsi from strmtyp to the end of the informational metadata flags; the
// rest of the bsi is not read. Returns the audio blocks of the frame.
std::uint32_t ReadEAC3Bsi(SPL::BitstreamReader& r, AC3Hdr& h)
{
    h.strmtyp = static_cast<std::uint8_t>(r.ReadBits(2));
    h.substreamid = static_cast<std::uint8_t>(r.ReadBits(3));
    const std::uint32_t frmsiz = r.ReadBits(11);
    // The field holds the number of 16-bit words less one: 767 gives 768 words, 1536 bytes. The
    // largest code, 2047, gives 4096 bytes, which still fits the field.
    h.frame_size = static_cast<std::uint16_t>((frmsiz + 1) * 2);
    h.fscod = static_cast<std::uint8_t>(r.ReadBits(2));
    std::uint32_t blocks = 6;
    // At the reduced sample rates these two bits are fscod2 and no block count is coded.
    // numblkscod is set to 3, the code for six blocks, so that the mixing metadata below takes its
    // per-block branch.
    if (h.fscod == 3) {
        h.fscod2 = static_cast<std::uint8_t>(r.ReadBits(2));
        h.numblkscod = 3;
    } else {
        h.numblkscod = static_cast<std::uint8_t>(r.ReadBits(2));
        // Codes 0, 1 and 2 stand for 1, 2 and 3 blocks, but 3 stands for 6.
        blocks = h.numblkscod == 3 ? 6 : h.numblkscod + 1u;
    }
    h.acmod = static_cast<std::uint8_t>(r.ReadBits(3));
    h.lfeon = r.ReadBit();
    r.SkipBits(5);  // bsid, read before
    h.dialnorm = static_cast<std::uint8_t>(r.ReadBits(5));
    h.compre = r.ReadBit();
    if (h.compre)
        h.compr = static_cast<std::uint8_t>(r.ReadBits(8));
    if (h.acmod == 0) {
        h.dialnorm2 = static_cast<std::uint8_t>(r.ReadBits(5));
        h.compr2e = r.ReadBit();
        if (h.compr2e)
            h.compr2 = static_cast<std::uint8_t>(r.ReadBits(8));
    }
    // The map exists in dependent substreams alone; the stream descriptor uses it to count the
    // channels they add.
    if (h.strmtyp == 1) {
        h.chanmape = r.ReadBit();
        if (h.chanmape)
            h.chanmap = static_cast<std::uint16_t>(r.ReadBits(16));
    }
    h.mixmdate = r.ReadBit();
    if (h.mixmdate) {
        if (h.acmod > 2) {
            r.SkipBits(2);  // dmixmod
            if (h.acmod & 1)
                r.SkipBits(6);  // ltrtcmixlev, lorocmixlev
        }
        if (h.acmod & 4)
            r.SkipBits(6);  // ltrtsurmixlev, lorosurmixlev
        // The operand order matters: the flag bit is in the stream only when there is an LFE
        // channel, so lfeon must be tested before ReadBit consumes anything.
        if (h.lfeon && r.ReadBit())
            r.SkipBits(5);  // lfemixlevcod
        if (h.strmtyp == 0) {
            h.pgmscle = r.ReadBit();
            if (h.pgmscle)
                r.SkipBits(6);
            if (h.acmod == 0 && r.ReadBit())
                r.SkipBits(6);  // pgmscl2
            h.extpgmscle = r.ReadBit();
            if (h.extpgmscle)
                r.SkipBits(6);
            h.mixdef = static_cast<std::uint8_t>(r.ReadBits(2));
            // Each value has its own payload length. For 3 the length is coded as bytes less two:
            // 0 skips 16 bits, 31 skips 33 bytes.
            if (h.mixdef == 1)
                r.SkipBits(5);
            else if (h.mixdef == 2)
                r.SkipBits(12);
            else if (h.mixdef == 3)
                r.SkipBits((std::uint64_t{r.ReadBits(5)} + 2) * 8);
            if (h.acmod < 2) {
                h.paninfoe = r.ReadBit();
                if (h.paninfoe)
                    r.SkipBits(14);
                if (h.acmod == 0 && r.ReadBit())
                    r.SkipBits(14);  // panmean2, paninfo2
            }
            if (r.ReadBit()) {  // frmmixcfginfoe
                // With a single block the five bits follow directly; with more blocks, each has
                // its own presence flag.
                if (h.numblkscod == 0) {
                    r.SkipBits(5);
                } else {
                    for (std::uint32_t b = 0; b < blocks; ++b)
                        if (r.ReadBit())
                            r.SkipBits(5);
                }
            }
        }
    }
    h.infomdate = r.ReadBit();
    if (h.infomdate) {
        h.bsmod = static_cast<std::uint8_t>(r.ReadBits(3));
        r.SkipBits(2);  // copyrightb, origbs
        if (h.acmod == 2) {
            h.dsurmod = static_cast<std::uint8_t>(r.ReadBits(2));
            r.SkipBits(2);  // dheadphonmod
        }
    }
    return blocks;
}

// Expects the reader just behind the sync word. AC-3 codes no block count, so Parse keeps its
// default of six, and frame size and bit rate are left for Parse to look up from frmsizecod.
void ReadAC3Bsi(SPL::BitstreamReader& r, AC3Hdr& h)
{
    h.crc1 = static_cast<std::uint16_t>(r.ReadBits(16));
    h.fscod = static_cast<std::uint8_t>(r.ReadBits(2));
    h.frmsizecod = static_cast<std::uint8_t>(r.ReadBits(6));
    r.SkipBits(5);  // bsid, read before
    h.bsmod = static_cast<std::uint8_t>(r.ReadBits(3));
    h.acmod = static_cast<std::uint8_t>(r.ReadBits(3));
    // True for acmod 3, 5 and 7, where a centre channel sits beside left and right; mono has no
    // centre level to read.
    if ((h.acmod & 1) && h.acmod != 1)
        h.cmixlev = static_cast<std::uint8_t>(r.ReadBits(2));
    if (h.acmod & 4)
        h.surmixlev = static_cast<std::uint8_t>(r.ReadBits(2));
    if (h.acmod == 2)
        h.dsurmod = static_cast<std::uint8_t>(r.ReadBits(2));
    h.lfeon = r.ReadBit();
    h.dialnorm = static_cast<std::uint8_t>(r.ReadBits(5));
    h.compre = r.ReadBit();
    if (h.compre)
        h.compr = static_cast<std::uint8_t>(r.ReadBits(8));
    h.langcode = r.ReadBit();
    if (h.langcode)
        h.langcod = static_cast<std::uint8_t>(r.ReadBits(8));
}

}  // namespace

void AC3Hdr::Reset()
{
    *this = AC3Hdr();
}

bool AC3Hdr::Parse(const std::uint8_t* data, std::uint64_t length)
{
    // Optional fields are stored only if present, so without this they would keep values from an
    // earlier frame. A failed Parse therefore also discards the previous header.
    Reset();
    if (data == nullptr || length < kMinHeaderBytes) {
        SetStatusNeedMoreData();
        return false;
    }
    std::uint8_t swapped[kSwapLength];
    if (data[0] == 0x0B && data[1] == 0x77) {
        normal_byte_order = 1;
    } else if (data[0] == 0x77 && data[1] == 0x0B) {
        normal_byte_order = 0;
        // Swapping works on whole pairs, so the length is capped and rounded down to even: 200
        // becomes 128, 13 becomes 12. The reader must then see this shorter length, as nothing
        // behind it is filled in.
        length = (length < kSwapLength ? length : kSwapLength) & ~std::uint64_t{1};
        for (std::uint64_t i = 0; i < length; i += 2) {
            swapped[i] = data[i + 1];
            swapped[i + 1] = data[i];
        }
        data = swapped;
    } else {
        SetStatusInvalid(true);
        return false;
    }

    // In both syntaxes 40 bits precede bsid, so it can be read here before it is known which
    // layout applies.
    bsid = static_cast<std::uint8_t>(data[5] >> 3);
    if (bsid > 16) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader r;
    r.Init(data + 2, length - 2);
    std::uint32_t blocks = 6;
    if (IsEAC3())
        blocks = ReadEAC3Bsi(r, *this);
    else
        ReadAC3Bsi(r, *this);
    // Tested before any field is judged, because a truncated header should ask for more data and
    // not be rejected for values read past the end.
    if (r.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    // The six-bit code reaches 63 but the table has 38 rows, so this guards the index below.
    if (!IsEAC3() && frmsizecod > 37) {
        SetStatusInvalid(true);
        return false;
    }

    static constexpr std::uint16_t kRates[3] = {48000, 44100, 32000};
    static constexpr std::uint16_t kHalfRates[3] = {24000, 22050, 16000};
    // Also keeps fscod below 3 for the AC-3 row lookup. fscod2 stays 0 in AC-3, so the IsEAC3 test
    // is what rejects fscod 3 there.
    if (fscod < 3) {
        sample_rate = kRates[fscod];
    } else if (IsEAC3() && fscod2 < 3) {
        sample_rate = kHalfRates[fscod2];
    } else {
        SetStatusInvalid(true);
        return false;
    }
    if (!IsEAC3()) {
        const AC3FrameSizeRow& row = kAC3FrameSizeTable[frmsizecod];
        // Code 28 at 48 kHz finds 768 words: 1536 bytes at 384000 bit/s.
        frame_size = static_cast<std::uint16_t>(row.words[fscod] * 2);
        bit_rate = std::uint32_t{row.kbps} * 1000;
    }
    if (frame_size == 0) {
        SetStatusInvalid(true);
        return false;
    }
    const std::uint64_t samples = std::uint64_t{blocks} * kSamplesPerBlock;
    // Six blocks at 48 kHz are 1536 samples, giving 320000 units or 32 ms; other rates may be
    // truncated.
    frame_duration = samples * 10000000u / sample_rate;
    // E-AC-3 codes no bit rate, so it follows from size and duration: 768 bytes per 1536 samples
    // at 48 kHz is 192000 bit/s.
    if (IsEAC3())
        bit_rate = static_cast<std::uint32_t>(static_cast<float>(sample_rate) /
                                              static_cast<float>(samples) *
                                              static_cast<float>(frame_size) * 8.0f);
    channels = static_cast<std::uint8_t>(kAC3ChannelsPerAcmod[acmod] + lfeon);
    SetStatusValid();
    return true;
}

// Frame size and bit rate are left out, so frames of varying size still count as one format.
bool AC3Hdr::HasSameFormat(const AC3Hdr& other) const
{
    return IsValid() && other.IsValid() && sample_rate == other.sample_rate &&
           normal_byte_order == other.normal_byte_order && channels == other.channels &&
           bsmod == other.bsmod && acmod == other.acmod && dsurmod == other.dsurmod &&
           bsid == other.bsid;
}

// The stream descriptor calls this once both headers have parsed.
bool AC3Hdr::HasSameRateAndOrder(const AC3Hdr& other) const
{
    return sample_rate == other.sample_rate && normal_byte_order == other.normal_byte_order;
}

}  // namespace SPL_AC3
