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

// Picture elements by essence type.
struct PictureElementKey {
    uint32_t essence_type;
    ElementKeyTail tail;
};

inline constexpr PictureElementKey kPictureElementKeys[] = {
    {10, {0x15, 0x01, 0x05, 0x00}},  // MPEG-2 video
    {11, {0x05, 0x01, 0x01, 0x00}},  // D-10
    {13, {0x15, 0x01, 0x05, 0x00}},  // AVC
    {14, {0x15, 0x01, 0x05, 0x00}},  // AVC-Intra
    {15, {0x15, 0x01, 0x05, 0x00}},  // AVC-Intra
    {16, {0x15, 0x01, 0x08, 0x01}},  // JPEG 2000
    {17, {0x18, 0x01, 0x01, 0x00}},  // DV
    {18, {0x15, 0x01, 0x0C, 0x00}},  // VC-3
    {19, {0x15, 0x01, 0x1A, 0x00}},  // JPEG XS
};

// AVC in profile index 18 numbers its element 1.
inline constexpr ElementKeyTail kAvcP2OP1bPictureKey = {0x15, 0x01, 0x05, 0x01};
// JPEG XS of an interlaced stream.
inline constexpr ElementKeyTail kJpegXsInterlacedPictureKey = {0x15, 0x02, 0x1A, 0x00};

// Sound elements. In the AES3 and wave keys the element count is the
// caller's and the element number counts the sound items of the edit unit.
inline constexpr uint8_t kSoundItemType = 0x16;
inline constexpr uint8_t kAes3ElementType = 0x03;
inline constexpr uint8_t kWaveElementType = 0x01;
// AES3 of the essence container below: element type 0C, element number 1.
inline constexpr uint8_t kAes3P2OP1bElementType = 0x0C;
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
