/*
 * Measures and writes a local set followed by its child sets; valueLength_ covers the set's own
 * items, while totalLength_ also takes in the children.
 */
#include "mxf/metadata/local_set_container.h"

void CLocalSetContainer::CalcValueLength()
{
    LocalItemWriter measure(nullptr);
    ListItems(measure);
    valueLength_ = InstanceUIDItemLength() + measure.Length();
}

uint64_t CLocalSetContainer::CalcTotalLength(bool /*reset*/)
{
    CalcValueLength();
    uint64_t total = kKLVKeyLength + settings_.ber_length_size + valueLength_;
    for (const auto& child : children_)
        total += child->CalcTotalLength(true);
    totalLength_ = total;
    return totalLength_;
}

int CLocalSetContainer::Write(CBaseStream* stream)
{
    int result = CKLVObject::Write(stream);
    if (result < 0)
        return result;
    LocalItemWriter writer(stream);
    ListItems(writer);
    // Stops before the children, so none follows a set that was cut short.
    if (writer.Result() < 0)
        return writer.Result();
    return CKLVObjectsContainer::Write(stream);
}
