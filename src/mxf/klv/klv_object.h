// Base of every structure written into an MXF file: a 16-byte key, a BER
// coded length and a value, optionally followed by KLV fill up to an
// alignment grid. Each object carries its own copy of the layout settings.
//
// Results: 0 or positive for success, otherwise a negative error code; the
// first negative result ends a write and is passed up unchanged.
#ifndef QD_MXF_KLV_KLV_OBJECT_H
#define QD_MXF_KLV_KLV_OBJECT_H

#include <cstdint>
#include <optional>
#include <string>

#include "mxf/klv/identifier.h"
#include "mxf/klv/layout_settings.h"

class CBaseStream;

// Bytes of every key this library writes (keys, fill keys).
inline constexpr uint32_t kKLVKeyLength = 16;

// Local tag of the InstanceUID item, the first item of every local set, and
// the item's bytes (tag, length, 16-byte UID).
inline constexpr uint16_t kInstanceUIDTag = 0x3C0A;
inline constexpr uint64_t kInstanceUIDItemLength = 4 + 16;

class CKLVObject {
public:
    // key: 16 bytes, zeros for null. The name comes from the key dictionary
    // (empty when the key is not in it). The settings are copied from the
    // owner's when there is an owner.
    CKLVObject(const uint8_t* key, CKLVObject* owner);
    CKLVObject(const CKLVObject&) = delete;
    CKLVObject& operator=(const CKLVObject&) = delete;
    virtual ~CKLVObject();

    virtual void SetOffset(uint64_t offset);
    virtual uint64_t GetOffset() const;
    // Null for a keyless container.
    virtual UL* GetKey();
    // Replaces the key (zeros for null); the name is kept.
    virtual void SetKey(const uint8_t* key);
    virtual const char* GetName() const;
    virtual void SetName(std::string name);
    // Copies uid, or takes a fresh one from the UMID generator for null.
    virtual void SetInstanceUID(const MXF_UUID* uid);
    virtual MXF_UUID* GetInstanceUID();
    // Key, BER length of the value length and, when the object has one, the
    // InstanceUID item. Derived sets write their items after this.
    virtual int Write(CBaseStream* stream);
    virtual uint64_t GetValueLength() const;
    virtual void SetValueLength(uint64_t length);
    // Base: key + BER length size, plus the InstanceUID item when there is
    // one. Stores and returns the total length.
    virtual uint64_t CalcTotalLength(bool reset);
    virtual void SetTotalLength(uint64_t length);
    virtual uint64_t GetTotalLength() const;
    virtual void SetSettings(const mxf_layout_settings* settings);
    virtual mxf_layout_settings* GetSettings();
    virtual void SetBERLengthSize(uint8_t size);
    virtual void SetKAG(uint8_t kag);
    // Null here; containers search their children.
    virtual CKLVObject* FindChild(const uint8_t* key, const char* name, bool recurse);
    virtual CKLVObject* GetOwner() const;
    // Sets compute their value length here; the base does nothing.
    virtual void CalcValueLength();
    // KLV fill from the end of the value up to the total length, when the
    // gap holds a fill key and its length on a grid of 2 or more.
    virtual int WriteFill(CBaseStream* stream);

    bool IsContainer() const { return isContainer_; }
    const mxf_layout_settings* GetSettings() const { return &settings_; }
    const UL* GetKey() const { return key_ ? &*key_ : nullptr; }
    const MXF_UUID* GetInstanceUID() const { return instanceUID_ ? &*instanceUID_ : nullptr; }

    // Bytes of the BER length of this object's value.
    uint32_t BERLengthSize() const { return settings_.ber_length_size; }
    // Bytes of the InstanceUID item, 0 without a UID.
    uint64_t InstanceUIDItemLength() const;

protected:
    struct KeylessTag {};
    // Keyless container: no key, empty name.
    CKLVObject(KeylessTag, CKLVObject* owner);

    // Writes a BER length of value on the settings' BER length size.
    int WriteBERLength(CBaseStream* stream, uint64_t value) const;
    // The grid WriteFill aligns to: the item grid for essence items named
    // "PictureItem", "SoundItem", "ANCDataItem" and "VBIDataItem", else the KAG.
    uint32_t FillGrid() const;

    bool isContainer_ = false;
    CKLVObject* owner_ = nullptr;
    mxf_layout_settings settings_;
    uint64_t offset_ = 0;
    std::optional<UL> key_;
    std::string name_;
    std::optional<MXF_UUID> instanceUID_;
    uint64_t valueLength_ = 0;
    uint64_t totalLength_ = 0;
};

// The aligned total length of an object of the given length on grid (a power
// of two; below 2 means no alignment and the length comes back unchanged).
// A gap too small for a fill key and its BER length moves the end one grid
// further. Null settings count as 16-byte keys and 4-byte BER lengths.
uint64_t AlignToKAG(uint64_t length, uint32_t grid, const mxf_layout_settings* settings);

#endif
