// File reader bufstream over a file opened for reading. A regular file is
// read through a read-only mapping: request points into it and copybytes
// copies from it, so every byte is copied once, not first by read() into a
// buffer and then out of it. Other files (pipes, devices, a failed mapping),
// byte-swapped reading and a file that shrinks while it is read go through
// buffered C I/O.
#include "common/file_bufstream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "common/file_bufstream_internal.h"
#include "common/mapped_file.h"

namespace {

struct FileReaderState {
    FILE* file;
    uint8_t* buffer;
    uint32_t index;
    uint32_t capacity;
    uint32_t fill;
    uint32_t chunk_size;
    uint64_t position;
    uint64_t file_size;
    bool size_known;  // a regular file; a pipe's size is unknown
    uint8_t carried;
    uint8_t carry;
    CMappedFile map;
};

FileReaderState* State(bufstream* bs) { return static_cast<FileReaderState*>(bs->priv); }

FileReadWindow Window(FileReaderState* st) { return {st->buffer, st->index, st->capacity, st->fill}; }

long ReadPlain(FileReaderState* st, uint8_t* destination, uint32_t n)
{
    return static_cast<long>(std::fread(destination, 1, n, st->file));
}

// Reads up to n bytes with every pair of file bytes in swapped order. A byte
// whose partner is still in the file is held back and delivered first by the
// next read, so the pairing holds whatever the sizes of the reads.
long ReadSwapped(FileReaderState* st, uint8_t* destination, uint32_t n)
{
    if (n == 0)
        return 0;
    uint32_t out = 0;
    if (st->carry) {
        destination[0] = st->carried;
        st->carry = 0;
        out = 1;
    }
    uint32_t want = n - out;
    uint32_t got = static_cast<uint32_t>(std::fread(destination + out, 1, want, st->file));
    uint8_t* fresh = destination + out;
    for (uint32_t i = 0; i + 1 < got; i += 2) {
        uint8_t t = fresh[i];
        fresh[i] = fresh[i + 1];
        fresh[i + 1] = t;
    }
    if (got == want && (got & 1u)) {
        uint8_t partner = 0;
        if (std::fread(&partner, 1, 1, st->file) == 1) {
            st->carried = fresh[got - 1];
            st->carry = 1;
            fresh[got - 1] = partner;
        }
    }
    return static_cast<long>(out + got);
}

uint32_t FileReaderUsableBytes(bufstream* bs)
{
    FileReaderState* st = State(bs);
    return st ? st->fill - st->index : 0;
}

template <long (*Read)(FileReaderState*, uint8_t*, uint32_t)>
uint8_t* Request(bufstream* bs, uint32_t n)
{
    FileReaderState* st = State(bs);
    if (!st)
        return nullptr;
    return Window(st).Request(n, [st](uint8_t* d, uint32_t k) { return Read(st, d, k); });
}

// Consumes at most the bytes that the buffer holds.
uint32_t FileReaderConfirm(bufstream* bs, uint32_t n)
{
    FileReaderState* st = State(bs);
    if (!st)
        return 0;
    n = Window(st).Consume(n);
    st->position += n;
    return n;
}

template <long (*Read)(FileReaderState*, uint8_t*, uint32_t)>
uint32_t CopyBytes(bufstream* bs, uint8_t* destination, uint32_t n)
{
    FileReaderState* st = State(bs);
    if (!st || (destination == nullptr && n > 0))
        return 0;
    uint32_t got = Window(st).Copy(destination, n, [st](uint8_t* d, uint32_t k) { return Read(st, d, k); });
    st->position += got;
    return got;
}

// The mapped file offers a window of the buffer's size from the position,
// as the buffer would: request and confirm reach no further than that.
uint32_t MappedWindow(const FileReaderState* st)
{
    const uint64_t left = st->map.Size() - st->position;
    return left < st->capacity ? static_cast<uint32_t>(left) : st->capacity;
}

uint32_t MappedUsableBytes(bufstream* bs)
{
    FileReaderState* st = State(bs);
    return st ? MappedWindow(st) : 0;
}

constexpr auto FileReaderRequest = Request<ReadPlain>;
constexpr auto FileReaderRequestSwapped = Request<ReadSwapped>;
constexpr auto FileReaderCopyBytes = CopyBytes<ReadPlain>;
constexpr auto FileReaderCopyBytesSwapped = CopyBytes<ReadSwapped>;

// Leaves the mapping for buffered C I/O from the position reached; false
// (and still mapped) when the file cannot be put at that position.
bool LeaveMapping(bufstream* bs, FileReaderState* st)
{
    if (fseeko(st->file, static_cast<off_t>(st->position), SEEK_SET) != 0)
        return false;
    st->map.Unmap();
    st->index = st->fill = 0;
    bs->usable_bytes = FileReaderUsableBytes;
    bs->request = FileReaderRequest;
    bs->confirm = FileReaderConfirm;
    bs->copybytes = FileReaderCopyBytes;
    return true;
}

// The file has become shorter than the bytes about to be read from the
// mapping: the buffered path reads on, and gives the short read or the end
// that the file now has. Should the file not take the position, nothing
// more is delivered.
void LeaveShrunkMapping(bufstream* bs, FileReaderState* st)
{
    if (LeaveMapping(bs, st))
        return;
    st->map.Unmap();
    std::fclose(st->file);
    st->file = nullptr;
    st->index = st->fill = 0;
    bs->usable_bytes = FileReaderUsableBytes;
    bs->request = [](bufstream*, uint32_t) -> uint8_t* { return nullptr; };
    bs->confirm = [](bufstream*, uint32_t) -> uint32_t { return 0; };
    bs->copybytes = [](bufstream*, uint8_t*, uint32_t) -> uint32_t { return 0; };
}

uint8_t* MappedRequest(bufstream* bs, uint32_t n)
{
    FileReaderState* st = State(bs);
    if (!st || n > MappedWindow(st))
        return nullptr;
    if (!st->map.Advance(st->position, st->position + n)) {
        LeaveShrunkMapping(bs, st);
        return bs->request(bs, n);
    }
    return const_cast<uint8_t*>(st->map.At(st->position));
}

uint32_t MappedConfirm(bufstream* bs, uint32_t n)
{
    FileReaderState* st = State(bs);
    if (!st)
        return 0;
    if (n > MappedWindow(st))
        n = MappedWindow(st);
    st->position += n;
    if (!st->map.Advance(st->position, st->position))
        LeaveShrunkMapping(bs, st);
    return n;
}

uint32_t MappedCopyBytes(bufstream* bs, uint8_t* destination, uint32_t n)
{
    FileReaderState* st = State(bs);
    if (!st || (destination == nullptr && n > 0))
        return 0;
    const uint64_t left = st->map.Size() - st->position;
    if (n > left)
        n = static_cast<uint32_t>(left);
    if (!st->map.Advance(st->position, st->position + n)) {
        LeaveShrunkMapping(bs, st);
        return bs->copybytes(bs, destination, n);
    }
    if (n > 0)
        std::memcpy(destination, st->map.At(st->position), n);
    st->position += n;
    return n;
}

uint32_t FileReaderChunkSize(bufstream* bs)
{
    FileReaderState* st = State(bs);
    return st ? st->chunk_size : 0;
}

uint32_t FileReaderAuxInfo(bufstream* bs, uint32_t, uint32_t id, void* info, uint32_t size)
{
    FileReaderState* st = State(bs);
    if (!st)
        return 0;
    uint32_t result = 0;
    if (id == AUXID_TOTAL_SIZE && !st->size_known)
        return kFileAuxFailed;
    if (AnswerFileAuxInfo(id, info, size, st->position, st->file_size, &result))
        return result;
    if (id == AUXID_BYTE_SWAP) {
        // Swapped bytes cannot be handed out of the mapping: reading goes on
        // through the buffer from the position reached.
        if (st->map.Mapped() && !LeaveMapping(bs, st))
            return kFileAuxFailed;
        if (st->file == nullptr)
            return kFileAuxFailed;
        bs->request = FileReaderRequestSwapped;
        bs->copybytes = FileReaderCopyBytesSwapped;
    }
    return 0;
}

void FileReaderDone(bufstream* bs, int32_t)
{
    FileReaderState* st = State(bs);
    if (!st)
        return;
    if (st->file)
        std::fclose(st->file);
    std::free(st->buffer);
    delete st;
    bs->priv = nullptr;
}

void FileReaderFree(bufstream* bs)
{
    if (bs == nullptr)
        return;
    if (bs->priv != nullptr && bs->done != nullptr)
        bs->done(bs, 0);
    std::free(bs);
}

}  // namespace

