// File writer of the DCI 2K and 4K profiles (indices 19 and 20): OP-Atom
// files with a header partition without index, one body partition with all
// essence, and a footer that carries the whole index of the file in
// segments of at most 512 entries.
#pragma once

#include "engine/writers/mxf_file.h"

// Index entries of one footer index segment of a DCI file.
inline constexpr uint32_t kDciIndexSegmentEntries = 512;

class CMXFFileDCI : public CMXFFile {
public:
    using CMXFFile::CMXFFile;

    // Delta entries of the footer segment, from the first edit unit: the
    // system item, the picture item (a slice ends after it) and one delta
    // per sound track of the first sound element's size.
    int PrepareDeltaEntries(CEditUnit* eu) override;
    // The current body partition becomes the footer with the whole index,
    // split into segments; then the finalisation and the rewrite.
    int WriteFooter() override;
    // The multiple-wrapping label first, then the tracks with their
    // element key tails and descriptors.
    int BuildHeaderMetadata(CBasePartition* header) override;
    // The generic finalisation, and the constant edit-unit size of sound in
    // the footer segment.
    int FinalizeHeaderMetadata(CBasePartition* header) override;
    // Splits the footer's first segment into segments of at most
    // max_entries entries, in order. 0 or a negative error code.
    int SplitIndexSegments(uint32_t max_entries);

protected:
    // Header without index, an empty body partition with BodySID 1, then a
    // second BodySID-1 body partition that collects the index and becomes
    // the footer.
    int WriteHeader() override;
};
