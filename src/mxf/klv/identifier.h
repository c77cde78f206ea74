// Fixed-size identifiers of MXF files: universal labels, instance UIDs and
// UMIDs. Every identifier is plain bytes in file order.
#ifndef QD_MXF_KLV_IDENTIFIER_H
#define QD_MXF_KLV_IDENTIFIER_H

#include <cstdint>
#include <cstring>

template <uint32_t N>
class Identifier {
public:
    static constexpr uint32_t kSize = N;

    Identifier() { std::memset(bytes_, 0, N); }
    explicit Identifier(const uint8_t* src) { Assign(src); }
    Identifier(const Identifier&) = default;
    Identifier& operator=(const Identifier&) = default;
    // Derived identifiers (UMIDs) carry state of their own and are deleted
    // through base pointers by their owners.
    virtual ~Identifier() = default;

    // An index of N or more is ignored.
    virtual void SetByte(uint32_t index, uint8_t value)
    {
        if (index < N)
            bytes_[index] = value;
    }
    // Copies N bytes from src; a null src clears the identifier.
    virtual void SetBytes(const uint8_t* src) { Assign(src); }
    // 0 for an index of N or more.
    virtual uint8_t GetByte(uint32_t index) const { return index < N ? bytes_[index] : 0; }
    virtual uint8_t* GetData() { return bytes_; }
    virtual uint32_t GetSize() const { return N; }

    const uint8_t* Data() const { return bytes_; }

    // True when other holds the same N bytes; false for null.
    bool Equals(const uint8_t* other) const
    {
        return other != nullptr && std::memcmp(bytes_, other, N) == 0;
    }
    bool operator==(const Identifier& other) const { return Equals(other.bytes_); }

protected:
    void Assign(const uint8_t* src)
    {
        if (src)
            std::memcpy(bytes_, src, N);
        else
            std::memset(bytes_, 0, N);
    }

    uint8_t bytes_[N];
};

// KLV keys and SMPTE labels.
class UL : public Identifier<16> {
public:
    using Identifier<16>::Identifier;
};

// InstanceUID of a metadata set.
class MXF_UUID : public Identifier<16> {
public:
    using Identifier<16>::Identifier;
};

// 32-byte basic UMID (package UIDs).
class BasicUMID : public Identifier<32> {
public:
    // Generates a new UMID: universal label with the given registry version,
    // material type and the two methods, instance number 0 and a material
    // number made by the material number method (2 random UUID, 4 clock,
    // date and node).
    BasicUMID(uint8_t version, uint8_t materialType, uint8_t materialNumberMethod,
              uint8_t instanceNumberMethod);
    // Takes 32 bytes (zeros for null); clock value 0.
    explicit BasicUMID(const uint8_t* bytes);
    // Copies bytes and clock value (zeros for null).
    explicit BasicUMID(const BasicUMID* other);
    BasicUMID(const BasicUMID&) = default;
    BasicUMID& operator=(const BasicUMID&) = default;

    uint32_t GetClockValue() const { return clock_; }

private:
    uint32_t clock_ = 0;
};

// 64-byte extended UMID (package UMID of the system item).
class ExtendedUMID : public Identifier<64> {
public:
    // Built from a basic UMID: label length 0x33, date, zero coordinates
    // and blank country, organisation and user codes. Null gives zeros.
    explicit ExtendedUMID(const BasicUMID* basic);
    ExtendedUMID(const ExtendedUMID&) = default;
    ExtendedUMID& operator=(const ExtendedUMID&) = default;

    // Writes the time part (bytes 32 to 35) for the content-package rate
    // code rateCode.
    void SetTimeSnap(uint8_t rateCode);

    uint32_t GetClockValue() const { return clock_; }
    uint32_t GetUseCount() const { return useCount_; }

private:
    uint32_t clock_ = 0;
    uint32_t useCount_ = 0;
};

#endif
