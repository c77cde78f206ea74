// File writer of OP1b files outside the P2 profile (profile 1, and the AS-11
// profiles when OP1b is asked for). Every essence track is an essence
// container of its own BodySID; the file interleaves runs of edit units of
// one track each, every run in a body partition of its track's BodySID. A
// track of variable-size edit units is indexed in an index partition
// (BodySID 0) behind each run; a constant-size track's body partition
// carries its constant-size segment ahead of the run's essence.
#pragma once

#include "engine/writers/mxf_file_op1b_base.h"

class CMXFFileOp1B : public CMXFFileOp1BBase {
public:
    using CMXFFileOp1BBase::CMXFFileOp1BBase;

    // A run of the track begins: its index partition (variable size) or a
    // body partition with its constant-size segment (eu may be null).
    int OpenIndexPartition(mux_track_info* track, CEditUnit* eu) override;
    int FinalizeHeaderMetadata(CBasePartition* header) override;

protected:
    int WriteHeader() override;
    bool HeaderCarriesIndex() const override { return false; }
};
