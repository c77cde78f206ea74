/*
 * Walks the elements of one AAC raw data block without producing audio, to move the reader through
 * it and note what the stream carries, such as SBR data, prediction or a program config. Parse
 * loops over element ids and hands channel elements to a Walker, which shares the reader and sets
 * flags in the AACRaw it refers to. Channel elements carry no length, so their fields are decoded
 * just far enough to know their size. What one step stores in ChannelState, such as window layout
 * and section codebooks, steers the steps after it.
 */
#include "spl/aac/aac_raw.h"

#include <algorithm>

#include "spl/aac/aac_ics_tables.h"
#include "spl/aac/aac_sampling_frequency.h"
#include "spl/aac/aac_scalefactor_codebook.h"
#include "spl/aac/aac_spectrum_codebooks.h"

namespace SPL_AAC {

namespace {

enum ElementId : unsigned {
    ID_SCE = 0,
    ID_CPE = 1,
    ID_CCE = 2,
    ID_LFE = 3,
    ID_DSE = 4,
    ID_PCE = 5,
    ID_FIL = 6,
    ID_END = 7,
};

enum ChannelRole : std::uint8_t {
    ROLE_PAIR_FIRST = 1,
    ROLE_PAIR_SECOND = 2,
    ROLE_SINGLE = 3,
    ROLE_LFE = 4,
};

constexpr unsigned kEightShortSequence = 2;
// Section codebook numbers. 1 to 11 carry spectral codewords; 0, 13, 14 and 15 carry none, and
// SectionData rejects 12.
constexpr unsigned kZeroHcb = 0;
constexpr unsigned kNoiseHcb = 13;
constexpr unsigned kIntensityHcb2 = 14;
constexpr unsigned kIntensityHcb = 15;
constexpr unsigned kEscHcb = 11;
constexpr std::size_t kScalefactorLimit = 2 * 121 - 1;
constexpr unsigned kExtSbrData = 13;
constexpr unsigned kExtSbrDataCrc = 14;
constexpr unsigned kMaxSbrPayload = 128;

// The state of one channel of the current element, for one walk. Arrays are
// sized for what the bit widths allow (max_sfb is checked against the band
// table before it indexes anything).
struct ChannelState {
    std::uint32_t objectType = 0;
    std::uint32_t frequencyIndex = 0;
    std::uint8_t role = ROLE_SINGLE;
    unsigned globalGain = 0;
    unsigned windowSequence = 0;
    unsigned windowShape = 0;
    unsigned maxSfb = 0;
    const SwbTable* swb = nullptr;
    unsigned groupLength[9] = {};  // zero-terminated
    unsigned groups = 0;
    std::uint8_t sectionCodebook[8][64] = {};
    std::uint8_t ltpDataPresent = 0;
    std::uint8_t predictorDataPresent = 0;

    bool EightShort() const { return windowSequence == kEightShortSequence; }
};

// Reads the syntax of single channels. After a false return the start of the next element is
// unknown, so the caller must give up the block.
class Walker {
public:
    Walker(SPL::BitstreamReader& reader, AACRaw& raw) : r(reader), m_raw(raw) {}

    bool IcsInfo(ChannelState& ch, ChannelState* second);
    bool ChannelStream(ChannelState& ch, bool commonWindow);

private:
    bool LtpData(ChannelState& ch);
    bool SectionData(ChannelState& ch);
    bool ScaleFactorData(ChannelState& ch);
    bool PulseData(const ChannelState& ch);
    void TnsData(const ChannelState& ch);
    bool SpectralData(const ChannelState& ch);
    bool Codeword(const SpectrumCodebook& book, unsigned cb);

