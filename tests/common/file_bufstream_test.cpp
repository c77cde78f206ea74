/*
 * Tests the file-backed bufstream through its function table, for reading and for writing. A
 * caller either borrows buffer space with request and settles it with confirm, or moves bytes with
 * copybytes; auxinfo carries sizes, positions, seeks, patches and mode switches. The reader tests
 * cover buffering, byte swapping, pipes, empty files and files that shrink while open. The writer
 * tests cover appending, patching, update mode, failed writes and allocator hooks. Most cases end
 * by comparing bytes and the reported position, which follows what the caller consumed or appended
 * rather than what is buffered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/file_bufstream.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Adds byte-vector helpers to the temporary directory fixture. ReadFile returns an empty vector
// when the file cannot be opened, so a missing file and an empty one look the same to it.
class FileBufstream : public TempDirTest {
protected:
    void WriteFile(const Bytes& bytes) { TempDirTest::WriteFile(bytes.data(), bytes.size()); }
    Bytes ReadFile()
    {
        Bytes out;
        FILE* f = std::fopen(path_.c_str(), "rb");
        if (f == nullptr)
            return out;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return out;
    }
};

// Asks for a 64-bit value. The preset pattern comes back when the stream writes nothing, so an
// unanswered query is not mistaken for 0; pass result to see the return code as well.
uint64_t AuxU64(bufstream* bs, uint32_t id, uint32_t* result = nullptr)
{
    uint64_t v = 0xEEEEEEEEEEEEEEEEull;
    uint32_t rc = bs->auxinfo(bs, 0, id, &v, 8);
    if (result)
        *result = rc;
    return v;
}

// Appends through request and confirm, so the bytes stay buffered.
void Buffer(bufstream* bs, const Bytes& bytes)
{
    // A failed ASSERT here leaves just this helper, and the calling test goes on.
    uint8_t* p = bs->request(bs, static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
    ASSERT_EQ(bs->confirm(bs, static_cast<uint32_t>(bytes.size())), bytes.size());
}

// On a writer copybytes takes bytes from the caller's array, and on a reader it fills that array.
// The result is the number of bytes moved.
uint32_t Append(bufstream* bs, Bytes bytes)
{
    return bs->copybytes(bs, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TEST_F(FileBufstream, ReaderBuffersAndCopies)
{
    WriteFile({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    bufstream* bs = OpenFileBufstreamForRead(path_.c_str(), 4);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(AuxU64(bs, AUXID_TOTAL_SIZE), 10u);
    EXPECT_EQ(bs->chunk_size(bs), 4u);
    // A request cannot exceed the buffer: five bytes against a size of four gives null and
    // consumes nothing.
    EXPECT_EQ(bs->request(bs, 5), nullptr);

    uint8_t* p = bs->request(bs, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    // Three bytes were asked for, but the reader filled its whole buffer, so four are usable.
    EXPECT_EQ(bs->usable_bytes(bs), 4u);
    EXPECT_EQ(bs->confirm(bs, 3), 3u);
    // Three bytes more than the one still held: the held byte moves to the front.
    p = bs->request(bs, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + 3), (Bytes{3, 4, 5}));
    // A confirm past the held bytes consumes only those.
    EXPECT_EQ(bs->confirm(bs, 100), 4u);
    // Three bytes were confirmed first and the four held ones after that, 3 + 4 = 7. The excess of
    // the confirm for 100 is not carried over to later reads.
    EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 7u);

    uint8_t out[8] = {};
    EXPECT_EQ(bs->copybytes(bs, out, 8), 3u);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{7, 8, 9}));
    EXPECT_EQ(bs->copybytes(bs, out, 8), 0u);
    EXPECT_EQ(bs->request(bs, 1), nullptr);

    uint32_t rc = 0;
    uint32_t small = 0;
    // A payload of the wrong size is an error and leaves the output alone, whereas an unknown id,
    // as below, is answered with 0.
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_TOTAL_SIZE, &small, 4), 0xFFFFFFFFu);
    EXPECT_EQ(small, 0u);
    AuxU64(bs, 0x12345, &rc);
    EXPECT_EQ(rc, 0u);
    bs->free(bs);
}

// Swapping works on pairs counted from the stream's position, not on single calls or buffer fills:
// 1 2 | 3 4 | 5 becomes 2 1 | 4 3 | 5, and the odd last byte stays as it is. The sizes split pairs
// between calls, and the three-byte buffers also split them at the buffer's end.
TEST_F(FileBufstream, ReaderByteSwapWhateverTheSizes)
{
    WriteFile({1, 2, 3, 4, 5});
    const Bytes expected = {2, 1, 4, 3, 5};
    struct Case {
        uint32_t buffer;
        bool request;  // request/confirm, else copybytes
        std::vector<uint32_t> sizes;
    } const cases[] = {
        {16, false, {5}},       {16, false, {1, 1, 1, 1, 1}}, {16, false, {3, 2}}, {2, false, {1, 3, 1}},
        {16, true, {5}},        {2, true, {1, 1, 1, 1, 1}},    {3, true, {3, 2}},   {2, true, {2, 2, 1}},
        {3, false, {2, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "buffer " << c.buffer << (c.request ? " request" : " copy"));
        bufstream* bs = OpenFileBufstreamForRead(path_.c_str(), c.buffer);
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_BYTE_SWAP, nullptr, 0), 0u);
        Bytes got;
        for (uint32_t n : c.sizes) {
            if (c.request) {
                uint8_t* p = bs->request(bs, n);
                ASSERT_NE(p, nullptr);
                got.insert(got.end(), p, p + n);
                bs->confirm(bs, n);
            } else {
                uint8_t tmp[8];
                ASSERT_EQ(bs->copybytes(bs, tmp, n), n);
                got.insert(got.end(), tmp, tmp + n);
            }
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 5u);
        bs->free(bs);
    }
}

// Random runs of request/confirm and copybytes over a file larger than the
// buffer deliver the file's bytes in order, stop at its end, and keep the
// window of the buffer's size: a request past it fails, a confirm past it
// takes only the window.
TEST_F(FileBufstream, ReaderPiecesToTheEnd)
{
    // The size is odd and no multiple of the buffer: 73 fills of 4096 leave 999 bytes. The fixed
    // seed makes each run repeat the same steps.
    Bytes file(300007);
    std::mt19937 rng(33);
    for (auto& b : file)
        b = static_cast<uint8_t>(rng());
    WriteFile(file);
    constexpr uint32_t kBuffer = 4096;
    bufstream* bs = OpenFileBufstreamForRead(path_.c_str(), kBuffer);
    ASSERT_NE(bs, nullptr);
    Bytes got;
    Bytes tmp(3 * kBuffer);
    while (got.size() < file.size()) {
        // Lengths run from 1 to 8192, so about half of the requests are larger than the buffer and
        // must fail.
        const uint32_t n = 1 + rng() % (2 * kBuffer);
        const size_t left = file.size() - got.size();
        if (rng() % 2) {
            uint8_t* p = bs->request(bs, n);
            if (n > kBuffer || n > left) {
                EXPECT_EQ(p, nullptr) << n;
                // A refused request consumes nothing. The loop tries again with new numbers, and
                // near the end copybytes can take what is left.
                continue;
            }
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(bs->usable_bytes(bs), std::min<size_t>(kBuffer, left));
            // Confirming less than was requested is allowed; the rest must come back at the start
            // of the next read.
            const uint32_t take = 1 + rng() % n;
            got.insert(got.end(), p, p + take);
            ASSERT_EQ(bs->confirm(bs, take), take);
        } else {
            ASSERT_EQ(bs->copybytes(bs, tmp.data(), n), std::min<size_t>(n, left));
            got.insert(got.end(), tmp.begin(), tmp.begin() + std::min<size_t>(n, left));
        }
        ASSERT_EQ(AuxU64(bs, AUXID_POSITION), got.size());
    }
    EXPECT_TRUE(got == file);
    EXPECT_EQ(bs->request(bs, 1), nullptr);
    EXPECT_EQ(bs->copybytes(bs, tmp.data(), 1), 0u);
    EXPECT_EQ(bs->confirm(bs, 1), 0u);
    EXPECT_EQ(bs->usable_bytes(bs), 0u);
    bs->free(bs);
}

// Byte swapping asked for after some bytes were read pairs the bytes from
// the position reached.
TEST_F(FileBufstream, ReaderByteSwapFromThePosition)
{
    WriteFile({1, 2, 3, 4, 5, 6, 7});
    bufstream* bs = OpenFileBufstreamForRead(path_.c_str(), 16);
    ASSERT_NE(bs, nullptr);
    uint8_t out[8] = {};
    ASSERT_EQ(bs->copybytes(bs, out, 1), 1u);
    uint8_t* p = bs->request(bs, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 2);
    // Two bytes were requested but one is confirmed, so the position is 2 and byte 3 is already in
    // the buffer when swapping is switched on. The first pair is therefore 3 4, read as 4 3, then
    // 5 6 as 6 5, and 7 stays alone.
    ASSERT_EQ(bs->confirm(bs, 1), 1u);
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_BYTE_SWAP, nullptr, 0), 0u);
    p = bs->request(bs, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + 2), (Bytes{4, 3}));
    bs->confirm(bs, 2);
    EXPECT_EQ(bs->copybytes(bs, out, 8), 3u);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{6, 5, 7}));
    EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 7u);
    bs->free(bs);
}

// A file that cannot be mapped is read all the same: a pipe (its size is
// unknown), and an empty file.
TEST_F(FileBufstream, ReaderOfFilesThatAreNotMapped)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading waits until a writer opens it, so the writing end needs its own
    // thread.
    std::thread writer([&fifo] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        if (fd >= 0) {
            EXPECT_EQ(write(fd, bytes, sizeof bytes), 10);
            close(fd);
        }
    });
    bufstream* bs = OpenFileBufstreamForRead(fifo.c_str(), 4);
    // The null check is not an ASSERT here, because that would return while the thread is still
    // joinable and end the whole program. It follows after the join.
    if (bs != nullptr) {
        uint32_t answer = 0;
        AuxU64(bs, AUXID_TOTAL_SIZE, &answer);
        EXPECT_NE(answer, 0u) << "a pipe's size is unknown, not 0";
        uint8_t* p = bs->request(bs, 3);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Bytes(p, p + 3), (Bytes{0, 1, 2}));
        // Byte 2 was requested but not confirmed, so the copy loop below must deliver it first.
        EXPECT_EQ(bs->confirm(bs, 2), 2u);
        uint8_t out[16] = {};
        uint32_t got = 0;
        // A copy from a pipe may return fewer bytes than asked for, so the loop runs until it gets
        // 0, which means the writer has closed its end.
        for (uint32_t n; (n = bs->copybytes(bs, out + got, 16 - got)) != 0;)
            got += n;
        EXPECT_EQ(Bytes(out, out + got), (Bytes{2, 3, 4, 5, 6, 7, 8, 9}));
        bs->free(bs);
    }
    writer.join();
    std::remove(fifo.c_str());
    ASSERT_NE(bs, nullptr);

    TempDirTest::WriteFile("", 0);
    bs = OpenFileBufstreamForRead(path_.c_str(), 4);
    ASSERT_NE(bs, nullptr);
    uint8_t out[4];
    EXPECT_EQ(bs->request(bs, 1), nullptr);
    EXPECT_EQ(bs->copybytes(bs, out, 4), 0u);
    // An empty file has a known size of 0, in contrast to the pipe above, whose size query is
    // refused.
    EXPECT_EQ(AuxU64(bs, AUXID_TOTAL_SIZE), 0u);
    bs->free(bs);
}

// A file that another program cuts shorter while it is read ends where it
// now ends: the reader delivers exactly the bytes the file still has from
// the position reached, then reports the end, instead of touching mapped
// pages past the end (SIGBUS). The mapping fills its page tables a window
// ahead; after two windows are read its filled range ends at the position,
// so the next read checks the file's size first.
TEST_F(FileBufstream, ReaderOfAFileCutShorter)
{
    const uint32_t page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    // The window is built from the page size of the running system, so the cuts below keep their
    // relation to page and window borders on each platform. The 77 extra bytes end the file within
    // a page.
    const uint32_t window = 4 * page;
    Bytes file(5 * window + 77);
    std::mt19937 rng(7);
    for (auto& b : file)
        b = static_cast<uint8_t>(rng());
    struct Case {
        const char* name;
        uint64_t cut;  // the file's new size, read at 2 windows
        bool request;  // the first read after the cut is a request
    };
    const Case cases[] = {
        {"past the position, within a page", 2 * window + 1234, true},
        {"past the position, within a page", 2 * window + 1234, false},
        {"at the position", 2 * window, true},
        {"behind the position", window, false},
        {"to nothing", 0, true},
        {"past the next window: read on mapped first", 4 * window + 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.request ? ", request" : ", copybytes"));
        WriteFile(file);
        bufstream* bs = OpenFileBufstreamForRead(path_.c_str(), window, window);
        ASSERT_NE(bs, nullptr);
        // One window of slack leaves room for a copy of step bytes even when the position is
        // already at the file's full size.
        Bytes got(file.size() + window);
        size_t n = 0;
        for (int i = 0; i < 2; ++i)
            n += bs->copybytes(bs, got.data() + n, window);
        ASSERT_EQ(n, 2u * window);
        // The file is cut through its path while the reader still has it open, as another program
        // would do it.
        ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(c.cut)), 0);
        // Bytes already delivered cannot be taken back, so a cut at or behind the position leaves
        // n as the total. A cut at 2 * window + 1234 allows 1234 bytes more.
        const size_t expected = std::max<size_t>(n, c.cut);
        // An odd step, 8195 bytes with 4096-byte pages, keeps the reads from lining up with page
        // and window ends.
        const uint32_t step = window / 2 + 3;
        // Requests and copies take turns. A null request does not mean the end, since fewer than
        // step bytes may remain; with 1234 left the request fails and the copy delivers them. A
        // copy of 0 bytes ends the loop.
        for (bool request = c.request;; request = !request) {
            if (request) {
                uint8_t* p = bs->request(bs, step);
                if (p != nullptr) {
                    ASSERT_LE(n + step, expected);
                    std::memcpy(got.data() + n, p, step);
                    ASSERT_EQ(bs->confirm(bs, step), step);
                    n += step;
                }
                continue;
            }
            const uint32_t k = bs->copybytes(bs, got.data() + n, step);
            if (k == 0)
                break;
            n += k;
        }
        EXPECT_EQ(n, expected);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(n), file.begin()));
        EXPECT_EQ(AuxU64(bs, AUXID_POSITION), expected);
        EXPECT_EQ(bs->request(bs, 1), nullptr);
        EXPECT_EQ(bs->usable_bytes(bs), 0u);
        bs->free(bs);
    }
}

TEST_F(FileBufstream, OpenFailures)
{
    EXPECT_EQ(OpenFileBufstreamForRead((dir_ + "/missing").c_str(), 16), nullptr);
    EXPECT_EQ(OpenFileBufstreamForRead(nullptr, 16), nullptr);
    // Mode 1 opens an existing file for update, so it fails when there is none, while mode 0
    // creates or empties the file.
    EXPECT_EQ(OpenFileBufstreamForWrite(path_.c_str(), 16, 1, nullptr), nullptr);
    struct stat info {};
    EXPECT_NE(stat(path_.c_str(), &info), 0);  // update mode created nothing
}

TEST_F(FileBufstream, WriterAppendsAndPatches)
{
    WriteFile(Bytes(64, 0xEE));  // truncated by the open
    bufstream* bs = OpenFileBufstreamForWrite(path_.c_str(), 8, 0, nullptr);
    ASSERT_NE(bs, nullptr);
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);

    EXPECT_EQ(bs->request(bs, 9), nullptr);
    EXPECT_EQ(Append(bs, {0xA0, 0xA1, 0xA2, 0xA3}), 4u);
    Buffer(bs, {0xB0, 0xB1, 0xB2});
    // For a writer the usable bytes are the free room: 8 - 3 = 5. The four bytes from copybytes
    // take no space in the buffer.
    EXPECT_EQ(bs->usable_bytes(bs), 5u);
    // Patch bytes 1..2 while B0..B2 still wait in the buffer.
    uint8_t patch[] = {0x11, 0x22};
    // The members are the file offset, the data and its length. The patch must leave the append
    // position at 4 + 3 = 7, or C0 would land in the wrong place.
    positioned_write pw{1, patch, 2};
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_POSITIONED_WRITE, &pw, sizeof pw), 0u);
    EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 7u);
    EXPECT_EQ(Append(bs, {0xC0}), 1u);
    // A patch beyond what was appended does not change the size.
    uint8_t tail[] = {0xDD};
    pw = {9, tail, 1};
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_POSITIONED_WRITE, &pw, sizeof pw), 0u);
    // The size counts appended bytes, 4 + 3 + 1 = 8, although the patch wrote at offset 9. The
    // later append of E0 E1 covers offsets 8 and 9, so DD is gone from the final file.
    EXPECT_EQ(AuxU64(bs, AUXID_TOTAL_SIZE), 8u);
    // Wrong payload sizes fail and change nothing.
    pw = {0, patch, 2};
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_POSITIONED_WRITE, &pw, 16), 0xFFFFFFFFu);
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_POSITIONED_WRITE, &pw, 24), 0xFFFFFFFFu);
    uint32_t small = 0;
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_TOTAL_SIZE, &small, 4), 0xFFFFFFFFu);
    // Messages that a file has no use for are accepted.
    uint8_t sample_info[72] = {};
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO, sample_info, sizeof sample_info), 0u);
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_SAMPLE_END, nullptr, 0), 0u);
    Buffer(bs, {0xE0, 0xE1});
    bs->free(bs);  // free without done still writes what is buffered

    EXPECT_EQ(ReadFile(), (Bytes{0xA0, 0x11, 0x22, 0xA3, 0xB0, 0xB1, 0xB2, 0xC0, 0xE0, 0xE1}));
}

TEST_F(FileBufstream, WriterConfirmIsClamped)
{
    bufstream* bs = OpenFileBufstreamForWrite(path_.c_str(), 8, 0, nullptr);
    ASSERT_NE(bs, nullptr);
    uint8_t* p = bs->request(bs, 3);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abc", 3);
    // A confirm is limited to the span last requested, not to the room in the buffer, so bytes the
    // caller was not given cannot end up in the file.
    EXPECT_EQ(bs->confirm(bs, 1000), 3u);
    EXPECT_EQ(bs->confirm(bs, 5), 0u);  // nothing requested
    EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 3u);
    EXPECT_EQ(Append(bs, {'d'}), 1u);
    bs->done(bs, 0);
    // Ask for the result between done and free: done writes out the buffer, and after free the
    // stream no longer exists.
    EXPECT_FALSE(FileBufstreamWriteFailed(bs));
    bs->free(bs);
    EXPECT_EQ(ReadFile(), (Bytes{'a', 'b', 'c', 'd'}));
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // a new file is the owner's alone
}

TEST_F(FileBufstream, WriterModesAndSeeks)
{
    WriteFile({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    bufstream* bs = OpenFileBufstreamForWrite(path_.c_str(), 8, 1, nullptr);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(AuxU64(bs, AUXID_TOTAL_SIZE), 10u);
    // Update mode starts reading; the request reads ahead to fill the buffer.
    uint8_t* p = bs->request(bs, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(bs->confirm(bs, 2), 2u);
    // Origin 1 counts from the caller's position (2), not the read-ahead.
    uint64_t offset = 3;
    EXPECT_EQ(bs->auxinfo(bs, 1, AUXID_SEEK, &offset, 8), 0u);
    EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 5u);
    uint8_t b = 0;
    EXPECT_EQ(bs->copybytes(bs, &b, 1), 1u);
    EXPECT_EQ(b, 5);
    for (uint32_t origin : {3u, 4u, 7u})
        EXPECT_EQ(bs->auxinfo(bs, origin, AUXID_SEEK, &offset, 8), 0xFFFFFFFFu);
    // The rejected seeks leave the position alone; it is 6 because the copy above read byte 5.
    EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 6u);

    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_READ_MODE, nullptr, 0), 0u);
    // Switching modes keeps the caller's position, so the next bytes land at 6 and 7 even though
    // the reader had buffered further ahead.
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_WRITE_MODE, nullptr, 0), 0u);
    Buffer(bs, {0x66, 0x77});  // overwrites bytes 6 and 7
    // The offset is read as signed, so all bits set means one back: 10 - 1 = 9 from the end. The
    // two bytes still buffered must reach the file before the position moves, which the final read
    // confirms.
    offset = static_cast<uint64_t>(-1);
    EXPECT_EQ(bs->auxinfo(bs, 2, AUXID_SEEK, &offset, 8), 0u);  // end - 1
    EXPECT_EQ(AuxU64(bs, AUXID_POSITION), 9u);
    // The first byte replaces the old byte 9 and the second extends the file from 10 to 11 bytes.
    EXPECT_EQ(Append(bs, {0x99, 0xAA}), 2u);
    EXPECT_EQ(AuxU64(bs, AUXID_TOTAL_SIZE), 11u);

    offset = 0;
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_SEEK, &offset, 8), 0u);
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_READ_MODE, nullptr, 0), 0u);
    uint8_t all[16] = {};
    EXPECT_EQ(bs->copybytes(bs, all, 16), 11u);
    EXPECT_EQ(Bytes(all, all + 11), (Bytes{0, 1, 2, 3, 4, 5, 0x66, 0x77, 8, 0x99, 0xAA}));
    bs->free(bs);
}

TEST_F(FileBufstream, FailedFinalWriteIsReported)
{
    // On Linux each write to /dev/full fails for lack of space. The three bytes fit in the buffer,
    // so the error first shows when done writes them out.
    bufstream* bs = OpenFileBufstreamForWrite("/dev/full", 8, 0, nullptr);
    if (bs == nullptr)
        GTEST_SKIP() << "/dev/full cannot be opened here";
    Buffer(bs, {1, 2, 3});
    bs->done(bs, 0);
    EXPECT_TRUE(FileBufstreamWriteFailed(bs));
    bs->free(bs);

    bs = OpenFileBufstreamForWrite("/dev/full", 8, 0, nullptr);
    ASSERT_NE(bs, nullptr);
    // copybytes reports this failure at once through its count of 0. The buffered bytes after it
    // are dropped by the aborting done, and the failure flag stays clear.
    EXPECT_EQ(Append(bs, {1}), 0u);
    Buffer(bs, {1, 2, 3});
    bs->done(bs, 1);  // aborted: nothing is written, nothing fails
    EXPECT_FALSE(FileBufstreamWriteFailed(bs));
    bs->free(bs);
    EXPECT_FALSE(FileBufstreamWriteFailed(nullptr));
}

// The hooks are plain functions without a context argument, so the counts live in globals and each
// check resets them first.
int g_allocs = 0;
int g_frees = 0;
void* CountingMalloc(size_t n)
{
    ++g_allocs;
    return std::malloc(n);
}
void CountingFree(void* p)
{
    ++g_frees;
    std::free(p);
}
// Looks up a hook by name and returns it as a generic function pointer; it must be cast back to
// its real signature before it is called.
FileBufstreamProc BothResolver(const char* name)
{
    if (std::strcmp(name, "malloc") == 0)
        return reinterpret_cast<FileBufstreamProc>(CountingMalloc);
    if (std::strcmp(name, "free") == 0)
        return reinterpret_cast<FileBufstreamProc>(CountingFree);
    return nullptr;
}
FileBufstreamProc MallocOnlyResolver(const char* name)
{
    return std::strcmp(name, "malloc") == 0 ? reinterpret_cast<FileBufstreamProc>(CountingMalloc) : nullptr;
}
FileBufstreamProc NoResolver(const char*) { return nullptr; }

TEST_F(FileBufstream, ResolverGivesBothOrNeither)
{
    g_allocs = g_frees = 0;
    bufstream* bs = OpenFileBufstreamForWrite(path_.c_str(), 8, 0, BothResolver);
    ASSERT_NE(bs, nullptr);
    bs->free(bs);
    // A writer makes three allocations, and free gives all of them back through the hook. Adding
    // or removing one in the stream means changing both numbers.
    EXPECT_EQ(g_allocs, 3);
    EXPECT_EQ(g_frees, 3);

    g_allocs = g_frees = 0;
    // With malloc but no free the open is refused before anything is allocated, so no block can
    // end up with an allocator that does not match.
    EXPECT_EQ(OpenFileBufstreamForWrite(path_.c_str(), 8, 0, MallocOnlyResolver), nullptr);
    EXPECT_EQ(g_allocs, 0);

    // A resolver that knows neither name is no error: the stream opens with its own allocator.
    bs = OpenFileBufstreamForWrite(path_.c_str(), 8, 0, NoResolver);
    ASSERT_NE(bs, nullptr);
    bs->free(bs);
}

}  // namespace
