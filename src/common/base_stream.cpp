/*
 * Reads and writes big-endian bytes and bits over an owned buffer walked by a cursor, a C FILE or
 * a caller's source. Wider reads are built from ReadU8, and wider writes fill a small array for
 * WriteBytes, so bounds and counters of whole bytes are kept in ReadBytes and WriteBytes, while
 * bits have counters of their own. When reading, length_ shrinks as bytes are consumed; when
 * writing, it stays the fixed capacity. While gathering, buffer_ holds just the stream's own
 * bytes, and gather_ records how runs of them alternate with lent payloads until DetachGathered
 * closes the last run.
 */
#include "common/base_stream.h"

#include "common/error_codes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/types.h>

namespace {

// Positioned file reads refuse larger offsets before casting them to the signed off_t.
constexpr uint64_t kMaxFileOffset = static_cast<uint64_t>(INT64_MAX);

// Splits a fixed-point value into its integer part (truncated toward zero)
// and the fraction scaled by 2^fraction_bits, both truncated and wrapped to
// their field widths as an integer conversion would. NaN and values too
// large for any field give 0.
void SplitFixed(float value, int fraction_bits, uint32_t* integer, uint32_t* fraction)
{
    double v = value;
    // Converting a double that int64_t cannot hold is undefined, so such values are turned away
    // before the casts below.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e15) {
        *integer = 0;
        *fraction = 0;
        return;
    }
    double whole = std::trunc(v);
    // With 8 fraction bits, 2.75 gives integer 2 and fraction 0.75 * 256 = 192.
    double scaled = std::trunc((v - whole) * static_cast<double>(1u << fraction_bits));
    *integer = static_cast<uint32_t>(static_cast<int64_t>(whole));
    *fraction = static_cast<uint32_t>(static_cast<int64_t>(scaled));
}

}  // namespace

CBaseStream::CBaseStream() : buffer_(MakeEmptyBytes()) {}

CBaseStream::~CBaseStream() = default;

// The file and the source are borrowed, so they are forgotten without being closed or freed; the
// owned bytes are released when buffer_ is replaced.
void CBaseStream::ClearState()
{
    file_ = nullptr;
    source_ = nullptr;
    buffer_ = MakeEmptyBytes();
    cursor_ = nullptr;
    current_byte_ = 0;
    bit_byte_ready_ = false;
    length_ = 0;
    data_size_ = 0;
    read_position_ = 0;
    read_bit_index_ = 0;
    write_position_ = 0;
    write_bit_count_ = 0;
    gather_.reset();
    own_capacity_ = 0;
    run_start_ = 0;
}

void CBaseStream::Reset() { ClearState(); }

uint64_t CBaseStream::GetRemaining() { return length_; }

int32_t CBaseStream::AttachCopy(const void* data, uint64_t len)
{
    if (data == nullptr)
        return MUX_E_BAD_PARAMETER;
    if (len > SIZE_MAX - 1)
        return MUX_E_NO_MEMORY;
    // One byte at least, so that empty data still counts as an owned buffer.
    auto* bytes = static_cast<uint8_t*>(std::malloc(len ? len : 1));
    if (bytes == nullptr)
        return MUX_E_NO_MEMORY;
    if (len)
        std::memcpy(bytes, data, len);
    // The copy is finished before the old state goes, so data may point into the buffer this
    // stream already owns, and a failed allocation leaves the stream unchanged.
    ClearState();
    buffer_ = OwnedBytes(bytes, &ReleaseWithFree);
    cursor_ = bytes;
    length_ = len;
    data_size_ = len;
    return 0;
}

int32_t CBaseStream::AttachSource(CBaseStreamSource* source)
{
    if (source == nullptr)
        return MUX_E_BAD_PARAMETER;
    ClearState();
    source_ = source;
    length_ = source->size();
    data_size_ = length_;
    return 0;
}

