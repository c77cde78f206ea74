#include "common/mapped_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

bool CMappedFile::Map(int fd, uint64_t window)
{
    Unmap();
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return false;
    const long page = sysconf(_SC_PAGESIZE);
    page_ = page > 0 ? static_cast<uint64_t>(page) : 4096;
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    void* map = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        close(own);
        return false;
    }
    madvise(map, static_cast<size_t>(info.st_size), MADV_SEQUENTIAL);
    data_ = static_cast<uint8_t*>(map);
    fd_ = own;
    size_ = static_cast<uint64_t>(info.st_size);
    window_ = window < page_ ? page_ : (window + page_ - 1) / page_ * page_;
    unmapped_ = populated_ = 0;
    return true;
}

void CMappedFile::Unmap()
{
    if (data_ != nullptr && size_ > unmapped_)
        munmap(data_ + unmapped_, static_cast<size_t>(size_ - unmapped_));
    if (fd_ >= 0)
        close(fd_);
    data_ = nullptr;
    fd_ = -1;
    size_ = unmapped_ = populated_ = 0;
}

bool CMappedFile::Advance(uint64_t position, uint64_t wanted_end)
{
    if (data_ == nullptr)
        return false;
    if (wanted_end > size_)
        wanted_end = size_;
    if (wanted_end > populated_) {
        const uint64_t from = populated_ / page_ * page_;
        const uint64_t to = wanted_end + window_ < size_ ? wanted_end + window_ : size_;
        // A truncation after this check, while the window is being read,
        // still raises SIGBUS: that race is left open, as the only cure is a
        // signal handler, which a library must not install.
        struct stat info {};
        if (fstat(fd_, &info) != 0 || static_cast<uint64_t>(info.st_size) < to)
            return false;
        // A kernel without MADV_POPULATE_READ refuses it with EINVAL; the
        // pages then come in by faults, as they would anyway. EFAULT means
        // pages of the window lie past the end of the file.
        if (madvise(data_ + from, static_cast<size_t>(to - from), MADV_POPULATE_READ) != 0 && errno == EFAULT)
            return false;
        populated_ = to;
    }
    const uint64_t behind = position / page_ * page_;
    if (behind > unmapped_ && behind - unmapped_ >= window_) {
        munmap(data_ + unmapped_, static_cast<size_t>(behind - unmapped_));
        unmapped_ = behind;
    }
    return true;
}
