// Generic-container essence element keys: a fixed 12-byte prefix followed by
// item type, element count, element type and element number.
#ifndef QD_MXF_PARTITION_ESSENCE_ELEMENT_KEYS_H
#define QD_MXF_PARTITION_ESSENCE_ELEMENT_KEYS_H

#include <cstdint>

inline constexpr uint8_t kEssenceElementKeyPrefix[12] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02,
                                                         0x01, 0x01, 0x0D, 0x01, 0x03, 0x01};

// The last four key bytes.
struct ElementKeyTail {
    uint8_t item_type;
    uint8_t element_count;
    uint8_t element_type;
    uint8_t element_number;
};

// Sound elements; the key tails of every essence type are in the
// essence-kind table (mxf/model/essence_kind_table.h).
inline constexpr uint8_t kSoundItemType = 0x16;
inline constexpr uint8_t kAes3ElementType = 0x03;
inline constexpr uint8_t kWaveElementType = 0x01;
// AES3 of this essence container has element type 0C and number 1.
inline constexpr uint8_t kAes3P2OP1bEssenceContainer[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x0D,
                                                            0x0D, 0x01, 0x03, 0x01, 0x02, 0x06, 0x0B, 0x00};
inline constexpr ElementKeyTail kD10SoundElementKey = {0x06, 0x01, 0x10, 0x00};

// Data elements.
inline constexpr ElementKeyTail kAncElementKey = {0x17, 0x01, 0x02, 0x01};
inline constexpr ElementKeyTail kVbiElementKey = {0x17, 0x01, 0x01, 0x01};

// Which item grid an element is aligned on, by key tail: the MPEG-type
// picture elements (any element number) and the exact tails listed take the
// picture grid; ANC and VBI their own; every other key the sound grid.
enum class ElementGrid { kPicture, kSound, kAnc, kVbi };

inline constexpr ElementKeyTail kPictureGridTails[] = {
    {0x15, 0x01, 0x06, 0x00},
    {0x05, 0x01, 0x01, 0x00},
    {0x18, 0x01, 0x01, 0x00},
    {0x15, 0x01, 0x08, 0x01},
    {0x15, 0x01, 0x0C, 0x00},
};
// First three tail bytes of the MPEG-type picture elements.
inline constexpr uint8_t kMpegPictureTail[3] = {0x15, 0x01, 0x05};

#endif
