/*
 * Describes a DV frame from a few fixed byte positions, without decoding picture or sound. The
 * stream-facing parser checks the opening bytes and the size, runs the frame analysis, and then
 * looks up the timecode with the system rate the analysis found. The analysis settles format,
 * geometry and rate first, because the optional rate pack corrects those values and the audio step
 * depends on the number of parts. Results go into structures owned by the caller. The aspect
 * helpers work on video parameters that have already been filled.
 */
#include "spl/dv/dv_info.h"

#include "common/rational.h"

namespace SPL_DV {

namespace {

// Byte offsets inside the first DIF sequence of a frame.
constexpr std::uint64_t kDsfByte = 3;            // bit 7: 625/50 system
constexpr std::uint64_t kTf1Byte = 5;            // bit 7 set: no audio
constexpr std::uint64_t kTf2Byte = 6;            // bit 7 set: no video
constexpr std::uint64_t kVauxSource = 448;       // pack header 0x60
constexpr std::uint64_t kVauxSourceControl = 453;  // pack header 0x61
constexpr std::uint64_t kRatePack = 468;         // pack header 0x64, check byte at +4
constexpr std::uint64_t kAauxSource = 483;       // pack header 0x50
// Where IEC 61834 writers (ffmpeg among them) put the AAUX source pack: the
// fourth audio DIF block of the first sequence. Read when byte 483 holds none.
constexpr std::uint64_t kAauxSourceBlock3 = 80 * 6 + 80 * 16 * 3 + 3;
// The second and third 80-byte DIF blocks, each entered behind its 3-byte ID: 80 + 3 and 160 + 3.
constexpr std::uint64_t kSubcodeBlocks[2] = {83, 163};
// The last of these bytes belong to the 5-byte AAUX pack at 483, which ends before 488.
constexpr std::uint64_t kAnalysedBytes = 488;    // bytes of a part that the analysis reads

// 12 DIF sequences of 150 blocks of 80 bytes; the 60 Hz systems have 10 sequences.
constexpr std::uint32_t kPartBytes50 = 144000;  // one 25 Mb/s frame in a 50 Hz system
constexpr std::uint32_t kPartBytes60 = 120000;

// Equal to one part of a 60 Hz system, the smallest frame there is.
constexpr std::uint64_t kMinFrameBytes = 120000;

// The mask strips flag bits that share the tens digit: 0x69 with mask 3 gives 29, dropping bit 6.
// Digits above 9 are not refused.
std::uint32_t Bcd(std::uint8_t byte, std::uint8_t tens_mask)
{
    return ((byte >> 4) & tens_mask) * 10u + (byte & 0x0Fu);
}

std::uint32_t BcdRate(std::uint32_t code)
{
    return ((code >> 4) & 0x0Fu) * 10u + (code & 0x0Fu);
}

}  // namespace

// Three outcomes: ok; needs_more_data when the buffer is too short; neither when the bytes do not
// describe a supported frame or the pointer is null. After a rejection the output structures may
// be partly filled, so check ok before using them.
DVAnalysis AnalyseFrame(const std::uint8_t* frame, std::uint64_t length, DVVideoParams* video,
                        DVAudioParams* audio, std::uint32_t audio_parts)
{
    DVAnalysis result;
    *video = DVVideoParams{};
    *audio = DVAudioParams{};
    if (frame == nullptr || length < kAnalysedBytes) {
        result.needs_more_data = frame != nullptr;
        return result;
    }
    const std::uint8_t* f = frame;

    // 1. Header DIF block.
    if ((f[0] & 0x70) != 0x10 || (f[kTf2Byte] & 0x80) != 0)
        return result;
    // A first verdict only; the rate pack and the AAUX search can still withdraw it.
    bool audio_present = (f[kTf1Byte] & 0x80) == 0;
    // Starts as interlaced IEC 61834; the steps below overwrite this when they recognise something
    // more specific.
    video->format_kind = 1;
    video->scan_kind = 2;
    // Set when the low three bits of all four bytes equal 1.
    const bool dvcpro =
        (f[4] & 7) == 1 && (f[5] & 7) == 1 && (f[6] & 7) == 1 && (f[7] & 7) == 1;

    // 2. VAUX source and source control packs.
    if (f[kVauxSource] != 0x60 || f[kVauxSourceControl] != 0x61)
        return result;
    const std::uint8_t source_pc3 = f[kVauxSource + 3];
    const bool is50 = (source_pc3 & 0x20) != 0;
    // The system is flagged both in the header block and in the VAUX source pack, and a frame
    // where they disagree is refused.
    if (is50 != ((f[kDsfByte] & 0x80) != 0))
        return result;
    const std::uint8_t stype = source_pc3 & 0x1F;
    const std::uint8_t disp = f[kVauxSourceControl + 2] & 7;
    const std::uint8_t bcs = f[kVauxSourceControl + 3] & 3;

    // System frame rates, 50 Hz first: interlaced systems count frames, the
    // 720p system counts progressive pictures at the field rate.
    struct SystemRate {
        std::uint32_t code, num, den;
    };
    static constexpr SystemRate kFrameRates[2] = {{0x25, 25, 1}, {0x30, 30000, 1001}};
    static constexpr SystemRate kPictureRates[2] = {{0x50, 50, 1}, {0x60, 60000, 1001}};
    const SystemRate* rate_of_system = is50 ? &kFrameRates[0] : &kFrameRates[1];

    // Number of 25 Mb/s parts in the frame; it scales the frame size and can bound the audio
    // search.
    std::uint32_t multiple = 1;
    bool wide = false;
    // Looks at two bits of the signal type: bit 4 set and bit 1 clear. Types 0x14, 0x15 and 0x18
    // pass and are handled; others that pass are refused below.
    if ((source_pc3 & 0x12) == 0x10) {
        // 3. High definition.
        if (stype == 0x14 || stype == 0x15) {
            video->format_kind = 5;
            video->width = 1920;
            video->height = 1080;
            video->scan_kind = 3;
            multiple = 4;
        } else if (stype == 0x18) {
            video->format_kind = 4;
            video->width = 1280;
            video->height = 720;
            video->scan_kind = 1;
            multiple = 2;
            // 720p counts pictures, so the rate doubles from the frame rate to 50 or 60000/1001.
            rate_of_system = is50 ? &kPictureRates[0] : &kPictureRates[1];
        } else {
            return result;
        }
        wide = true;
    } else {
        // 4. Standard definition.
        if (dvcpro || stype == 4) {
            // Type 4 means DVCPRO 50 even without the DVCPRO marks in the header block. Plain IEC
            // 61834 frames skip this check of the type.
            if (stype == 0) {
                video->format_kind = 2;
            } else if (stype == 4) {
                video->format_kind = 3;
                multiple = 2;
            } else {
                return result;
            }
            wide = dvcpro && disp == 2;
        }
        // Outside the DVCPRO rule above, widescreen depends on the display mode together with the
        // two bits in bcs.
        if (!wide)
            wide = (disp == 7 && bcs == 1) || (disp == 2 && bcs == 0) || (disp == 6 && bcs == 1);
        video->width = 720;
        video->height = is50 ? 576 : 480;
    }
    video->aspect_num = wide ? 16 : 4;
    video->aspect_den = wide ? 9 : 3;
    video->system_rate_code = rate_of_system->code;
    video->rate_num = rate_of_system->num;
    video->rate_den = rate_of_system->den;

    // 5. Frame size.
    const std::uint32_t part_bytes = is50 ? kPartBytes50 : kPartBytes60;
    // DVCPRO 50 in a 50 Hz system gives 2 * 144000 = 288000 bytes, 1080 lines at 60 Hz 4 * 120000
    // = 480000.
    video->frame_size = multiple * part_bytes;
    // Stands unless a valid rate pack replaces it.
    video->content_rate_code = video->system_rate_code;

    // 6. Frame-rate pack, when present with a matching check byte.
    const std::uint8_t* rate = f + kRatePack;
    // The check byte is the low byte of the sum XOR 0x55: 0x00, 0x24, 0x00 needs 0x71. A mismatch
    // means the pack is ignored, not that the frame is refused.
    if (rate[0] == 0x64 && ((((rate[1] + rate[2] + rate[3]) & 0xFF) ^ 0x55) == rate[4])) {
        const std::uint8_t pc1 = rate[1];
        const std::uint8_t pc2 = rate[2];
        const std::uint8_t pc3 = rate[3];
        video->rate_den = (pc1 & 0x20) ? 1 : 1001;
        video->rate_pack_flag = (pc1 >> 4) & 1;
        video->content_rate_code = pc2;
        if (video->format_kind == 4) {
            if ((pc2 == 0x25 || pc2 == 0x30) && (pc1 & 3) != 3)
                video->pulldown_kind = 3;
            else if (pc2 == 0x24 && (pc3 & 0x0F) != 15) {
                // Bit 6 picks kind 1 or 2, and the low nibble of the third byte is the phase; in
                // 720p a nibble of 15 means no pulldown.
                video->pulldown_kind = ((pc1 >> 6) & 1) + 1;
                video->pulldown_phase = pc3 & 0x0F;
            }
            // 720p content slower than the picture rate and without pulldown is treated as having
            // no audio.
            if (pc2 != 0x50 && pc2 != 0x60 && video->pulldown_kind == 0)
                audio_present = false;
        } else {
            // These formats count frames, not fields, so the codes 0x50 and 0x60 are halved to
            // match.
            if (pc2 == 0x50)
                video->content_rate_code = 0x25;
            else if (pc2 == 0x60)
                video->content_rate_code = 0x30;
            else if (pc2 == 0x24) {
                video->pulldown_kind = ((pc1 >> 6) & 1) + 1;
                video->pulldown_phase = pc3 & 0x0F;
            }
        }
        // Bit 7 marks progressive content and overrides the scan kind chosen from the format, 1080
        // lines included.
        if (pc1 >= 0x80)
            video->scan_kind = 1;
        // Must follow the bit 5 test above, since it overrides the denominator set there.
        if (pc1 & 0x10) {
            video->rate_den = 1;
            audio_present = false;
        }
    }

    // 7. Frame rate.
    video->frame_rate = BcdRate(video->content_rate_code) * (video->rate_den == 1 ? 1u : 1000u);
    // Native 720p at a lower rate reports the content rate as its system rate. This needs the
    // frame_rate computed just above: code 0x24 with denominator 1001 gives 24000/1001.
    if (video->format_kind == 4 && video->pulldown_kind == 0 &&
        (video->content_rate_code == 0x24 || video->content_rate_code == 0x25 ||
         video->content_rate_code == 0x30)) {
        video->rate_num = video->frame_rate;
        video->system_rate_code = video->content_rate_code;
    }

    // 8. Audio: the AAUX source pack of each examined part adds a pair.
    auto needs_more_data = [&] {
        // Clears both structures so that a caller who retries with more data never sees half a
        // result; ok is still false here.
        result.needs_more_data = true;
        *video = DVVideoParams{};
        *audio = DVAudioParams{};
        return result;
    };
    if (audio_present) {
        if (audio_parts == kAudioPartsOfFrame)
            audio_parts = multiple;
        std::uint32_t sample_rate = 0;
        // Part 0 is examined whatever the bound. After that 2p must stay below it: 4 parts give p
        // = 0 and 1, while 2 parts give p = 0 only.
        for (std::uint32_t p = 0; p == 0 || 2 * p < audio_parts; ++p) {
            const std::uint64_t offset = std::uint64_t(p) * part_bytes;
            // A part not yet in the buffer: no verdict on this data.
            if (offset + kAnalysedBytes > length)
                return needs_more_data();
            // Each part has its own header block, so its audio flag is tested again. Leaving the
            // loop keeps the pairs found so far.
            const std::uint8_t* part = f + offset;
            if ((part[kTf1Byte] & 0x80) != 0)
                break;
            std::uint64_t aaux = kAauxSource;
            if (part[aaux] != 0x50) {
                // Position 480 + 3840 + 3 = 4323 lies beyond the bytes checked above, hence the
                // second length test.
                aaux = kAauxSourceBlock3;
                if (offset + aaux + 5 > length)
                    return needs_more_data();
                if (part[aaux] != 0x50)
                    break;
            }
            // Codes above 2 have no entry in the rate table and end the search.
            const std::uint32_t smp = (part[aaux + 4] >> 3) & 7;
            if (smp > 2)
                break;
            static constexpr std::uint32_t kRates[3] = {48000, 44100, 32000};
            sample_rate = kRates[smp];
            audio->channels += 2;
        }
        audio->sample_rate = sample_rate;
        audio->bits_per_sample = 16;
        audio->bytes_per_sample_frame = audio->channels * 2;
        audio->audio_kind = 4;
        // If part 0 yields no pair, the frame stays ok but is reported as having no audio.
        audio_present = audio->channels > 0;
    }
    result.audio_present = audio_present;
    result.ok = true;
    return result;
}

// The first matching pack wins: once it is found, the inner loop's condition also skips the second
// DIF block. The pointer must not be null.
DVTimecode FindTimecode(const std::uint8_t* frame, std::uint32_t system_rate_code)
{
    DVTimecode tc;
    const std::uint8_t* pack = nullptr;
    for (std::uint64_t start : kSubcodeBlocks) {
        for (std::uint64_t i = 0; i < 6 && pack == nullptr; ++i) {
            // Sync blocks are 8 bytes long, a 3-byte ID followed by the 5-byte pack.
            const std::uint8_t* block = frame + start + 8 * i;
            if (block[3] == 0x13)
                pack = block + 3;
        }
    }
    if (pack == nullptr)
        return tc;
    const std::uint8_t pc1 = pack[1], pc2 = pack[2], pc3 = pack[3], pc4 = pack[4];
    tc.present = true;
    tc.drop_frame = (pc1 >> 6) & 1;
    // The tens masks drop the flag bits above each digit; bit 6 of the first byte, for instance,
    // is the drop-frame flag just read.
    tc.frames = Bcd(pc1, 3);
    tc.seconds = Bcd(pc2, 7);
    tc.minutes = Bcd(pc3, 7);
    tc.hours = Bcd(pc4, 3);
    const std::uint32_t m = tc.hours * 60 + tc.minutes;
    const std::uint32_t s = m * 60 + tc.seconds;
    if (tc.drop_frame) {
        // Equals 30 frames per second minus two per minute, except in each tenth minute. 00:01:00
        // with 2 frames gives 2 * (900 - 1) + 2 = 1800, and 00:10:00 gives 17982.
        tc.frame_count = tc.frames + 2 * (15 * s + m / 10 - m);
    } else {
        const std::uint32_t fps =
            (system_rate_code == 0x25 || system_rate_code == 0x50) ? 25 : 30;
        tc.frame_count = tc.frames + s * fps;
    }
    return tc;
}

// Wrong opening bytes are refused before the size is checked, so the caller does not wait for a
// full frame of data that is not DV.
bool DVInfo::Parse(const std::uint8_t* frame, std::uint64_t size)
{
    BaseHeaderSimple::Reset();
    if (frame == nullptr || size < 3) {
        SetStatusNeedMoreData();
        return false;
    }
    if (frame[0] != 0x1F || frame[1] != 0x07 || frame[2] != 0x00) {
        SetStatusInvalid();
        return false;
    }
    if (size < kMinFrameBytes) {
        SetStatusNeedMoreData();
        return false;
    }
    audio_present = 0;
    // With a bound of 1 just part 0 is searched for audio, so at most two channels are reported.
    const DVAnalysis analysis = AnalyseFrame(frame, size, &video, &audio, 1);
    // Cleared before the verdict is tested, so a refused frame does not keep the timecode of the
    // one before.
    tc_drop_frame = tc_hours = tc_minutes = tc_seconds = tc_frames = 0;
    tc_present = tc_drop_frame_copy = tc_frame_count = 0;
    // The size check above already covers all bytes that part 0 needs, so a failure here means
    // unsuitable data, not short data.
    if (!analysis.ok) {
        SetStatusInvalid();
        return false;
    }
    audio_present = analysis.audio_present ? 1 : 0;
    // Has to follow the analysis, which sets the system rate that decides between 25 and 30 frames
    // per second.
    const DVTimecode tc = FindTimecode(frame, video.system_rate_code);
    if (tc.present) {
        tc_drop_frame = tc.drop_frame;
        tc_frames = tc.frames;
        tc_seconds = tc.seconds;
        tc_minutes = tc.minutes;
        tc_hours = tc.hours;
        tc_present = 1;
        tc_drop_frame_copy = tc_drop_frame;
        tc_frame_count = tc.frame_count;
    }
    SetStatusValid();
    return true;
}

// 16:9 becomes 0x0000000900000010.
std::uint64_t GetDisplayAspectRatio(const DVVideoParams* video)
{
    return static_cast<std::uint64_t>(video->aspect_num) |
           (static_cast<std::uint64_t>(video->aspect_den) << 32);
}

DVSampleAspect ComputeSampleAspectRatio(const DVVideoParams* video)
{
    // Sample aspect is display aspect times height over width: 16:9 at 720x480 gives 7680:6480,
    // reduced to 32:27. The parameters must come from a successful analysis, as default ones give
    // 0:0.
    const Rational r{static_cast<std::int32_t>(video->aspect_num * video->height),
                     static_cast<std::int32_t>(video->aspect_den * video->width)};
    DVSampleAspect out;
    out.aspect = ReduceRationalPacked(&r);
    out.present = 1;
    return out;
}

}  // namespace SPL_DV
