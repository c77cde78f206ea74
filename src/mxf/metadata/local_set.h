// A local set whose items are listed once: the same list measures the value
// length and writes the items, so the two cannot disagree. The InstanceUID
// item, when the set has a UID, is written first by CKLVObject::Write and
// counted here.
#ifndef QD_MXF_METADATA_LOCAL_SET_H
#define QD_MXF_METADATA_LOCAL_SET_H

#include "mxf/klv/klv_object.h"
#include "mxf/klv/local_item_writer.h"

class CLocalSet : public CKLVObject {
public:
    using CKLVObject::CKLVObject;

    // InstanceUID item plus every listed item.
    void CalcValueLength() override
    {
        LocalItemWriter measure(nullptr);
        ListItems(measure);
        valueLength_ = InstanceUIDItemLength() + measure.Length();
    }

    // Key + BER length + value; a set adds no fill of its own.
    uint64_t CalcTotalLength(bool) override
    {
        CalcValueLength();
        totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
        return totalLength_;
    }

    int Write(CBaseStream* stream) override
    {
        int result = CKLVObject::Write(stream);
        if (result < 0)
            return result;
        LocalItemWriter writer(stream);
        ListItems(writer);
        return writer.Result();
    }

protected:
    // Lists the items after the InstanceUID, in write order.
    virtual void ListItems(LocalItemWriter& items) const = 0;
};

#endif
