// Big-endian byte and bit stream.
//
// Every MXF object is serialised through a CBaseStream: multi-byte values go
// out most significant byte first, bits most significant bit first. A stream
// is used either for reading (from an owned copy of memory, a C FILE or a
// caller's source object) or for writing (into an owned buffer of a fixed
// size, allocated beforehand and detached by the caller afterwards) between
// two resets.
//
// Results: 0 on success, else a negative error code: -30 null argument or a
// file that cannot be positioned, -29 no memory, -28 no write buffer or a
// write past its end, -90 a read past the end of the data or a failed read.
// A failing call leaves the stream as it was, except that a composite read
// keeps in its output what it assembled before the failing step.
#ifndef QD_COMMON_BASE_STREAM_H
#define QD_COMMON_BASE_STREAM_H

#include <cstdint>
#include <cstdio>

#include <memory>

#include "common/gathered_bytes.h"
#include "common/owned_bytes.h"

// A caller's data source. size() is asked once, when the source is attached;
// read() fills len bytes from position pos (counted from the start of the
// data) and answers 0 on success, anything else on failure. *count is zeroed
// before the call and not read back.
class CBaseStreamSource {
public:
    virtual uint64_t size() = 0;
    virtual int read(void* destination, uint64_t len, uint64_t pos, uint64_t* count) = 0;

protected:
    ~CBaseStreamSource() = default;
};

class CBaseStream final {
public:
    CBaseStream();
    virtual ~CBaseStream();
    CBaseStream(const CBaseStream&) = delete;
    CBaseStream& operator=(const CBaseStream&) = delete;

    // Bytes left to read, or the capacity of the write buffer.
    virtual uint64_t GetRemaining();

    // Each attach makes the new data the only source and resets every counter.
    virtual int32_t AttachCopy(const void* data, uint64_t len);
    virtual int32_t AttachSource(CBaseStreamSource* source);
    virtual int32_t AttachFile(FILE* file);

    virtual uint32_t GetReadPosition();
    // offset 0: sequential read at the read position. Any other offset: read
    // len bytes at that offset from the start of the data, moving no counter.
    // A null destination skips.
    virtual int32_t ReadBytes(void* destination, uint64_t len, uint64_t offset);
    virtual int32_t ReadBit(uint8_t* out);
    virtual int32_t ReadU8(uint8_t* out);
    virtual int32_t ReadFixed8_8(float* out);
    virtual int32_t ReadU16BE(uint16_t* out);
    virtual int32_t ReadU24BE(uint32_t* out);
    virtual int32_t ReadFixed16_16(float* out);
    virtual int32_t ReadU32BE(uint32_t* out);
    virtual int32_t ReadU64BE(uint64_t* out);
    virtual int32_t ReadBits(int32_t n, uint32_t* out);

    // Replaces any owned buffer by a zero-filled one of exactly size bytes.
    virtual int32_t AllocateWriteBuffer(uint64_t size);
    // Gathering: as AllocateWriteBuffer, size bounding everything written,
    // but the buffer holds only the bytes the stream writes itself and
    // grows as they come; large payloads given to LendBytes are taken over
    // as pieces of their own (DetachGathered).
    virtual int32_t AllocateGatherBuffer(uint64_t size);
    // Payloads at least this large are lent rather than copied.
    static constexpr uint64_t kLendMinimum = 4096;
    // Writes len bytes of payload. While gathering, a payload of at least
    // kLendMinimum bytes whose release function frees it (not
    // ReleaseNothing) is taken over from `payload` without a copy;
    // otherwise its bytes are copied (zeros for a null payload) and it stays
    // with its owner, also when the write fails.
    virtual int32_t LendBytes(OwnedBytes& payload, uint64_t len);
    bool IsGathering() const { return gather_ != nullptr; }
    // The pieces written since AllocateGatherBuffer, in order, owning the
    // lent payloads; null when not gathering or out of memory. The stream
    // keeps nothing afterwards.
    std::unique_ptr<CGatheredBytes> DetachGathered();
    // Hands the owned buffer over; the stream keeps none afterwards.
    virtual OwnedBytes DetachBuffer();
    virtual uint32_t GetWritePosition();
    // A null source writes len zero bytes.
    virtual int32_t WriteBytes(const void* source, uint64_t len);
    virtual int32_t WriteBit(uint8_t bit);
    virtual int32_t WriteU8(uint8_t value);
    virtual int32_t WriteFixed8_8(float value);
    virtual int32_t WriteU16BE(uint16_t value);
    virtual int32_t WriteU24BE(uint32_t value);
    virtual int32_t WriteFixed16_16(float value);
    virtual int32_t WriteU32(uint32_t value);
    virtual int32_t WriteU32BE(uint32_t value);
    virtual int32_t WriteU64BE(uint64_t value);
    // Writes the low n bits of value (n up to 32), most significant first.
    virtual int32_t WriteBits(uint32_t n, uint32_t value);

    // Drops file and source, releases the owned buffer, zeroes every counter.
    void Reset();

private:
    void ClearState();
    void AdvanceByte();
    int32_t FetchBitByte();
    bool EnsureOwnRoom(uint64_t n);

    FILE* file_ = nullptr;
    CBaseStreamSource* source_ = nullptr;
    OwnedBytes buffer_;
    uint8_t* cursor_ = nullptr;
    uint8_t current_byte_ = 0;
    // The current byte was fetched by a bit read (file and source modes).
    bool bit_byte_ready_ = false;
    uint64_t length_ = 0;
    // Size of the attached data, the bound of positioned reads.
    uint64_t data_size_ = 0;
    uint64_t read_position_ = 0;
    uint64_t read_bit_index_ = 0;
    uint64_t write_position_ = 0;
    uint64_t write_bit_count_ = 0;
    // Gathering: the pieces so far, the capacity of the own-bytes buffer and
    // where its current run began.
    std::unique_ptr<CGatheredBytes> gather_;
    uint64_t own_capacity_ = 0;
    uint64_t run_start_ = 0;
};

#endif
