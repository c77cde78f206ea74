// A file mapped read-only for a reader that moves forward through it.
//
// The whole file is mapped once; Advance fills the page tables a window
// ahead of what is about to be read (instead of taking a fault every few
// pages) and unmaps the pages a window behind the position, so the memory
// a long file occupies stays that of about two windows.
//
// Touching a mapped page past the end of a file that another program has
// since truncated raises SIGBUS. So each window Advance fills is first
// checked against the file's current size; a reader told that the file has
// become too short stops reading the mapping and goes on by read().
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
    // to whole pages. A duplicate of fd is kept to check the file's size.
    bool Map(int fd, uint64_t window = kDefaultWindow);
    void Unmap();

    bool Mapped() const { return data_ != nullptr; }
    uint64_t Size() const { return size_; }
    // The mapped bytes at offset; valid from the last Advance's position on.
    const uint8_t* At(uint64_t offset) const { return data_ + offset; }

    // The reader is at position and is about to read up to wanted_end.
    // False when the file has become shorter than the window to be read:
    // the bytes from position on must then not be read from the mapping.
    [[nodiscard]] bool Advance(uint64_t position, uint64_t wanted_end);

private:
    uint8_t* data_ = nullptr;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t page_ = 4096;
    uint64_t window_ = kDefaultWindow;
    uint64_t unmapped_ = 0;   // pages below this are unmapped
    uint64_t populated_ = 0;  // page tables are filled up to here
};

#endif
