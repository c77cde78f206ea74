// File writer of the P2 OP1b profile (index 18, AVC Ultra): all tracks in
// one file, a header partition of a fixed 131,072 bytes, each track's
// essence in body partitions of its own BodySID, every run followed by the
// track's index partition named "BodyIndexPartition", and a random index
// pack.
#pragma once

#include "engine/writers/mxf_file_op1b_base.h"

class CMXFFilePanasonicOp1B : public CMXFFileOp1BBase {
public:
    using CMXFFileOp1BBase::CMXFFileOp1BBase;

    // A run of the track begins: its "BodyIndexPartition" and a body
    // partition of its BodySID, written at once.
    int OpenIndexPartition(mux_track_info* track, CEditUnit* eu) override;
    // The index partition's segment; H.264 long GOP takes one reordered
    // delta entry.
    int PrepareDeltaEntries(CEditUnit* eu) override;
    // Sound indexed per sample counts only its samples: the element's key
    // and 8-byte length stay out of the track's body offset, so that the
    // BodyOffsets and index positions of its container run over the
    // element values (clip wrapping continued over partitions).
    void AddBodyBytes(uint64_t n) override;
    int BuildHeaderMetadata(CBasePartition* header) override;
    int FinalizeHeaderMetadata(CBasePartition* header) override;

protected:
    int WriteHeader() override;
    bool HeaderCarriesIndex() const override { return false; }
};