    SPL::BitstreamReader& r;
    AACRaw& m_raw;
};

bool Walker::LtpData(ChannelState& ch)
{
    r.ReadBits(11);  // ltp_lag
    r.ReadBits(3);   // ltp_coef
    r.SkipBits(std::min(ch.maxSfb, kMaxLtpLongSfb));  // ltp_long_used
    m_raw.ltp_data_seen = 1;
    return true;
}

// Reads the window layout. With second given, the pair shares one layout and the second channel
// gets a copy, since ChannelStream will not call this for it. max_sfb is checked here because
// SpectralData later reads offsets[sfb + 1] without a check.
bool Walker::IcsInfo(ChannelState& ch, ChannelState* second)
{
    if (r.ReadBits(1) != 0)  // ics_reserved_bit
        return false;
    ch.windowSequence = r.ReadBits(2);
    ch.windowShape = r.ReadBits(1);
    ch.ltpDataPresent = 0;
    ch.predictorDataPresent = 0;
    ch.groups = 1;
    ch.groupLength[0] = 1;
    ch.groupLength[1] = 0;
    if (second) {
        second->windowSequence = ch.windowSequence;
        second->windowShape = ch.windowShape;
        second->ltpDataPresent = 0;
        second->predictorDataPresent = 0;
    }
    if (ch.EightShort()) {
        ch.maxSfb = r.ReadBits(4);
        const unsigned grouping = r.ReadBits(7);
        // Runs from bit 6 down to 0, after which the unsigned counter wraps and ends the loop. A 1
        // adds the next window to the current group and a 0 opens a new one: 1100101 gives group
        // lengths 3, 1, 2, 2, which sum to 8 windows.
        for (unsigned bit = 6; bit <= 6; --bit) {
            if ((grouping >> bit) & 1) {
                ++ch.groupLength[ch.groups - 1];
            } else {
                ch.groupLength[ch.groups++] = 1;
            }
        }
        ch.groupLength[ch.groups] = 0;
        if (ch.frequencyIndex >= 12)
            return false;
        ch.swb = &kSwbShort[ch.frequencyIndex];
        if (ch.maxSfb > ch.swb->bands)
            return false;
    } else {
        ch.maxSfb = r.ReadBits(6);
        if (ch.frequencyIndex >= 12)
            return false;
        ch.swb = &kSwbLong[ch.frequencyIndex];
        if (ch.maxSfb > ch.swb->bands)
            return false;
        ch.predictorDataPresent = static_cast<std::uint8_t>(r.ReadBits(1));
        if (ch.predictorDataPresent) {
            if (ch.objectType == 1) {  // Main: backward-adaptive prediction
                if (r.ReadBits(1)) {   // predictor_reset
                    const unsigned group = r.ReadBits(5);
                    if (group == 0 || group == 31)
                        return false;
                }
                r.SkipBits(std::min<unsigned>(ch.maxSfb, kPredSfbMax[ch.frequencyIndex]));
                m_raw.predictor_data_seen = 1;
            } else {  // long term prediction
                ch.ltpDataPresent = static_cast<std::uint8_t>(r.ReadBits(1));
                if (ch.ltpDataPresent && !LtpData(ch))
                    return false;
                if (second) {
                    second->ltpDataPresent = static_cast<std::uint8_t>(r.ReadBits(1));
                    // LtpData reads maxSfb, so the second channel needs it before the copy further
                    // down.
                    second->maxSfb = ch.maxSfb;
                    if (second->ltpDataPresent && !LtpData(*second))
                        return false;
                }
            }
        }
    }
    if (second) {
        second->maxSfb = ch.maxSfb;
        second->swb = ch.swb;
        second->groups = ch.groups;
        std::copy(std::begin(ch.groupLength), std::end(ch.groupLength), second->groupLength);
        if (ch.objectType == 1 && !ch.EightShort())
            second->predictorDataPresent = ch.predictorDataPresent;
    }
    return true;
}

// Divides the bands of each group into sections and stores each band's codebook, which
// ScaleFactorData and SpectralData depend on.
bool Walker::SectionData(ChannelState& ch)
{
    const unsigned bits = ch.EightShort() ? 3 : 5;
    const unsigned escape = (1u << bits) - 1;
    for (unsigned g = 0; g < ch.groups; ++g) {
        unsigned k = 0;
        while (k < ch.maxSfb) {
            const unsigned cb = r.ReadBits(4);
            if (cb == 12)
                return false;
            if ((cb == kIntensityHcb || cb == kIntensityHcb2) && ch.role != ROLE_PAIR_SECOND)
                return false;
            unsigned length = 0;
            unsigned increment = 0;
            // A length is a sum of increments that goes on while an increment has all bits set:
            // with 5 bits, 31 then 4 gives 35 bands. Checking the sum in the loop keeps the band
            // index below within maxSfb.
            do {
                increment = r.ReadBits(bits);
                length += increment;
                if (k + length > ch.maxSfb)
                    return false;
            } while (increment == escape);
            for (unsigned sfb = k; sfb < k + length; ++sfb)
                ch.sectionCodebook[g][sfb] = static_cast<std::uint8_t>(cb);
            k += length;
            // A section of length 0 leaves k unchanged, so the loop condition alone does not bound
            // the loop; a failed reader has to end it.
            if (r.HasError())
                return false;
        }
    }
    return true;
}

// Each band with a non-zero codebook has one coded value, mostly a difference to the last value of
// its own kind: scale factor, noise energy or intensity position. The three run on across groups.
bool Walker::ScaleFactorData(ChannelState& ch)
{
    int scaleFactor = static_cast<int>(ch.globalGain);
    int noiseEnergy = static_cast<int>(ch.globalGain) - 90 - 256;
    int intensityPosition = 0;
    bool firstNoise = true;
    for (unsigned g = 0; g < ch.groups; ++g) {
        for (unsigned sfb = 0; sfb < ch.maxSfb; ++sfb) {
            const unsigned cb = ch.sectionCodebook[g][sfb];
            if (cb == kZeroHcb)
                continue;
            // The first noise band of a channel has a plain 9-bit value, so reading a codeword
            // here would lose the bit position. With gain 100 the start is 100 - 90 - 256 = -246,
            // and a read value of 256 makes it 10.
            if (cb == kNoiseHcb && firstNoise) {
                firstNoise = false;
                noiseEnergy += static_cast<int>(r.ReadBits(9));
                continue;
            }
            const int index = DecodeWalk(r, kScalefactorWalk.data(), kScalefactorLimit);
            if (index < 0)
                return false;
            // Index 60 means no change. Index 66 adds 6, so a scale factor of 250 becomes 256 and
            // the channel is rejected.
            const int delta = index - 60;
            if (cb == kNoiseHcb) {
                noiseEnergy += delta;
            } else if (cb == kIntensityHcb || cb == kIntensityHcb2) {
                intensityPosition += delta;
            } else {
                scaleFactor += delta;
                if (scaleFactor > 255)
                    return false;
            }
        }
    }
    // The noise energies and intensity positions are decoded only to stay in
    // step with the bits; nothing uses them.
    (void)noiseEnergy;
    (void)intensityPosition;
    return true;
}

bool Walker::PulseData(const ChannelState& ch)
{
    if (!r.ReadBits(1))
        return true;
    if (ch.EightShort())
        return false;
    // One to four pulses of 9 bits each: a coded 2 means 3 pulses and 27 bits.
    const unsigned pulses = r.ReadBits(2) + 1;
    r.ReadBits(6);  // pulse_start_sfb: read, never used as an index
    r.SkipBits(9u * pulses);  // pulse_offset (5) and pulse_amp (4)
    return true;
}

void Walker::TnsData(const ChannelState& ch)
{
    if (!r.ReadBits(1))
        return;
    const bool shortWindows = ch.EightShort();
    const unsigned windows = shortWindows ? 8 : 1;
    for (unsigned w = 0; w < windows; ++w) {
        const unsigned filters = r.ReadBits(shortWindows ? 1 : 2);
        if (filters == 0)
            continue;
        const unsigned coefRes = r.ReadBits(1);
        for (unsigned f = 0; f < filters; ++f) {
            r.ReadBits(shortWindows ? 4 : 6);  // length
            const unsigned order = r.ReadBits(shortWindows ? 3 : 5);
            if (order == 0)
                continue;
            r.ReadBits(1);  // direction
            const unsigned compress = r.ReadBits(1);
            // A coefficient takes 3 or 4 bits by coefRes, less one if compressed: order 12 with
            // coefRes 1 and compress 1 skips 12 * 3 = 36 bits.
            r.SkipBits(order * (coefRes + 3 - compress));
        }
    }
}

// Reads one codeword with its sign and escape bits. The values are worked out only because each
// non-zero one may have a sign bit and a 16 in codebook 11 has an escape; they are not kept.
bool Walker::Codeword(const SpectrumCodebook& book, unsigned cb)
{
    const int index = DecodeWalk(r, book.walk, book.limit);
    if (index < 0)
        return false;
    unsigned rest = static_cast<unsigned>(index);
    unsigned values[4] = {};
    // The index packs the values as digits in base modulo, the last value lowest. With four values
    // and modulo 3, index 32 gives 1, 0, 1, 2, so three sign bits follow if the book has them.
    for (unsigned i = book.tupleSize; i-- > 0;) {
        values[i] = rest % book.modulo;
        rest /= book.modulo;
    }
    if (!book.hasSignBits)
        return true;
    for (unsigned i = 0; i < book.tupleSize; ++i)
        if (values[i] != 0)
            r.ReadBits(1);
    if (cb == kEscHcb) {
        for (unsigned i = 0; i < book.tupleSize; ++i) {
            if (values[i] != 16)
                continue;
            unsigned ones = 0;
            // A run of ones ended by a zero gives the size: two ones mean 2 + 4 = 6 bits. A ninth
            // one is refused, which also bounds the loop.
            while (r.ReadBits(1)) {
                if (++ones > 8)
                    return false;
            }
            r.ReadBits(ones + 4);
        }
    }
    return true;
}

bool Walker::SpectralData(const ChannelState& ch)
{
    for (unsigned g = 0; g < ch.groups; ++g) {
        for (unsigned sfb = 0; sfb < ch.maxSfb; ++sfb) {
            const unsigned cb = ch.sectionCodebook[g][sfb];
            if (cb == kZeroHcb || cb > kEscHcb)
                continue;
            const SpectrumCodebook& book = kSpectrumCodebooks[cb];
            const unsigned width = ch.swb->offsets[sfb + 1] - ch.swb->offsets[sfb];
            // The windows of a group are coded together: 3 windows of a band 4 wide, coded in
            // pairs, take 3 * 4 / 2 = 6 codewords.
            const unsigned codewords = ch.groupLength[g] * width / book.tupleSize;
            for (unsigned i = 0; i < codewords; ++i)
                if (!Codeword(book, cb))
                    return false;
        }
    }
    return true;
}

// With commonWindow set, IcsInfo must already have filled this channel's layout. The calls follow
// the bit order, and SectionData has to precede ScaleFactorData, which reads the codebooks it
// stores.
bool Walker::ChannelStream(ChannelState& ch, bool commonWindow)
{
    ch.globalGain = r.ReadBits(8);
    if (!commonWindow && !IcsInfo(ch, nullptr))
        return false;
    if (!SectionData(ch) || !ScaleFactorData(ch) || !PulseData(ch))
        return false;
    TnsData(ch);
    if (r.ReadBits(1))  // gain_control_data_present: SSR is not supported
        return false;
    return SpectralData(ch);
}

}  // namespace

AACRaw::AACRaw() : m_sbr(std::make_unique<AACSbrState>()) {}

// Copies the SBR state itself, not the pointer, so that the two objects do not share it.
AACRaw::AACRaw(const AACRaw& other)
    : SPL::BaseHeaderSimple(other),
      sbr_present(other.sbr_present),
      ps_present(other.ps_present),
      program_config_element(other.program_config_element),
      sample_rate(other.sample_rate),
      predictor_data_seen(other.predictor_data_seen),
      ltp_data_seen(other.ltp_data_seen),
      m_sbr(std::make_unique<AACSbrState>(*other.m_sbr))
{
}

AACRaw& AACRaw::operator=(const AACRaw& other)
{
    if (this != &other) {
        SPL::BaseHeaderSimple::operator=(other);
        sbr_present = other.sbr_present;
        ps_present = other.ps_present;
        program_config_element = other.program_config_element;
        sample_rate = other.sample_rate;
        predictor_data_seen = other.predictor_data_seen;
        ltp_data_seen = other.ltp_data_seen;
        *m_sbr = *other.m_sbr;
    }
    return *this;
}

AACRaw::~AACRaw() = default;

// Leaves sbr_present, ps_present and the two seen flags as they are, so they gather what
// successive blocks contain; in the SBR state only headerValid is cleared here.
void AACRaw::Reset()
{
    SPL::BaseHeaderSimple::Reset();
    m_sbr->headerValid = 0;
}

bool AACRaw::Parse(SPL::BitstreamReader& reader, std::uint32_t profile,
                   std::uint32_t sampling_frequency_index)
{
    Reset();
    sample_rate = SamplingFrequencyOf(sampling_frequency_index);
    if (reader.GetRemainingBits() <= 3) {
        SetStatusValid();
        return true;
    }
    Walker walker(reader, *this);
    // The starting value is no channel element, so a fill element at the head of the block is not
    // taken for SBR data.
    unsigned previous = ID_END;
    std::uint8_t payload[kMaxSbrPayload];
    for (;;) {
        const unsigned id = reader.ReadBits(3);
        if (id == ID_END) {
            SetStatusValid();
            return true;
        }
        ChannelState channels[2];
        for (auto& ch : channels) {
            // profile counts from 0, so 0 becomes 1, the Main type that IcsInfo tests for.
            ch.objectType = profile + 1;
            ch.frequencyIndex = sampling_frequency_index;
        }
        bool ok = true;
        switch (id) {
        case ID_SCE:
        case ID_LFE:
            channels[0].role = id == ID_SCE ? ROLE_SINGLE : ROLE_LFE;
            reader.ReadBits(4);  // element_instance_tag
            ok = walker.ChannelStream(channels[0], false);
            break;
        case ID_CPE: {
            channels[0].role = ROLE_PAIR_FIRST;
            channels[1].role = ROLE_PAIR_SECOND;
            reader.ReadBits(4);
            const bool commonWindow = reader.ReadBits(1) != 0;
            if (commonWindow) {
                ok = walker.IcsInfo(channels[0], &channels[1]);
                if (ok) {
                    // The mask follows the shared layout, which gives its size: with value 1, 4
                    // groups of 10 bands take 40 flag bits. Values 0 and 2 have no flags, and 3 is
                    // refused.
                    const unsigned msMask = reader.ReadBits(2);
                    if (msMask == 3)
                        ok = false;
                    else if (msMask == 1)
                        reader.SkipBits(channels[0].groups * channels[0].maxSfb);
                }
            }
            ok = ok && walker.ChannelStream(channels[0], commonWindow) &&
                 walker.ChannelStream(channels[1], commonWindow);
            break;
        }
        // Coupling elements are not walked, and without their length the next element cannot be
        // found, so the block ends as invalid.
        case ID_CCE:
            ok = false;
            break;
        case ID_DSE: {
            reader.ReadBits(4);
            const bool align = reader.ReadBits(1) != 0;
            unsigned count = reader.ReadBits(8);
            if (count == 255)
                count += reader.ReadBits(8);
            if (align) {
                // Alignment is measured from the reader's bit position 0: at position 21, 3 bits
                // are skipped to reach 24.
                const unsigned phase = static_cast<unsigned>(reader.GetBitPosition() % 8);
                if (phase)
                    reader.SkipBits(8 - phase);
            }
            reader.SkipBits(8ull * count);
            break;
        }
        case ID_PCE:
            program_config_element.Parse(reader, 0);
            break;
        case ID_FIL: {
            unsigned count = reader.ReadBits(4);
            // A count of 15 is extended by a further byte, less one: 15 then 10 gives 24, and 15
            // then 0 gives 14.
            if (count == 15)
                count += reader.ReadBits(8) - 1;
            if (count == 0)
                break;
            const unsigned type = reader.ReadBits(4);
            const bool afterChannel = previous == ID_SCE || previous == ID_CPE;
            // SBR data belongs to the channel element directly before it, so a second fill element
            // in a row is passed over.
            if ((type == kExtSbrData || type == kExtSbrDataCrc) && afterChannel &&
                count < kMaxSbrPayload) {
                // The type was the upper half of the first byte. The lower half goes into
                // payload[0], so the remaining count - 1 bytes are read whole.
                payload[0] = static_cast<std::uint8_t>(reader.ReadBits(4));
                for (unsigned i = 1; i < count; ++i)
                    payload[i] = static_cast<std::uint8_t>(reader.ReadBits(8));
                sbr_present = 1;
                AACSbrPayload sbr;
                sbr.elementKind = previous == ID_CPE ? 1 : 0;
                sbr.extensionType = static_cast<std::uint8_t>(type);
                sbr.byteCount = count;
                sbr.bytes = payload;
                // SBR runs at twice the core rate, so a sample_rate of 24000 is passed as 48000.
                ParseSbrPayload(*m_sbr, sbr, 2 * sample_rate);
                if (m_sbr->psFound)
                    ps_present = 1;
            } else {
                reader.SkipBits(8ull * count - 4);
            }
            break;
        }
        default:
            break;
        }
        if (!ok) {
            SetStatusInvalid(true);
            return false;
        }
        previous = id;
        // Fewer than 4 bits cannot hold another element; the last 3 may
        // still be the END element, which is then read so that the reader
        // stands behind it.
        const std::uint64_t left = reader.GetRemainingBits();
        if (left < 4) {
            if (left == 3 && reader.PeekBits(3) == ID_END)
                reader.SkipBits(3);
            SetStatusValid();
            return true;
        }
    }
}

}  // namespace SPL_AAC
