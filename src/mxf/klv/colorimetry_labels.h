// Colorimetry labels of picture descriptors from video usability code numbers.
// A code without a label gives the all-zero label.
#ifndef QD_MXF_KLV_COLORIMETRY_LABELS_H
#define QD_MXF_KLV_COLORIMETRY_LABELS_H

#include <cstdint>

const uint8_t* GetColorPrimariesUL(int32_t code);
const uint8_t* GetCodingEquationsUL(int32_t matrixCoefficientsCode);
const uint8_t* GetTransferCharacteristicUL(int32_t code);

bool IsColorPrimariesSupported(int32_t code);
bool IsMatrixCoefficientsSupported(int32_t code);
bool IsTransferCharacteristicsSupported(int32_t code);

#endif
