// File writer of the AS-11 UK DPP profiles (indices 21 and 22) outside
// OP1b: a header partition with an 8 KiB fill, an index partition holding
// one constant-size index segment in a reserve of one delta entry per
// track, one BodySID-1 body partition with all essence, and a footer with
// the random index pack.
#pragma once

#include "engine/writers/mxf_file.h"

class CMXFFileAS11 : public CMXFFile {
public:
    using CMXFFile::CMXFFile;

    // The delta entries and EditUnitByteCount of the index partition's
    // segment, from the first edit unit.
    int PrepareDeltaEntries(CEditUnit* eu) override;
    // A footer of its own after the body partition; no metadata updates.
    int WriteFooter() override;

    // Bytes reserved for the index segment of a file with `tracks`
    // essence-map tracks: its KLV once it holds one delta entry per track.
    static uint32_t ReservedIndexSize(uint32_t ber_length_size, uint32_t tracks);

protected:
    // Header with the reservations, the index partition, the body partition.
    int WriteHeader() override;
    // The index goes to the index partition.
    bool HeaderCarriesIndex() const override { return false; }
};
