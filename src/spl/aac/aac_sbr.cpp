/*
 * Reads one SBR payload to find the band counts and spot a parametric-stereo extension; the
 * decoded scale factors are dropped. ParseSbrPayload takes the optional header and has
 * DeriveSbrBands turn its fields into band counts, then SbrReader walks the channel data. The grid
 * and delta flags kept in AACSbrState decide how many codewords follow, so the fields must be
 * consumed in stream order and at their exact widths to reach the extended data at the end. The
 * state also carries the band counts from call to call, which lets a payload without a header use
 * those of an earlier one.
 */
#include "spl/aac/aac_sbr.h"

#include <algorithm>
#include <cmath>

#include "spl/aac/aac_sbr_codebooks.h"
#include "spl/aac/aac_sbr_frequency_tables.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AAC {

namespace {

constexpr int kMaxBands = 64;

// log2(i) for i = 0 to 64 (log2(0) kept as 0) and 1/i for i = 1 to 54, in
// single precision, as the band derivation uses them.
struct SbrMathTables {
    float log2[65];
    float inverse[55];
    SbrMathTables()
    {
        log2[0] = 0.0f;
        for (int i = 1; i <= 64; ++i)
            log2[i] = static_cast<float>(std::log2(static_cast<double>(i)));
        // Fills slot 0 so that the divisor itself is the index; GeometricWidths refuses a0 and n
        // below 1 and never reads it.
        inverse[0] = 0.0f;
        for (int i = 1; i <= 54; ++i)
            inverse[i] = 1.0f / static_cast<float>(i);
    }
};

const SbrMathTables& MathTables()
{
    // Built on the first call; C++ makes this initialisation thread-safe, and later calls share
    // the same constant tables.
    static const SbrMathTables tables;
    return tables;
}

int RateIndex(std::uint32_t rate)
{
    // The position found also picks the row in kSbrStartBand and kSbrStopMin, so the three tables
    // must keep the same order of rates.
    for (std::size_t i = 0; i < kSbrRates.size(); ++i)
        if (kSbrRates[i] == rate)
            return static_cast<int>(i);
    return -1;
}

int RoundHalfUp(float x)
{
    // The cast truncates toward zero, so this rounds properly only for x that is not negative; 2.5
    // gives 3.
    return static_cast<int>(x + 0.5f);
}

// n band widths between a0 and a1 growing by a constant ratio, sorted
// ascending. False when the ratio cannot be formed from the tables.
bool GeometricWidths(int a0, int a1, int n, int* widths)
{
    // The reciprocal table ends at 54, which limits both the lower border and the number of bands.
    if (a0 < 1 || a0 > 54 || n < 1 || n > 54 || n > kMaxBands)
        return false;
    const auto& t = MathTables();
    // q is the n-th root of a1 / a0, so n multiplications lead from a0 to a1.
    const float q = std::pow(static_cast<float>(a1) * t.inverse[a0], t.inverse[n]);
    float x = static_cast<float>(a0);
    int previous = a0;
    for (int i = 0; i < n; ++i) {
        x *= q;
        // Only the borders are rounded while x keeps its fraction, so errors do not add up and the
        // widths sum to a1 - a0. From 32 to 64 in 13 steps the borders run 34, 36, 38 and so on,
        // giving seven widths of 2 and six of 3.
        const int rounded = RoundHalfUp(x);
        widths[i] = rounded - previous;
        previous = rounded;
    }
    std::sort(widths, widths + n);
    return true;
}

int BandsOfRegion(int bandsPerOctave, int a0, int a1, float warp)
{
    // Halving before the rounding and doubling after it makes the count even. With 10 bands per
    // octave, 16 to 32 gives 10 bands; 32 to 48 gives 6 at warp 1.0 but 4 at warp 0.769.
    const auto& t = MathTables();
    return 2 * RoundHalfUp(static_cast<float>(bandsPerOctave) * (t.log2[a1] - t.log2[a0]) *
                           warp / 2.0f);
}

bool MasterTable(const AACSbrState& s, int k0, int k2, int* master, int& bands)
{
    int widths[kMaxBands * 2] = {};
    if (s.bs_freq_scale == 0) {
        const int dk = s.bs_alter_scale ? 2 : 1;
        // Both forms yield an even count, so the bands may miss k2 by a little. For k0 = 16 and k2
        // = 39 with bs_alter_scale set, 12 bands of 2 reach 40, the difference is -1 and the first
        // band shrinks to 1.
        bands = s.bs_alter_scale ? (((k2 - k0) / 2 + 1) & ~1) : ((k2 - k0) & ~1);
        if (bands <= 0 || bands > kMaxBands)
            return false;
        for (int i = 0; i < bands; ++i)
            widths[i] = dk;
        int difference = k2 - (k0 + bands * dk);
        // Spread the remainder one line at a time: widen from the last band
        // backwards, narrow from the first band forwards.
        for (int i = bands - 1; difference > 0 && i >= 0; --i, --difference)
            ++widths[i];
        for (int i = 0; difference < 0 && i < bands; ++i, ++difference)
            --widths[i];
    } else {
        static constexpr int kBandsPerOctave[4] = {0, 12, 10, 8};
        const int bpo = kBandsPerOctave[s.bs_freq_scale & 3];
        // Integer form of k2 / k0 <= 2.2449. Up to that ratio one region covers the range; above
        // it the range is split one octave above k0.
        if (10000 * k2 <= 22449 * k0) {
            bands = BandsOfRegion(bpo, k0, k2, 1.0f);
            // The widths are sorted, so checking the first one is enough to detect an empty band.
            if (bands <= 0 || bands > kMaxBands || !GeometricWidths(k0, k2, bands, widths) ||
                widths[0] == 0)
                return false;
        } else {
            const int k1 = 2 * k0;
            const int bands0 = BandsOfRegion(bpo, k0, k1, 1.0f);
            const int bands1 =
                BandsOfRegion(bpo, k1, k2, s.bs_alter_scale ? 0.76904296875f : 1.0f);
            if (bands0 <= 0 || bands1 <= 0 || bands0 + bands1 > kMaxBands)
                return false;
            int* widths1 = widths + bands0;
            if (!GeometricWidths(k0, k1, bands0, widths) || widths[0] == 0 ||
                !GeometricWidths(k1, k2, bands1, widths1))
                return false;
            // Widths should not drop where the regions meet. The smallest upper band grows at the
            // expense of the largest, which keeps the sum and therefore k2; half their spread is
            // the limit, so the two cannot swap order. With 4 below and upper widths from 2 to 9,
            // the change is 2, giving 4 and 7.
            if (widths1[0] < widths[bands0 - 1]) {
                const int change = std::min(widths[bands0 - 1] - widths1[0],
                                            (widths1[bands1 - 1] - widths1[0]) / 2);
                widths1[0] += change;
                widths1[bands1 - 1] -= change;
                std::sort(widths1, widths1 + bands1);
            }
            bands = bands0 + bands1;
        }
    }
    master[0] = k0;
    for (int i = 0; i < bands; ++i)
        master[i + 1] = master[i] + widths[i];
    return true;
}

// Bits of bs_pointer: ceil(log2(bs_num_env + 1)).
unsigned PointerBits(int envelopes)
{
    // One envelope needs 1 bit, four envelopes need 3.
    unsigned bits = 0;
    while ((1 << bits) < envelopes + 1)
        ++bits;
    return bits;
}

// Walks the channel data over a borrowed reader and state. Grid must run before Dtdf, and both
// before Envelope and Noise, because each step takes its loop counts from what the earlier ones
// stored. A false result means the position in the stream is lost and the rest of the payload is
// skipped.
struct SbrReader {
    SPL::BitstreamReader& reader;
    AACSbrState& s;