int32_t CBaseStream::AttachFile(FILE* file)
{
    if (file == nullptr)
        return MUX_E_BAD_PARAMETER;
    // The position at the end of the file is its size. The file is then rewound, so reading starts
    // at its first byte wherever it stood before.
    if (fseeko(file, 0, SEEK_END) != 0)
        return MUX_E_BAD_PARAMETER;
    off_t end = ftello(file);
    if (end < 0 || fseeko(file, 0, SEEK_SET) != 0)
        return MUX_E_BAD_PARAMETER;
    ClearState();
    file_ = file;
    length_ = static_cast<uint64_t>(end);
    data_size_ = length_;
    return 0;
}

uint32_t CBaseStream::GetReadPosition() { return static_cast<uint32_t>(read_position_); }

int32_t CBaseStream::ReadBytes(void* destination, uint64_t len, uint64_t offset)
{
    if (offset != 0) {
        // Positioned read: bounded by the data attached, moves no counter.
        if (destination == nullptr || len == 0)
            return 0;
        // Testing len first keeps the subtraction from wrapping, and subtracting avoids an
        // overflow of offset + len: with 100 bytes attached, a read of 10 is accepted up to offset
        // 90. data_size_ is 0 for a write buffer, so positioned reads fail there.
        if (len > data_size_ || offset > data_size_ - len)
            return MUX_E_READ_FAILED;
        if (buffer_) {
            std::memcpy(destination, buffer_.get() + offset, len);
        } else if (file_) {
            if (offset > kMaxFileOffset || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
                return MUX_E_BAD_PARAMETER;
            size_t got = std::fread(destination, 1, len, file_);
            // The seek back is evaluated before the byte count, so even after a short read the
            // next sequential read continues at read_position_.
            if (fseeko(file_, static_cast<off_t>(read_position_), SEEK_SET) != 0 || got != len)
                return MUX_E_READ_FAILED;
        } else if (source_) {
            uint64_t count = 0;
            if (source_->read(destination, len, offset, &count) != 0)
                return MUX_E_READ_FAILED;
        } else {
            return MUX_E_READ_FAILED;
        }
        return 0;
    }

    // length_ is what remains to be read, so this one test bounds buffer, file and source alike.
    if (len > length_)
        return MUX_E_READ_FAILED;
    if (len == 0)
        return 0;
    if (buffer_) {
        if (destination != nullptr)
            std::memcpy(destination, cursor_, len);
        cursor_ += len;
    } else {
        // A source is addressed by absolute position, so skipping in it needs no call; moving
        // read_position_ below is enough.
        if (destination == nullptr) {
            // Skipping a file also moves the file, so that the next
            // sequential read continues at the read position.
            if (file_ && fseeko(file_, static_cast<off_t>(len), SEEK_CUR) != 0)
                return MUX_E_READ_FAILED;
            current_byte_ = 0;
        } else if (file_) {
            if (std::fread(destination, 1, len, file_) != len) {
                // A short read may have moved the file, so it is put back to where this read
                // began.
                fseeko(file_, static_cast<off_t>(read_position_), SEEK_SET);
                return MUX_E_READ_FAILED;
            }
            current_byte_ = static_cast<const uint8_t*>(destination)[len - 1];
        } else if (source_) {
            uint64_t count = 0;
            if (source_->read(destination, len, read_position_, &count) != 0)
                return MUX_E_READ_FAILED;
            current_byte_ = static_cast<const uint8_t*>(destination)[len - 1];
        } else {
            return MUX_E_READ_FAILED;
        }
        // A byte read drops whatever bits were left in the last fetched byte; the next bit read
        // fetches a new one.
        bit_byte_ready_ = false;
    }
    // The counters move only once the data has arrived, so a failed read can be repeated from the
    // same position.
    length_ -= len;
    read_position_ += len;
    return 0;
}

// Buffer mode only: passes the byte whose bits are used up, keeping cursor_, length_ and
// read_position_ in step. The caller must have checked that length_ is at least 1, or it would
// wrap.
void CBaseStream::AdvanceByte()
{
    ++cursor_;
    --length_;
    ++read_position_;
    read_bit_index_ = 0;
}

// File and source modes: the byte that bit reads take their bits from is
// fetched whole, and counts as read as soon as it is fetched.
int32_t CBaseStream::FetchBitByte()
{
    uint8_t byte = 0;
    int32_t rc = ReadU8(&byte);
    if (rc < 0)
        return rc;
    // These are set after ReadU8, because ReadBytes clears bit_byte_ready_ on its way.
    current_byte_ = byte;
    bit_byte_ready_ = true;
    read_bit_index_ = 0;
    return 0;
}

int32_t CBaseStream::ReadBit(uint8_t* out)
{
    if (buffer_) {
        // The bit comes from the byte at the cursor, or from the next byte
        // when this one is used up; either must lie inside the data.
        uint64_t needed = read_bit_index_ >= 8 ? 2 : 1;
        if (length_ < needed)
            return MUX_E_READ_FAILED;
        // A used-up byte is passed only when another bit is asked for, so after eight single-bit
        // reads the read position still stands on that byte.
        if (read_bit_index_ >= 8)
            AdvanceByte();
        *out = static_cast<uint8_t>((*cursor_ >> (7 - read_bit_index_)) & 1u);
        ++read_bit_index_;
        return 0;
    }
    if (!bit_byte_ready_ || read_bit_index_ >= 8) {
        int32_t rc = FetchBitByte();
        if (rc < 0)
            return rc;
    }
    *out = static_cast<uint8_t>((current_byte_ >> (7 - read_bit_index_)) & 1u);
    ++read_bit_index_;
    return 0;
}

// Checks that all n bits exist before taking the first, so a request past the end consumes
// nothing. An n of 0 or less succeeds with 0; above 32, the earliest bits are shifted out and the
// last 32 remain.
int32_t CBaseStream::ReadBits(int32_t n, uint32_t* out)
{
    *out = 0;
    if (n <= 0)
        return 0;
    const uint64_t bits = static_cast<uint64_t>(n);
    if (buffer_) {
        // Shortcut for bits within one byte. At index 2 with n = 3 the index becomes 5, so
        // 0b10110100 is shifted right by 3 and masked with 7, giving 0b110.
        if (read_bit_index_ + bits <= 8) {
            if (length_ == 0)
                return MUX_E_READ_FAILED;
            read_bit_index_ += bits;
            *out = static_cast<uint32_t>(*cursor_ >> (8 - read_bit_index_)) & ((1u << bits) - 1u);
            if (read_bit_index_ == 8)
                AdvanceByte();
            return 0;
        }
        // The byte under the cursor still counts in length_, so its used bits are subtracted: 2
        // bytes left with 3 bits used leave 13.
        uint64_t available = length_ == 0 ? 0 : length_ * 8 - read_bit_index_;
        if (bits > available)
            return MUX_E_READ_FAILED;
    } else {
        // Here the fetched byte has already left length_, so its unread bits are added instead: at
        // index 3 it contributes 5.
        uint64_t held = bit_byte_ready_ ? 8 - read_bit_index_ : 0;
        if (bits > length_ * 8 + held)
            return MUX_E_READ_FAILED;
    }
    int32_t rc = 0;
    for (uint64_t i = 0; i < bits; ++i) {
        uint8_t bit = 0;
        rc = ReadBit(&bit);
        if (rc < 0)
            return rc;
        *out = (*out << 1) | bit;
    }
    return rc;
}

int32_t CBaseStream::ReadU8(uint8_t* out) { return ReadBytes(out, 1, 0); }

// The high byte is stored before the low one is read, so data that ends after 0x12 leaves 0x1200
// in *out along with the error.
int32_t CBaseStream::ReadU16BE(uint16_t* out)
{
    uint8_t hi = 0;
    uint8_t lo = 0;
    *out = 0;
    int32_t rc = ReadU8(&hi);
    if (rc < 0)
        return rc;
    *out = static_cast<uint16_t>(hi << 8);
    rc = ReadU8(&lo);
    if (rc < 0)
        return rc;
    *out = static_cast<uint16_t>(*out | lo);
    return 0;
}

// Built from the top down: 0x123456 is 0x1234 shifted left by 8, then 0x56.
int32_t CBaseStream::ReadU24BE(uint32_t* out)
{
    uint16_t hi = 0;
    uint8_t lo = 0;
    *out = 0;
    int32_t rc = ReadU16BE(&hi);
    if (rc < 0)
        return rc;
    *out = static_cast<uint32_t>(hi) << 8;
    rc = ReadU8(&lo);
    if (rc < 0)
        return rc;
    *out |= lo;
    return 0;
}

int32_t CBaseStream::ReadU32BE(uint32_t* out)
{
    uint16_t hi = 0;
    uint16_t lo = 0;
    *out = 0;
    int32_t rc = ReadU16BE(&hi);
    if (rc < 0)
        return rc;
    *out = static_cast<uint32_t>(hi) << 16;
    rc = ReadU16BE(&lo);
    if (rc < 0)
        return rc;
    *out |= lo;
    return 0;
}

int32_t CBaseStream::ReadU64BE(uint64_t* out)
{
    uint32_t hi = 0;
    uint32_t lo = 0;
    *out = 0;
    int32_t rc = ReadU32BE(&hi);
    if (rc < 0)
        return rc;
    *out = static_cast<uint64_t>(hi) << 32;
    rc = ReadU32BE(&lo);
    if (rc < 0)
        return rc;
    *out |= lo;
    return 0;
}

// The integer part is unsigned: bytes 0x01 0x80 give 1 + 128 / 256 = 1.5, and 0xFF 0x00 gives 255.
int32_t CBaseStream::ReadFixed8_8(float* out)
{
    uint8_t integer = 0;
    uint8_t fraction = 0;
    *out = 0.0f;
    int32_t rc = ReadU8(&integer);
    if (rc < 0)
        return rc;
    *out = static_cast<float>(integer);
    rc = ReadU8(&fraction);
    if (rc < 0)
        return rc;
    *out = static_cast<float>(integer) + static_cast<float>(fraction) / 256.0f;
    return 0;
}

// A float has 24 significant bits, so a large integer part rounds away the lowest bits of the
// fraction.
int32_t CBaseStream::ReadFixed16_16(float* out)
{
    uint16_t integer = 0;
    uint16_t fraction = 0;
    *out = 0.0f;
    int32_t rc = ReadU16BE(&integer);
    if (rc < 0)
        return rc;
    *out = static_cast<float>(integer);
    rc = ReadU16BE(&fraction);
    if (rc < 0)
        return rc;
    *out = static_cast<float>(integer) + static_cast<float>(fraction) / 65536.0f;
    return 0;
}

int32_t CBaseStream::AllocateWriteBuffer(uint64_t size)
{
    // The old state is dropped first, so a failed allocation leaves an empty stream.
    ClearState();
    if (size > SIZE_MAX - 1)
        return MUX_E_NO_MEMORY;
    auto* bytes = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (bytes == nullptr)
        return MUX_E_NO_MEMORY;
    buffer_ = OwnedBytes(bytes, &ReleaseWithFree);
    cursor_ = bytes;
    length_ = size;
    return 0;
}

int32_t CBaseStream::AllocateGatherBuffer(uint64_t size)
{
    ClearState();
    // The own bytes of a content package are its keys, lengths, fill and
    // small items; they start in a page and grow when needed.
    const uint64_t start = size < 4096 ? (size ? size : 1) : 4096;
    gather_.reset(new (std::nothrow) CGatheredBytes);
    auto* bytes = static_cast<uint8_t*>(std::malloc(start));
    // Either allocation may have failed, so both are given up together; free accepts null.
    if (!gather_ || !bytes) {
        std::free(bytes);
        gather_.reset();
        return MUX_E_NO_MEMORY;
    }
    buffer_ = OwnedBytes(bytes, &ReleaseWithFree);
    cursor_ = bytes;
    // own_capacity_ is what buffer_ can hold now, whereas length_ bounds own and lent bytes
    // together.
    own_capacity_ = start;
    length_ = size;
    return 0;
}

// Makes room for n more own bytes and may move buffer_, so cursor_ is rebuilt from its offset.
// With capacity 4096, 4000 used and n = 200, the capacity doubles to 8192, or becomes 6000 if
// length_ is 6000.
bool CBaseStream::EnsureOwnRoom(uint64_t n)
{
    const uint64_t used = static_cast<uint64_t>(cursor_ - buffer_.get());
    if (n <= own_capacity_ - used)
        return true;
    uint64_t capacity = own_capacity_ * 2;
    if (capacity < used + n)
        capacity = used + n;
    // The second test keeps the cap from cutting the capacity below what is needed now.
    if (capacity > length_ && used + n <= length_)
        capacity = length_;
    void* grown = std::realloc(buffer_.get(), capacity);
    // A failed realloc leaves the old block valid, and buffer_ still owns it.
    if (!grown)
        return false;
    (void)buffer_.release();  // realloc moved or kept it
    buffer_ = OwnedBytes(static_cast<uint8_t*>(grown), &ReleaseWithFree);
    cursor_ = buffer_.get() + used;
    own_capacity_ = capacity;
    return true;
}

int32_t CBaseStream::LendBytes(OwnedBytes& payload, uint64_t len)
{
    // A lent piece has to start on a byte boundary, so a partly filled byte also forces the copy.
    if (!gather_ || !payload || len < kLendMinimum || payload.get_deleter() == &ReleaseNothing ||
        (write_bit_count_ & 7u) != 0)
        return WriteBytes(payload.get(), len);
    if (write_position_ > length_ || len > length_ - write_position_)
        return MUX_E_BAD_VALUE;
    const uint64_t used = static_cast<uint64_t>(cursor_ - buffer_.get());
    // Closes the run of own bytes in front of the payload, which keeps the pieces in written
    // order. After 100 own bytes the first lend passes 0 and 100, and the next run starts at 100.
    // Runs are kept as offsets because growing may move the buffer.
    if (!gather_->AddOwnRun(run_start_, used))
        return MUX_E_NO_MEMORY;
    run_start_ = used;
    if (!gather_->AddPayload(payload, len))
        return MUX_E_NO_MEMORY;
    // cursor_ stays put, since the payload takes no room in buffer_; from here on write_position_
    // runs ahead of the own bytes used.
    write_bit_count_ += 8 * len;
    write_position_ += len;
    return 0;
}

std::unique_ptr<CGatheredBytes> CBaseStream::DetachGathered()
{
    if (!gather_)
        return nullptr;
    // Must be computed before buffer_ is moved away.
    const uint64_t used = static_cast<uint64_t>(cursor_ - buffer_.get());
    std::unique_ptr<CGatheredBytes> out = std::move(gather_);
    // Adds the run still open since the last lend, then hands over the buffer that the run offsets
    // refer to.
    const bool ok = out->AddOwnRun(run_start_, used) && out->Finish(std::move(buffer_));
    ClearState();
    if (!ok)
        out.reset();
    return out;
}

// The write counters are left alone, so GetWritePosition still reports the length written until
// the next reset, attach or allocation.
OwnedBytes CBaseStream::DetachBuffer()
{
    OwnedBytes out = std::move(buffer_);
    buffer_ = MakeEmptyBytes();
    cursor_ = nullptr;
    length_ = 0;
    data_size_ = 0;
    return out;
}

uint32_t CBaseStream::GetWritePosition() { return static_cast<uint32_t>(write_position_); }

int32_t CBaseStream::WriteBytes(const void* source, uint64_t len)
{
    if (!buffer_)
        return MUX_E_BAD_VALUE;
    if (write_position_ > length_ || len > length_ - write_position_)
        return MUX_E_BAD_VALUE;
    if (len == 0)
        return 0;
    // Growth comes after the bounds test, so no memory is requested for bytes beyond the agreed
    // size.
    if (gather_ && !EnsureOwnRoom(len))
        return MUX_E_NO_MEMORY;
    if (source != nullptr)
        std::memcpy(cursor_, source, len);
    else
        std::memset(cursor_, 0, len);
    cursor_ += len;
    // Adding whole bytes leaves the low three bits of write_bit_count_ unchanged; they count the
    // bits in the byte being filled.
    write_bit_count_ += 8 * len;
    write_position_ += len;
    return 0;
}

// Each bit enters at the right and pushes earlier ones up, so a byte reaches its final form after
// eight: 1, 0, 1 leaves 0b101 so far. Only a full byte moves cursor_ and write_position_.
int32_t CBaseStream::WriteBit(uint8_t bit)
{
    if (!buffer_ || write_position_ >= length_)
        return MUX_E_BAD_VALUE;
    // The gather buffer is not zero-filled, unlike the plain write buffer, so room is made and the
    // byte cleared at its first bit.
    if (gather_ && (write_bit_count_ & 7u) == 0) {
        if (!EnsureOwnRoom(1))
            return MUX_E_NO_MEMORY;
        *cursor_ = 0;
    }
    *cursor_ = static_cast<uint8_t>((*cursor_ << 1) | (bit & 1u));
    ++write_bit_count_;
    if ((write_bit_count_ & 7u) == 0) {
        ++write_position_;
        ++cursor_;
    }
    return 0;
}

int32_t CBaseStream::WriteBits(uint32_t n, uint32_t value)
{
    if (n == 0)
        return 0;
    if (!buffer_ || write_position_ >= length_)
        return MUX_E_BAD_VALUE;
    // All n bits must fit, counting those already in the byte being filled.
    uint64_t free_bits = (length_ - write_position_) * 8 - (write_bit_count_ & 7u);
    // With 2 bytes left and 3 bits already in the current one, 13 bits are free. Refusing here
    // means no part of the value is written.
    if (n > free_bits)
        return MUX_E_BAD_VALUE;
    for (uint32_t i = n; i-- > 0;) {
        // Shifting a 32-bit value by 32 or more is undefined, so positions above bit 31 are
        // written as 0.
        uint8_t bit = i < 32 ? static_cast<uint8_t>((value >> i) & 1u) : 0;
        int32_t rc = WriteBit(bit);
        if (rc < 0)
            return rc;
    }
    return 0;
}

int32_t CBaseStream::WriteU8(uint8_t value) { return WriteBytes(&value, 1); }

int32_t CBaseStream::WriteU16BE(uint16_t value)
{
    // The bytes are assembled first and written in one call, so a value that does not fit leaves
    // no part behind; the wider writes do the same.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return WriteBytes(bytes, sizeof bytes);
}

int32_t CBaseStream::WriteU24BE(uint32_t value)
{
    const uint8_t bytes[3] = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value)};
    return WriteBytes(bytes, sizeof bytes);
}

