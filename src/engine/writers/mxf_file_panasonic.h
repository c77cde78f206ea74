// File writer of the P2 OP-Atom profiles (indices 16 and 17): one
// clip-wrapped essence track per file, a header partition of a fixed 32,620
// bytes with a constant-size index, an empty BodySID-2 body partition and the
// clip element behind it, so that the essence begins at byte 32,768, and a
// footer that repeats the index. No random index pack.
#pragma once

#include "engine/writers/mxf_file.h"

class CMXFFilePanasonic : public CMXFFile {
public:
    using CMXFFile::CMXFFile;

    int WriteFooter() override;
    int BuildHeaderMetadata(CBasePartition* header) override;
    int FinalizeHeaderMetadata(CBasePartition* header) override;

protected:
    int WriteHeader() override;

private:
    // Edit units of the file's own essence track.
    uint64_t OwnEditUnits() const;
};
