/*
 * Resolves code numbers by linear search of constant tables: one shared search yields a pointer or
 * null, the label getters turn null into a zero label, and the support checks test it directly.
 * Returned pointers refer to static storage, so callers never free them.
 */
#include "mxf/klv/colorimetry_labels.h"

#include <span>

#include "mxf/klv/colorimetry_label_table.h"

namespace {

constexpr uint8_t kZeroLabel[16] = {};

const uint8_t* Find(std::span<const ColorimetryLabelEntry> table, int32_t code)
{
    for (const ColorimetryLabelEntry& entry : table) {
        if (entry.code == code)
            return entry.label;
    }
    return nullptr;
}

const uint8_t* OrZero(const uint8_t* label)
{
    return label ? label : kZeroLabel;
}

}  // namespace

const uint8_t* GetColorPrimariesUL(int32_t code)
{
    return OrZero(Find(kColorPrimariesLabels, code));
}

const uint8_t* GetCodingEquationsUL(int32_t matrixCoefficientsCode)
{
    return OrZero(Find(kCodingEquationsLabels, matrixCoefficientsCode));
}

const uint8_t* GetTransferCharacteristicUL(int32_t code)
{
    return OrZero(Find(kTransferCharacteristicLabels, code));
}

bool IsColorPrimariesSupported(int32_t code)
{
    // Tests the raw search result, because after OrZero a missing code no longer shows as null.
    return Find(kColorPrimariesLabels, code) != nullptr;
}

bool IsMatrixCoefficientsSupported(int32_t code)
{
    return Find(kCodingEquationsLabels, code) != nullptr;
}

bool IsTransferCharacteristicsSupported(int32_t code)
{
    return Find(kTransferCharacteristicLabels, code) != nullptr;
}
