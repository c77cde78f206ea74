/*
 * Reads a 3D audio configuration strictly in bit order, storing what describes the stream and
 * stepping over the rest. Nothing here can resynchronise inside the payload, so one field read
 * with the wrong width shifts all that follow. Later parts depend on earlier ones: signal groups
 * may copy the reference layout, and the element configurations need the frame length index and
 * the signal totals. Broken values throw Corrupted, which the packet's Parse turns into an invalid
 * status. The comparison operators serve IsEqual, which tells whether two configurations describe
 * the same stream.
 */
#include "spl/mpegh/mpegh_config.h"

#include <algorithm>

#include "spl/mpegh/mpegh_tables.h"

namespace SPL_MPEGH {

namespace {

using Corrupted = SPL::ThrowingBitstreamReader::CorruptedData;

template <std::size_t N>
bool Contains(const std::array<std::uint8_t, N>& table, std::uint32_t value)
{
    return std::find(table.begin(), table.end(), value) != table.end();
}

// Reads one loudspeaker of a flexible layout.
MPEGHSpeakerDescription ReadSpeaker(SPL::ThrowingBitstreamReader& reader, bool angularPrecision)
{
    MPEGHSpeakerDescription s;
    s.isCICPspeakerIdx = reader.ReadBit();
    if (s.isCICPspeakerIdx) {
        s.CICPspeakerIdx = reader.ReadBits(7);
        s.median_plane = Contains(kCicpMedianPlane, s.CICPspeakerIdx) ? 1 : 0;
    } else {
        s.ElevationClass = static_cast<std::uint8_t>(reader.ReadBits(2));
        // Only class 3 carries an explicit angle; the other classes go straight on to the azimuth.
        if (s.ElevationClass == 3) {
            s.ElevationAngleIdx = static_cast<std::uint8_t>(reader.ReadBits(angularPrecision ? 7 : 5));
            // Angle 0 has no direction bit, so ElevationDirection keeps its default of 0.
            if (s.ElevationAngleIdx != 0)
                s.ElevationDirection = reader.ReadBit();
        }
        s.AzimuthAngleIdx = reader.ReadBits(angularPrecision ? 8 : 6);
        // The index counts single degrees with angularPrecision and steps of 5 without it. Index
        // 36 is thus 36 degrees, followed by a direction bit, or 180 degrees, which lies on the
        // median plane and has none.
        const std::uint32_t azimuth = s.AzimuthAngleIdx * (angularPrecision ? 1 : 5);
        if (azimuth != 0 && azimuth != 180) {
            s.AzimuthDirection = reader.ReadBit();
            s.median_plane = 0;
        } else {
            s.median_plane = 1;
        }
    }
    s.isLFE = reader.ReadBit();
    return s;
}

// Hands enhancedNoiseFilling back because a channel pair has one more bit that depends on it.
void ReadCoreConfig(SPL::ThrowingBitstreamReader& reader, bool& enhancedNoiseFilling)
{
    reader.SkipBits(3);  // tw_mdct, fullbandLpd, noiseFilling
    enhancedNoiseFilling = reader.ReadBit() != 0;
    if (enhancedNoiseFilling)
        reader.SkipBits(4 + 5 + 4);  // igfUseEnf .. igfAfterTnsSynth, igfStartIndex, igfStopIndex
}

// Takes 13 bits, plus 5 when the first extra flag is set and 6 when the second is. Both flags come
// before either optional block, so they have to be read together.
void ReadSbrConfig(SPL::ThrowingBitstreamReader& reader)
{
    reader.SkipBits(3 + 4 + 4);  // harmonicSBR, bs_interTes, bs_pvc, dflt_start_freq, dflt_stop_freq
    const bool extra1 = reader.ReadBit() != 0;
    const bool extra2 = reader.ReadBit() != 0;
    if (extra1)
        reader.SkipBits(2 + 1 + 2);
    if (extra2)
        reader.SkipBits(2 + 2 + 1 + 1);
}

// Called only for a nonzero stereoConfigIndex. bsTempShapeConfig is kept, not skipped, because it
// decides whether a last bit follows after all the other fields.
void ReadMps212Config(SPL::ThrowingBitstreamReader& reader, std::uint32_t stereoConfigIndex)
{
    reader.SkipBits(3 + 3);  // bsFreqRes, bsFixedGainDMX
    const std::uint32_t bsTempShapeConfig = reader.ReadBits(2);
    reader.SkipBits(2 + 1);  // bsDecorrConfig, bsHighRateMode
    reader.SkipBits(1);      // bsPhaseCoding
    if (reader.ReadBit())    // bsOttBandsPhasePresent
        reader.SkipBits(5);
    if (stereoConfigIndex == 2 || stereoConfigIndex == 3)
        reader.SkipBits(5 + 1);  // bsResidualBands, bsPseudoLr
    if (bsTempShapeConfig == 2)
        reader.SkipBits(1);  // bsEnvQuantMode
}

}  // namespace

// Compares only the fields that the chosen form of description uses: an index speaker by its
// index, any other by its angles. A direction counts only where a direction bit exists.
bool MPEGHSpeakerDescription::operator==(const MPEGHSpeakerDescription& o) const
{
    if (isCICPspeakerIdx != o.isCICPspeakerIdx)
        return false;
    if (isCICPspeakerIdx)
        return CICPspeakerIdx == o.CICPspeakerIdx && isLFE == o.isLFE;
    if (ElevationClass != o.ElevationClass)
        return false;
    if (ElevationClass == 3 &&
        (ElevationAngleIdx != o.ElevationAngleIdx || (ElevationAngleIdx != 0 && ElevationDirection != o.ElevationDirection)))
        return false;
    // Equal indexes mean equal angles only under the same angularPrecision, which the layout's
    // comparison checks before it compares speakers.
    if (AzimuthAngleIdx != o.AzimuthAngleIdx)
        return false;
    if (!median_plane && AzimuthDirection != o.AzimuthDirection)
        return false;
    return isLFE == o.isLFE;
}

// An angle speaker flips its azimuth side and keeps its elevation. An index speaker moves to its
// neighbour by table, for example 6 to 7 and 7 to 6; an index in neither table comes back
// unchanged.
MPEGHSpeakerDescription MPEGHSpeakerDescription::Mirrored() const
{
    MPEGHSpeakerDescription m = *this;
    if (!isCICPspeakerIdx) {
        m.AzimuthDirection = AzimuthDirection ? 0 : 1;
    } else if (Contains(kCicpMirrorUp, CICPspeakerIdx)) {
        m.CICPspeakerIdx = CICPspeakerIdx + 1;
    } else if (Contains(kCicpMirrorDown, CICPspeakerIdx)) {
        m.CICPspeakerIdx = CICPspeakerIdx - 1;
    }
    return m;
}

// Appends to the lists without clearing them, so it has to run on a fresh object.
void MPEGHSpeakerConfig::Parse(SPL::ThrowingBitstreamReader& reader)
{
    speakerLayoutType = static_cast<std::uint8_t>(reader.ReadBits(2));
    if (speakerLayoutType == 0) {
        // The range keeps the index inside the 21-entry table. A layout whose table entry is 0,
        // such as 8, is refused.
        CICPspeakerLayoutIdx = ReadBitsInRange(reader, 6, 1, 20);
        numSpeakers = kCicpLayoutSpeakers[CICPspeakerLayoutIdx];
        if (numSpeakers == 0)
            throw Corrupted();
        return;
    }
    // The stream holds the count minus 1: a coded 4 means 5 speakers, and the largest count is 31
    // + 255 + 65535 + 1 = 65822. For layout type 3 nothing more is read.
    numSpeakers = static_cast<std::uint32_t>(ReadEscapedValue(reader, 5, 8, 16) + 1);
    if (speakerLayoutType == 1) {
        // Appended one by one: the data, not the declared count, bound the work.
        for (std::uint32_t i = 0; i < numSpeakers; ++i)
            CICPspeakerIdx.push_back(static_cast<std::uint8_t>(reader.ReadBits(7)));
    } else if (speakerLayoutType == 2) {
        angularPrecision = reader.ReadBit();
        // A mirrored speaker counts towards numSpeakers, so the loop tests the list's size and not
        // the number of descriptions read. Two descriptions with the pair bit set fill a count of
        // 4.
        while (speakers.size() < numSpeakers) {
            speakers.push_back(ReadSpeaker(reader, angularPrecision != 0));
            if (!speakers.back().median_plane && reader.ReadBit() != 0)  // alsoAddSymmetricPair
                speakers.push_back(speakers.back().Mirrored());
        }
    }
}

// For type 0 the index settles the speaker count, so comparing the index is enough. Type 3 has no
// list, and equal counts make two such layouts equal.
bool MPEGHSpeakerConfig::operator==(const MPEGHSpeakerConfig& o) const
{
    if (speakerLayoutType != o.speakerLayoutType)
        return false;
    if (speakerLayoutType == 0)
        return CICPspeakerLayoutIdx == o.CICPspeakerLayoutIdx;
    if (numSpeakers != o.numSpeakers)
        return false;
    if (speakerLayoutType == 1)
        return CICPspeakerIdx == o.CICPspeakerIdx;
    if (speakerLayoutType == 2)
        return angularPrecision == o.angularPrecision && speakers == o.speakers;
    return true;
}

// Keeps the element's header fields and steps over its configuration bytes, whatever the type.
void MPEGHExtElementConfig::Parse(SPL::ThrowingBitstreamReader& reader)
{
    usacExtElementType = static_cast<std::uint32_t>(ReadEscapedValue(reader, 4, 8, 16));
    usacExtElementConfigLength = static_cast<std::uint32_t>(ReadEscapedValue(reader, 4, 8, 16));
    usacExtElementDefaultLengthPresent = reader.ReadBit();
    // Stored as the coded value plus 1, so a coded 0 is a length of 1; a field that is not present
    // leaves 0.
    if (usacExtElementDefaultLengthPresent)
        usacExtElementDefaultLength = static_cast<std::uint32_t>(ReadEscapedValue(reader, 8, 16, 0) + 1);
    usacExtElementPayloadFrag = reader.ReadBit();
    reader.SkipBits(std::uint64_t{usacExtElementConfigLength} * 8);
}

// Meaningful once ParseFrameworkConfig has set the four totals. Each is at most 255, so the sum is
// at most 1020 and needs more than 8 bits.
std::uint32_t MPEGHHdr3daConfig::GetSignalCount() const
{
    return std::uint32_t{numAudioChannels} + numAudioObjects + numSAOCTransportChannels + numHOATransportChannels;
}

// Relies on the Reset at the start of Parse: the vectors filled below are only appended to.
void MPEGHHdr3daConfig::ParsePayload(SPL::ThrowingBitstreamReader& reader)
{
    mpegh3daProfileLevelIndication = ReadBitsInRange(reader, 8, 1, 20);
    usacSamplingFrequencyIndex = static_cast<std::uint8_t>(reader.ReadBits(5));
    if (usacSamplingFrequencyIndex == 31) {
        sampling_frequency = reader.ReadBits(24);
        if (sampling_frequency == 0)  // would make every frame duration a division by zero
            throw Corrupted();
    } else {
        // Index 31 was handled above, so 0 to 30 stays inside the table. A reserved index such as
        // 13 yields 0 and is refused.
        sampling_frequency = kSamplingFrequencies[usacSamplingFrequencyIndex];
        if (sampling_frequency == 0)
            throw Corrupted();
    }
    // The upper limit of 4 protects two five-entry table lookups, the one below and the one in
    // ParseDecoderConfig.
    coreSbrFrameLengthIndex = ReadBitsInRange(reader, 3, 0, 4);
    output_frame_length = kOutputFrameLengths[coreSbrFrameLengthIndex];
    reader.SkipBits(1);
    receiverDelayCompensation = reader.ReadBit();
    referenceLayout.Parse(reader);
    ParseFrameworkConfig(reader);
    ParseDecoderConfig(reader);
    usacConfigExtensionPresent = reader.ReadBit();
    if (usacConfigExtensionPresent)
        ParseConfigExtension(reader);
}

void MPEGHHdr3daConfig::ParseFrameworkConfig(SPL::ThrowingBitstreamReader& reader)
{
    // Counted in 32 bits: a count past 255 is a broken configuration.
    std::uint32_t counts[4] = {0, 0, 0, 0};
    const std::uint32_t groups = reader.ReadBits(5) + 1;
    for (std::uint32_t i = 0; i < groups; ++i) {
        MPEGHSignalGroup g;
        // The limit of 3 also keeps the type a valid index into counts.
        g.SignalGroupType = ReadBitsInRange(reader, 3, 0, 3);
        g.bsNumberOfSignals = static_cast<std::uint32_t>(ReadEscapedValue(reader, 5, 8, 16));
        if (g.SignalGroupType == 0) {
            g.differsFromReferenceLayout = reader.ReadBit();
            if (g.differsFromReferenceLayout)
                g.layout.Parse(reader);
            else
                g.layout = referenceLayout;
        } else if (g.SignalGroupType == 2) {
            g.saocDmxLayoutPresent = reader.ReadBit();
            if (g.saocDmxLayoutPresent)
                g.layout.Parse(reader);
        }
        std::uint32_t& count = counts[g.SignalGroupType];
        // Groups of one type add up: two channel groups coded 5 and 1 make 6 + 2 = 8 channels. The
        // check after each group also makes the 8-bit casts below lossless.
        count += g.bsNumberOfSignals + 1;
        if (count > 255)
            throw Corrupted();
        signal_groups.push_back(std::move(g));
    }
    numAudioChannels = static_cast<std::uint8_t>(counts[0]);
    numAudioObjects = static_cast<std::uint8_t>(counts[1]);
    numSAOCTransportChannels = static_cast<std::uint8_t>(counts[2]);
    numHOATransportChannels = static_cast<std::uint8_t>(counts[3]);
}

// Reads every element to reach the configuration extension behind them, but keeps only the first
// one's type and, for an extension element, its configuration. MPEGH3daFrame uses these two for
// its random-access test.
void MPEGHHdr3daConfig::ParseDecoderConfig(SPL::ThrowingBitstreamReader& reader)
{
    // Nonzero for frame length indexes 2 to 4, where the channel elements carry an SBR
    // configuration as well.
    const std::uint8_t sbrRatioIndex = kSbrRatioIndexes[coreSbrFrameLengthIndex];
    const std::uint64_t numElements = ReadEscapedValue(reader, 4, 8, 16) + 1;
    reader.SkipBits(1);  // elementLengthPresent
    for (std::uint64_t e = 0; e < numElements; ++e) {
        const std::uint32_t type = reader.ReadBits(2);
        if (e == 0)
            first_element_type = type;
        bool enf = false;
        switch (type) {
        case 0:
            ReadCoreConfig(reader, enf);
            if (sbrRatioIndex > 0)
                ReadSbrConfig(reader);
            break;
        case 1: {
            ReadCoreConfig(reader, enf);
            if (enf)
                reader.SkipBits(1);  // igfIndependentTiling
            if (sbrRatioIndex > 0) {
                ReadSbrConfig(reader);
                const std::uint32_t stereoConfigIndex = reader.ReadBits(2);
                if (stereoConfigIndex != 0)
                    ReadMps212Config(reader, stereoConfigIndex);
            }
            const std::uint32_t qceIndex = reader.ReadBits(2);
            if (qceIndex > 0) {
                // The shift channels address one of the signals; the width
                // needs at least two of them.
                const std::uint32_t signals = GetSignalCount();
                // Also keeps signals - 1 below from wrapping round when there are no signals.
                if (signals < 2)
                    throw Corrupted();
                // Bits needed for the highest signal number: 24 signals give 23, which takes 5
                // shifts to reach 0, so 5 bits; 2 signals give 1 bit.
                unsigned width = 0;
                for (std::uint32_t v = signals - 1; v != 0; v >>= 1)
                    ++width;  // floor(log2(signals - 1)) + 1
                if (reader.ReadBit())
                    reader.SkipBits(width);
                if (reader.ReadBit())
                    reader.SkipBits(width);
            }
            if (sbrRatioIndex == 0 && qceIndex == 0)
                reader.SkipBits(1);  // lpdStereoIndex
            break;
        }
        case 2:
            break;
        default:
            // A two-bit type leaves only 3, ID_USAC_EXT, for this case. Later extension elements
            // are parsed into a temporary just to consume their bits.
            if (e == 0)
                first_ext.Parse(reader);
            else
                MPEGHExtElementConfig().Parse(reader);
            break;
        }
    }
}

void MPEGHHdr3daConfig::ParseConfigExtension(SPL::ThrowingBitstreamReader& reader)
{
    // Up to 274 extensions: the loop runs over the count read, which the
    // record keeps to 255.
    const std::uint64_t count = ReadEscapedValue(reader, 2, 4, 8) + 1;
    config_extension.numConfigExtensions = static_cast<std::uint8_t>(count > 255 ? 255 : count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t type = ReadEscapedValue(reader, 4, 8, 16);
        const std::uint64_t length = ReadEscapedValue(reader, 4, 8, 16);
        // Type 7 lists compatible profile-level sets, with the count coded minus 1: a 4-bit value
        // of 1 means two bytes follow. Several such extensions add to the same list.
        if (type == 7) {
            const std::uint32_t sets = reader.ReadBits(4) + 1;
            reader.SkipBits(4);
            for (std::uint32_t k = 0; k < sets; ++k)
                config_extension.compatible_sets.push_back(static_cast<std::uint8_t>(reader.ReadBits(8)));
        } else {
            reader.SkipBits(length * 8);
        }
    }
}

// Two configurations that are both invalid count as equal, whatever their fields hold. The
// contents of config_extension take no part.
bool MPEGHHdr3daConfig::IsEqual(const MPEGHHdr3daConfig& o) const
{
    if (IsValid() != o.IsValid())
        return false;
    if (!IsValid())
        return true;
    if (mpegh3daProfileLevelIndication != o.mpegh3daProfileLevelIndication ||
        usacSamplingFrequencyIndex != o.usacSamplingFrequencyIndex || sampling_frequency != o.sampling_frequency ||
        coreSbrFrameLengthIndex != o.coreSbrFrameLengthIndex || output_frame_length != o.output_frame_length ||
        receiverDelayCompensation != o.receiverDelayCompensation)
        return false;
    if (!(referenceLayout == o.referenceLayout) || numAudioChannels != o.numAudioChannels ||
        numAudioObjects != o.numAudioObjects || numSAOCTransportChannels != o.numSAOCTransportChannels ||
        numHOATransportChannels != o.numHOATransportChannels || signal_groups.size() != o.signal_groups.size())
        return false;
    // The sizes were found equal above, so one index serves both lists. Order matters: the same
    // groups in another order are a different configuration.
    for (std::size_t i = 0; i < signal_groups.size(); ++i) {
        const MPEGHSignalGroup& a = signal_groups[i];
        const MPEGHSignalGroup& b = o.signal_groups[i];
        if (a.SignalGroupType != b.SignalGroupType || a.bsNumberOfSignals != b.bsNumberOfSignals)
            return false;
        if (a.SignalGroupType == 0 &&
            (a.differsFromReferenceLayout != b.differsFromReferenceLayout || !(a.layout == b.layout)))
            return false;
        // A type 2 group has a layout of its own only when the flag is set, so the layouts are
        // compared only then.
        if (a.SignalGroupType == 2 && (a.saocDmxLayoutPresent != b.saocDmxLayoutPresent ||
                                       (a.saocDmxLayoutPresent && !(a.layout == b.layout))))
            return false;
    }
    if (first_element_type != o.first_element_type)
        return false;
    // first_ext is filled only when the first element is an extension, and then its type alone is
    // compared.
    return first_element_type != ID_USAC_EXT || first_ext.usacExtElementType == o.first_ext.usacExtElementType;
}

}  // namespace SPL_MPEGH
