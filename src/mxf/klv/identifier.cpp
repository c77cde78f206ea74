/*
 * Builds basic UMIDs from generator state and extends them to 64 bytes. The clock value drawn for
 * a basic UMID travels with its copies and keys the use count of extended UMIDs. SetTimeSnap
 * combines both numbers, so it runs after construction.
 */
#include "mxf/klv/identifier.h"

#include "common/mxf_time.h"
#include "mxf/klv/umid_generator.h"

BasicUMID::BasicUMID(uint8_t version, uint8_t materialType, uint8_t materialNumberMethod,
                     uint8_t instanceNumberMethod)
{
    UMIDGenerator* generator = UMIDGenerator::Instance();
    clock_ = generator->NextClockValue();

    const uint8_t label[13] = {
        0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, version, 0x01, 0x01, materialType,
        static_cast<uint8_t>(materialNumberMethod * 16 + instanceNumberMethod), 0x13};
    std::memcpy(bytes_, label, sizeof(label));
    // Bytes 13 to 15, the instance number, stay zero.

    uint8_t* material = bytes_ + 16;
    // Clock bytes go lowest first: 0x11223344 is stored as 44 33 22 11. Methods other than 2 and 4
    // leave the material number zero.
    if (materialNumberMethod == 4) {
        for (int i = 0; i < 4; ++i)
            material[i] = static_cast<uint8_t>(clock_ >> (8 * i));
        FillUmidDate(material + 4);
        generator->GetNodeID(material + 8);
    } else if (materialNumberMethod == 2) {
        UMIDGenerator::MakeUUID(material);
    }
}

BasicUMID::BasicUMID(const uint8_t* bytes) : Identifier<32>(bytes) {}

BasicUMID::BasicUMID(const BasicUMID* other)
{
    if (other) {
        Assign(other->Data());
        clock_ = other->clock_;
    }
}

ExtendedUMID::ExtendedUMID(const BasicUMID* basic)
{
    if (!basic)
        return;
    clock_ = basic->GetClockValue();
    useCount_ = UMIDGenerator::Instance()->CountExtendedUse(clock_);
    std::memcpy(bytes_, basic->Data(), 32);
    // Counts the bytes after this one: 64 - 13 = 51 = 0x33, against 0x13 in the basic form.
    bytes_[12] = 0x33;
    // Bytes 32 to 35, the time part, wait for SetTimeSnap.
    FillUmidDate(bytes_ + 36);
    // Bytes 40 to 51, the spatial coordinates, stay zero.
    std::memset(bytes_ + 52, 0x20, 12);
}

void ExtendedUMID::SetTimeSnap(uint8_t rateCode)
{
    // With use count 1, clock 2 and rate code 5, v is 3 * 64 + 5 = 197, stored as C5 00 00 05.
    uint32_t v = (useCount_ + clock_) * 64u + rateCode;
    bytes_[32] = static_cast<uint8_t>(v);
    bytes_[33] = static_cast<uint8_t>(v >> 8);
    bytes_[34] = static_cast<uint8_t>(v >> 16);
    bytes_[35] = rateCode;
}