    // Returns false when the grid holds more envelopes than the state keeps.
    bool Grid(int ch)
    {
        const unsigned frameClass = reader.ReadBits(2);
        int envelopes = 0;
        switch (frameClass) {
        case 0: {  // FIXFIX
            // Yields 1, 2, 4 or 8 envelopes; 8 exceeds the state arrays and is refused before
            // anything is stored.
            envelopes = 1 << reader.ReadBits(2);
            if (envelopes > AACSbrState::kMaxEnvelopes)
                return false;
            // A lone envelope in a fixed grid is coded at 1.5 dB resolution whatever the header
            // said, which changes the codebooks and start value width in Envelope.
            if (envelopes == 1)
                s.bs_amp_res = 0;
            const int res = static_cast<int>(reader.ReadBits(1));
            for (int e = 0; e < envelopes; ++e)
                s.bs_freq_res[ch][e] = res;
            break;
        }
        case 1:    // FIXVAR: borders from the frame's end, resolutions reversed
        case 2: {  // VARFIX
            reader.ReadBits(2);  // bs_var_bord_1 / bs_var_bord_0
            const int relative = static_cast<int>(reader.ReadBits(2));
            // Two bits give at most 3 relative borders, hence at most 4 envelopes, which fit the
            // arrays without a check.
            envelopes = relative + 1;
            reader.SkipBits(2u * relative);
            reader.ReadBits(PointerBits(envelopes));
            for (int e = 0; e < envelopes; ++e) {
                const int res = static_cast<int>(reader.ReadBits(1));
                s.bs_freq_res[ch][frameClass == 1 ? envelopes - 1 - e : e] = res;
            }
            break;
        }
        default: {  // VARVAR
            reader.ReadBits(2);  // bs_var_bord_0
            reader.ReadBits(2);  // bs_var_bord_1
            const int relative0 = static_cast<int>(reader.ReadBits(2));
            const int relative1 = static_cast<int>(reader.ReadBits(2));
            // Can reach 3 + 3 + 1 = 7, so this class needs the limit check.
            envelopes = relative0 + relative1 + 1;
            if (envelopes > AACSbrState::kMaxEnvelopes)
                return false;
            reader.SkipBits(2u * relative0 + 2u * relative1);
            reader.ReadBits(PointerBits(envelopes));
            for (int e = 0; e < envelopes; ++e)
                s.bs_freq_res[ch][e] = static_cast<int>(reader.ReadBits(1));
            break;
        }
        }
        s.bs_num_env[ch] = envelopes;
        s.bs_num_noise[ch] = envelopes > 1 ? 2 : 1;
        return true;
    }

