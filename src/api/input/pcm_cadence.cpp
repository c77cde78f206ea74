/*
 * Finds the samples of one video frame by taking a table row by frame-rate code, a column by
 * sample rate and an entry by phase.
 */
#include "api/input/pcm_cadence.h"

bool IsPcmCadenceSampleRate(uint32_t sample_rate)
{
    return sample_rate == 32000 || sample_rate == 44100 || sample_rate == 48000 || sample_rate == 96000;
}

const PcmCadenceRow* FindPcmCadenceRow(uint32_t frame_rate_code)
{
    for (const PcmCadenceRow& row : kPcmCadenceTable)
        if (row.code == frame_rate_code)
            return &row;
    return nullptr;
}

uint32_t PcmSamplesPerFrame(uint32_t sample_rate, uint32_t frame_rate_code, uint32_t phase)
{
    const PcmCadenceRow* row = FindPcmCadenceRow(frame_rate_code);
    if (row == nullptr)
        return 0;
    // Wrapping keeps the index inside the five-entry columns: phase 7 reads entry 2.
    phase %= kPcmCadencePhases;
    switch (sample_rate) {
    case 32000:
        return row->at_32k[phase];
    case 44100:
        return row->at_44k1[phase];
    case 48000:
        return row->at_48k[phase];
    case 96000:
        return 2u * row->at_48k[phase];
    default:
        return 0;
    }
}

uint32_t PcmMaxSamplesPerFrame(uint32_t sample_rate, uint32_t frame_rate_code)
{
    uint32_t largest = 0;
    // The largest entry need not come first: code 2 at 32 kHz starts with 1333 but needs 1334.
    for (uint32_t phase = 0; phase < kPcmCadencePhases; ++phase) {
        uint32_t n = PcmSamplesPerFrame(sample_rate, frame_rate_code, phase);
        if (n > largest)
            largest = n;
    }
    return largest;
}