int32_t CBaseStream::WriteU32BE(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return WriteBytes(bytes, sizeof bytes);
}

int32_t CBaseStream::WriteU32(uint32_t value) { return WriteU32BE(value); }

int32_t CBaseStream::WriteU64BE(uint64_t value)
{
    uint8_t bytes[8];
    // The shift runs from 56 for the first byte down to 0 for the last.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    return WriteBytes(bytes, sizeof bytes);
}

int32_t CBaseStream::WriteFixed8_8(float value)
{
    uint32_t integer = 0;
    uint32_t fraction = 0;
    SplitFixed(value, 8, &integer, &fraction);
    // 1.5 goes out as 0x01 0x80. The integer part keeps its low eight bits, so 300 becomes 44.
    const uint8_t bytes[2] = {static_cast<uint8_t>(integer), static_cast<uint8_t>(fraction)};
    return WriteBytes(bytes, sizeof bytes);
}

int32_t CBaseStream::WriteFixed16_16(float value)
{
    uint32_t integer = 0;
    uint32_t fraction = 0;
    SplitFixed(value, 16, &integer, &fraction);
    // 2.75 goes out as 0x00 0x02 0xC0 0x00.
    const uint8_t bytes[4] = {static_cast<uint8_t>(integer >> 8), static_cast<uint8_t>(integer),
                              static_cast<uint8_t>(fraction >> 8), static_cast<uint8_t>(fraction)};
    return WriteBytes(bytes, sizeof bytes);
}
