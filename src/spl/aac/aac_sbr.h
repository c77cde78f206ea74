#pragma once

#include <cstdint>

namespace SPL_AAC {

// What the SBR payload parse keeps of an HE-AAC stream from frame to frame:
// the last header's fields, the band counts derived from it, the grid of
// the current frame and whether a parametric-stereo extension was met.
struct AACSbrState {
    static constexpr int kMaxEnvelopes = 5;

    std::uint8_t bs_amp_res = 1;
    std::uint8_t bs_start_freq = 0;
    std::uint8_t bs_stop_freq = 0;
    std::uint8_t bs_xover_band = 0;
    std::uint8_t bs_freq_scale = 2;
    std::uint8_t bs_alter_scale = 1;
    std::uint8_t bs_noise_bands = 2;
    std::int32_t bs_num_env[2] = {};
    std::int32_t bs_freq_res[2][kMaxEnvelopes] = {};
    std::int32_t bs_num_noise[2] = {};
    std::int32_t bs_df_env[2][kMaxEnvelopes] = {};
    std::int32_t bs_df_noise[2][kMaxEnvelopes] = {};
    std::int32_t NQ = 0;
    std::int32_t NHigh = 0;
    std::uint8_t NLow = 0;
    std::uint8_t NHighByte = 0;
    std::uint8_t psFound = 0;      // an extension with bs_extension_id 2 was met
    std::uint8_t headerValid = 0;  // a header was read and its tables derived this frame
};

// The bytes of one SBR fill element as the raw data block walk collects them:
// first the 4 bits behind extension_type as a byte, then the rest.
struct AACSbrPayload {
    std::uint8_t elementKind = 0;  // 0 single channel element, 1 channel pair
    std::uint8_t extensionType = 13;  // 13 EXT_SBR_DATA, 14 EXT_SBR_DATA_CRC
    std::uint32_t byteCount = 0;
    const std::uint8_t* bytes = nullptr;
};

// Band counts of the SBR frequency band tables derived from a header.
struct AACSbrBands {
    int k0 = 0;
    int k2 = 0;
    int kx = 0;
    int masterBands = 0;
    int NHigh = 0;
    int NLow = 0;
    int NQ = 0;
    int master[65] = {};  // master frequency band table, masterBands + 1 entries
};

// Derives the frequency band tables (ISO/IEC 14496-3 subclause 4.6.18.3)
// from the header fields in state at SBR rate sbrRate. False when the header
// allows no valid tables.
bool DeriveSbrBands(const AACSbrState& state, std::uint32_t sbrRate, AACSbrBands& bands);

// Reads an SBR payload (header, then the single channel or channel pair data
// up to the extended data). False when the header's frequency tables cannot
// be derived. Running out of bits is not checked: past the end the reader
// returns 1 bits and every loop here is bounded by a count.
bool ParseSbrPayload(AACSbrState& state, const AACSbrPayload& payload, std::uint32_t sbrRate);

}  // namespace SPL_AAC