bufstream* OpenFileBufstreamForRead(const char* path, uint32_t buffer_size, uint64_t map_window)
{
    if (path == nullptr)
        return nullptr;
    auto* bs = static_cast<bufstream*>(std::calloc(1, sizeof(bufstream)));
    auto* st = new (std::nothrow) FileReaderState{};
    auto* buffer = static_cast<uint8_t*>(std::malloc(buffer_size ? buffer_size : 1));
    FILE* file = (bs && st && buffer) ? std::fopen(path, "rb") : nullptr;
    // The size comes from the file that was opened, not from the path again.
    struct stat info {};
    if (file == nullptr || fstat(fileno(file), &info) != 0) {
        if (file)
            std::fclose(file);
        std::free(buffer);
        delete st;
        std::free(bs);
        return nullptr;
    }
    st->file = file;
    st->buffer = buffer;
    st->capacity = buffer_size;
    st->chunk_size = buffer_size;
    st->file_size = static_cast<uint64_t>(info.st_size);
    st->size_known = S_ISREG(info.st_mode);

    bs->usable_bytes = FileReaderUsableBytes;
    bs->request = FileReaderRequest;
    bs->confirm = FileReaderConfirm;
    bs->copybytes = FileReaderCopyBytes;
    bs->chunk_size = FileReaderChunkSize;
    bs->auxinfo = FileReaderAuxInfo;
    bs->reserved = nullptr;
    bs->done = FileReaderDone;
    bs->free = FileReaderFree;
    bs->user_data = nullptr;
    bs->priv = st;
    if (st->map.Map(fileno(file), map_window) && st->map.Size() == st->file_size) {
        bs->usable_bytes = MappedUsableBytes;
        bs->request = MappedRequest;
        bs->confirm = MappedConfirm;
        bs->copybytes = MappedCopyBytes;
    } else {
        st->map.Unmap();
    }
    return bs;
}
