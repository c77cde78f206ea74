/*
 * Keeps a list of 16-byte elements together with a ready-made 8-byte header. Add and Clear refresh
 * the count in the header at once, so Write can send it as it stands.
 */
#include "mxf/klv/ul_batch.h"

#include "common/base_stream.h"
#include "common/error_codes.h"

void ULBatch::StoreCount()
{
    const uint32_t count = GetCount();
    // Bytes 0 to 3 hold the count: 258 is stored as 00 00 01 02.
    for (uint32_t i = 0; i < 4; ++i)
        header_.SetByte(i, static_cast<uint8_t>(count >> (24 - 8 * i)));
}

void ULBatch::Add(const uint8_t* label, bool atFront)
{
    if (elements_.empty())
        header_.SetByte(7, 16);
    // Either insertion may move the elements, so pointers from GetElement do not survive an Add.
    if (atFront)
        elements_.insert(elements_.begin(), UL(label));
    else
        elements_.emplace_back(label);
    StoreCount();
}

void ULBatch::Clear()
{
    elements_.clear();
    StoreCount();
}

bool ULBatch::Contains(const uint8_t* label) const
{
    for (const UL& element : elements_) {
        if (element.Equals(label))
            return true;
    }
    return false;
}

int ULBatch::Write(CBaseStream* stream) const
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    int result = stream->WriteBytes(header_.Data(), 8);
    for (const UL& element : elements_) {
        if (result < 0)
            return result;
        result = stream->WriteBytes(element.Data(), 16);
    }
    return result;
}