    void CopyGrid()
    {
        // A coupled pair sends one grid for both channels. Dtdf, Envelope and Noise index by
        // channel, so channel 1 needs its own copy before they run.
        s.bs_num_env[1] = s.bs_num_env[0];
        s.bs_num_noise[1] = s.bs_num_noise[0];
        for (int e = 0; e < AACSbrState::kMaxEnvelopes; ++e)
            s.bs_freq_res[1][e] = s.bs_freq_res[0][e];
    }

    void Dtdf(int ch)
    {
        for (int e = 0; e < s.bs_num_env[ch]; ++e)
            s.bs_df_env[ch][e] = static_cast<int>(reader.ReadBits(1));
        for (int n = 0; n < s.bs_num_noise[ch]; ++n)
            s.bs_df_noise[ch][n] = static_cast<int>(reader.ReadBits(1));
    }

    // Each noise band has a 2-bit inverse filtering mode.
    void Invf() { reader.SkipBits(2u * static_cast<unsigned>(s.NQ)); }

    // False when a codeword leaves its tree.
    bool Codewords(const SbrCodebook& book, int count)
    {
        for (int i = 0; i < count; ++i)
            if (DecodeTree(reader, book.tree, book.pairs) < 0)
                return false;
        return true;
    }

    bool Envelope(int ch, bool balance)
    {
        const bool fine = s.bs_amp_res == 0;
        const SbrCodebook& timeBook = balance ? (fine ? kSbrTEnvBal15 : kSbrTEnvBal30)
                                              : (fine ? kSbrTEnv15 : kSbrTEnv30);
        const SbrCodebook& freqBook = balance ? (fine ? kSbrFEnvBal15 : kSbrFEnvBal30)
                                              : (fine ? kSbrFEnv15 : kSbrFEnv30);
        const unsigned startBits = balance ? (fine ? 6 : 5) : (fine ? 7 : 6);
        for (int e = 0; e < s.bs_num_env[ch]; ++e) {
            // The resolution flag picks the high or low band table, and with it the number of
            // values in this envelope.
            const int bands = s.bs_freq_res[ch][e] ? s.NHigh : s.NLow;
            if (s.bs_df_env[ch][e]) {
                if (!Codewords(timeBook, bands))
                    return false;
            } else {
                // Coding along frequency starts with a plain value for the first band, leaving one
                // codeword fewer than there are bands.
                reader.ReadBits(startBits);
                if (!Codewords(freqBook, bands - 1))
                    return false;
            }
        }
        return true;
    }

