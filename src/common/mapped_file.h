// A file mapped read-only for a reader that moves forward through it.
//
// The whole file is mapped once; Advance fills the page tables a window
// ahead of what is about to be read (instead of taking a fault every few
// pages) and unmaps the pages a window behind the position, so the memory
// a long file occupies stays that of about two windows.
#ifndef QD_COMMON_MAPPED_FILE_H
#define QD_COMMON_MAPPED_FILE_H

#include <cstdint>

class CMappedFile {
public:
    static constexpr uint64_t kDefaultWindow = uint64_t{4} << 20;

    CMappedFile() = default;
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;
    ~CMappedFile() { Unmap(); }

    // Maps the regular file open on fd; false (and nothing mapped) for an
    // empty file, a pipe or device, or a failed mmap. window is rounded up
    // to whole pages.
    bool Map(int fd, uint64_t window = kDefaultWindow);
    void Unmap();

    bool Mapped() const { return data_ != nullptr; }
    uint64_t Size() const { return size_; }
    // The mapped bytes at offset; valid from the last Advance's position on.
    const uint8_t* At(uint64_t offset) const { return data_ + offset; }

    // The reader is at position and is about to read up to wanted_end.
    void Advance(uint64_t position, uint64_t wanted_end);

private:
    uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    uint64_t page_ = 4096;
    uint64_t window_ = kDefaultWindow;
    uint64_t unmapped_ = 0;   // pages below this are unmapped
    uint64_t populated_ = 0;  // page tables are filled up to here
};

#endif
