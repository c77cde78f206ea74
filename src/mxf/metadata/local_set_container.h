// A local set that owns further sets written right behind it (a picture
// descriptor and its sub-descriptors, a multiple descriptor and its file
// descriptors). Its own items are listed once: the same list measures the
// value length and writes the items.
#ifndef QD_MXF_METADATA_LOCAL_SET_CONTAINER_H
#define QD_MXF_METADATA_LOCAL_SET_CONTAINER_H

#include "mxf/klv/klv_container.h"
#include "mxf/klv/local_item_writer.h"

class CLocalSetContainer : public CKLVObjectsContainer {
public:
    using CKLVObjectsContainer::CKLVObjectsContainer;

    // InstanceUID item plus every listed item.
    void CalcValueLength() override;
    // Own key, BER length and value, plus every child measured afresh.
    uint64_t CalcTotalLength(bool reset) override;
    // Own set, then the children in order; the first negative result ends
    // the write.
    int Write(CBaseStream* stream) override;

protected:
    // Lists the items after the InstanceUID, in write order.
    virtual void ListItems(LocalItemWriter& items) const = 0;
};

#endif