    bool Noise(int ch, bool balance)
    {
        for (int n = 0; n < s.bs_num_noise[ch]; ++n) {
            if (s.bs_df_noise[ch][n]) {
                if (!Codewords(balance ? kSbrTNoiseBal30 : kSbrTNoise30, s.NQ))
                    return false;
            } else {
                reader.ReadBits(5);
                // Noise floors coded along frequency share the 3.0 dB envelope books; only the
                // time direction has noise books of its own.
                if (!Codewords(balance ? kSbrFEnvBal30 : kSbrFEnv30, s.NQ - 1))
                    return false;
            }
        }
        return true;
    }

    void Harmonics()
    {
        // One flag, then one bit per high resolution band if it is set.
        if (reader.ReadBits(1))
            reader.SkipBits(static_cast<unsigned>(s.NHigh));
    }

    void ExtendedData()
    {
        if (!reader.ReadBits(1))
            return;
        unsigned size = reader.ReadBits(4);
        // 15 is an escape: the next byte is added, so sizes reach 270.
        if (size == 15)
            size += reader.ReadBits(8);
        // The id is read only if the extension holds at least one byte.
        if (8 * size >= 8 && reader.ReadBits(2) == 2)  // EXTENSION_ID_PS
            s.psFound = 1;
    }

    void SingleChannel()
    {
        if (reader.ReadBits(1))  // bs_data_extra
            reader.ReadBits(4);
        if (!Grid(0))
            return;
        Dtdf(0);
        Invf();
        if (!Envelope(0, false) || !Noise(0, false))
            return;
        Harmonics();
        ExtendedData();
    }

    void ChannelPair()
    {
        if (reader.ReadBits(1)) {  // bs_data_extra
            reader.ReadBits(4);
            reader.ReadBits(4);
        }
        if (reader.ReadBits(1)) {  // bs_coupling
            if (!Grid(0))
                return;
            CopyGrid();
            Dtdf(0);
            Dtdf(1);
            Invf();
            // With coupling, channel 1 carries balance values and its data follows all of channel
            // 0. Without it, both envelopes come before both noise floors, so the two orders
            // cannot be merged.
            if (!Envelope(0, false) || !Noise(0, false) || !Envelope(1, true) || !Noise(1, true))
                return;
        } else {
            if (!Grid(0) || !Grid(1))
                return;
            Dtdf(0);
            Dtdf(1);
            Invf();
            Invf();
            if (!Envelope(0, false) || !Envelope(1, false) || !Noise(0, false) ||
                !Noise(1, false))
                return;
        }
        Harmonics();
        Harmonics();
        ExtendedData();
    }
};

}  // namespace

