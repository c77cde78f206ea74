// The primer pack: maps the two-byte local tags used inside local sets to
// the 16-byte labels of their items. The canned batches follow from the
// primer type; only the AS-11 descriptive metadata items get tags assigned
// at run time (dynamic tags from 0x8000).
#ifndef QD_MXF_METADATA_PRIMER_PACK_H
#define QD_MXF_METADATA_PRIMER_PACK_H

#include <array>
#include <cstdint>
#include <map>

#include "mxf/klv/klv_object.h"
#include "mxf/metadata/primer_tables.h"

class CPrimerPack : public CKLVObject {
public:
    CPrimerPack(const uint8_t* key, CKLVObject* owner);

    // Stores the type; type 8 gives each AS-11 label the next dynamic tag
    // (a label that has one takes the new tag). Then measures the pack.
    void SetPrimerType(uint32_t type);
    uint32_t GetPrimerType() const { return primerType_; }

    // Bytes of all entries written for the current type.
    uint32_t GetBatchSize() const;

    // The dynamic tag of a label: 0 with *tag set, or MUX_E_NOT_FOUND when
    // the label has none (canned tags are not looked up), MUX_E_BAD_PARAMETER
    // for null arguments.
    int GetTag(const uint8_t* label, uint16_t* tag) const;

    void CalcValueLength() override;
    uint64_t CalcTotalLength(bool reset) override;
    int Write(CBaseStream* stream) override;

private:
    using Label = std::array<uint8_t, 16>;

    // Calls f(tag, label) for every entry in write order.
    template <class F>
    int ForEachEntry(F&& f) const;

    uint32_t primerType_ = 0;
    uint16_t nextDynamicTag_ = kPrimerFirstDynamicTag;
    std::map<Label, uint16_t> dynamicTags_;  // ordered by unsigned byte comparison
};

#endif
