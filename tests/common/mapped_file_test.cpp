#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "common/mapped_file.h"
#include "temp_dir.h"

namespace {

class MappedFile : public TempDirTest {};

// True when the page holding p is mapped (mincore fails with ENOMEM on an
// unmapped range).
bool PageMapped(const uint8_t* p)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    unsigned char in_core = 0;
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) / page * page);
    return mincore(start, 1, &in_core) == 0 || errno != ENOMEM;
}

// Moving forward in steps of uneven size, every byte from the position to
// the wanted end reads as the file's, and the pages more than a window
// behind the position are given back.
TEST_F(MappedFile, WindowsFollowThePosition)
{
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    std::vector<uint8_t> bytes(40 * page + 123);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    WriteFile(bytes.data(), bytes.size());
    const int fd = open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CMappedFile map;
    ASSERT_TRUE(map.Map(fd, 3 * page - 1));  // rounded up to 3 pages
    close(fd);                                // the mapping holds the file
    ASSERT_EQ(map.Size(), bytes.size());
    const uint8_t* first = map.At(0);
    uint64_t position = 0;
    for (uint64_t step = 1; position < bytes.size(); step = step * 3 % 9973 + 1) {
        const uint64_t end = std::min<uint64_t>(position + step, bytes.size());
        ASSERT_TRUE(map.Advance(position, end));
        for (uint64_t i = position; i < end; ++i)
            ASSERT_EQ(*map.At(i), bytes[i]) << i;
        position = end;
    }
    ASSERT_TRUE(map.Advance(position, position));
    EXPECT_FALSE(PageMapped(first));
    EXPECT_FALSE(PageMapped(map.At(bytes.size() - 4 * page)));
    EXPECT_TRUE(PageMapped(map.At(bytes.size() - 1)));
    map.Unmap();
    EXPECT_FALSE(map.Mapped());
}

// Once the file is cut shorter, the window already filled may still be
// read; the next one that would reach past the new end is refused.
TEST_F(MappedFile, WindowPastANewEndIsRefused)
{
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    std::vector<uint8_t> bytes(20 * page, 0x5a);
    WriteFile(bytes.data(), bytes.size());
    const int fd = open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CMappedFile map;
    ASSERT_TRUE(map.Map(fd, 4 * page));
    close(fd);
    ASSERT_TRUE(map.Advance(0, page));  // filled up to 5 pages
    ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(10 * page)), 0);
    EXPECT_TRUE(map.Advance(page, 5 * page));
    EXPECT_EQ(*map.At(5 * page - 1), 0x5a);
    ASSERT_TRUE(map.Advance(5 * page, 5 * page + 1));  // up to 9 pages and a byte: still in the file
    EXPECT_EQ(*map.At(9 * page), 0x5a);
    EXPECT_FALSE(map.Advance(9 * page + 1, 9 * page + 2));
}

TEST_F(MappedFile, NotMappable)
{
    CMappedFile map;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(map.Map(fds[0]));
    close(fds[0]);
    close(fds[1]);
    WriteFile("", 0);
    const int fd = open(path_.c_str(), O_RDONLY);
    EXPECT_FALSE(map.Map(fd));
    close(fd);
    EXPECT_FALSE(map.Map(-1));
    EXPECT_FALSE(map.Mapped());
}

}  // namespace