bool DeriveSbrBands(const AACSbrState& s, std::uint32_t sbrRate, AACSbrBands& bands)
{
    const int rate = RateIndex(sbrRate);
    if (rate < 0)
        return false;
    const int k0 = kSbrStartBand[rate][s.bs_start_freq & 15];
    int k2 = 0;
    if (s.bs_stop_freq < 14) {
        const int stopMin = kSbrStopMin[rate];
        int widths[13] = {};
        // Splits stopMin to 64 into 13 widths, of which the first bs_stop_freq are added up. With
        // stopMin 32 and bs_stop_freq 9 that is 32 + 7 * 2 + 2 * 3 = 52.
        if (!GeometricWidths(stopMin, 64, 13, widths))
            return false;
        k2 = stopMin;
        for (int i = 0; i < s.bs_stop_freq; ++i)
            k2 += widths[i];
        k2 = std::min(64, k2);
    } else {
        k2 = std::min(64, (s.bs_stop_freq == 14 ? 2 : 3) * k0);
    }
    // The allowed SBR range narrows as the rate rises: 48 subbands up to 32000 Hz, 35 at 44100 Hz
    // and 32 from 48000 Hz.
    if (k2 <= k0 || k2 - k0 > 48 || (sbrRate == 44100 && k2 - k0 > 35) ||
        (sbrRate >= 48000 && k2 - k0 > 32))
        return false;

    int master[kMaxBands + 1] = {};
    int masterBands = 0;
    if (!MasterTable(s, k0, k2, master, masterBands))
        return false;
    // Keeps the lookup of kx inside the filled part of master.
    if (s.bs_xover_band > masterBands)
        return false;
    const int high = masterBands - s.bs_xover_band;
    // The low resolution table pairs up high bands and rounds up, so 11 high bands give 6 low
    // ones. No high bands gives 0, which is refused below.
    const int low = (high + 1) / 2;
    const int kx = master[s.bs_xover_band];
    if (low == 0 || low > 24 || kx > 32 || kx >= k2)
        return false;

    int nq = 1;
    if (s.bs_noise_bands != 0) {
        const auto& t = MathTables();
        // bs_noise_bands counts noise bands per octave between kx and k2: 2 per octave from 16 to
        // 48 gives 3.17, rounded to 3. The double precision result must agree, otherwise the
        // header is refused.
        const int fromTable =
            RoundHalfUp(static_cast<float>(s.bs_noise_bands) * (t.log2[k2] - t.log2[kx]));
        const int exact = static_cast<int>(
            std::floor(s.bs_noise_bands * std::log(static_cast<double>(k2) / kx) / std::log(2.0) +
                       0.5));
        if (fromTable != exact)
            return false;
        nq = std::max(1, fromTable);
    }
    if (nq >= 6)
        return false;

    bands.k0 = k0;
    bands.k2 = k2;
    bands.kx = kx;
    bands.masterBands = masterBands;
    bands.NHigh = high;
    bands.NLow = low;
    bands.NQ = nq;
    std::copy(master, master + masterBands + 1, bands.master);
    return true;
}

bool ParseSbrPayload(AACSbrState& s, const AACSbrPayload& payload, std::uint32_t sbrRate)
{
    SPL::BitstreamReader reader;
    reader.Init(payload.bytes, payload.byteCount);
    // The first byte holds only 4 payload bits, in its lower half.
    reader.SkipBits(4);
    if (payload.extensionType == 14)
        reader.SkipBits(10);  // bs_sbr_crc_bits

    if (reader.ReadBits(1)) {  // bs_header_flag
        s.bs_amp_res = static_cast<std::uint8_t>(reader.ReadBits(1));
        s.bs_start_freq = static_cast<std::uint8_t>(reader.ReadBits(4));
        s.bs_stop_freq = static_cast<std::uint8_t>(reader.ReadBits(4));
        s.bs_xover_band = static_cast<std::uint8_t>(reader.ReadBits(3));
        reader.ReadBits(2);  // bs_reserved
        const bool extra1 = reader.ReadBits(1) != 0;
        const bool extra2 = reader.ReadBits(1) != 0;
        if (extra1) {
            s.bs_freq_scale = static_cast<std::uint8_t>(reader.ReadBits(2));
            s.bs_alter_scale = static_cast<std::uint8_t>(reader.ReadBits(1));
            s.bs_noise_bands = static_cast<std::uint8_t>(reader.ReadBits(2));
        }
        if (extra2)
            reader.SkipBits(6);  // limiter bands and gains, interpolation, smoothing
        AACSbrBands bands;
        if (!DeriveSbrBands(s, sbrRate, bands))
            return false;
        // Stored only after a successful derivation, so a refused header leaves the previous band
        // counts untouched.
        s.NQ = bands.NQ;
        s.NHigh = bands.NHigh;
        s.NLow = static_cast<std::uint8_t>(bands.NLow);
        s.NHighByte = static_cast<std::uint8_t>(bands.NHigh);
        s.headerValid = 1;
    }
    // Without band counts the number of codewords is unknown, so the payload is passed over and
    // this is not reported as an error.
    if (!s.headerValid)
        return true;

    SbrReader sbr{reader, s};
    if (payload.elementKind == 0)
        sbr.SingleChannel();
    else
        sbr.ChannelPair();
    return true;
}

}  // namespace SPL_AAC
