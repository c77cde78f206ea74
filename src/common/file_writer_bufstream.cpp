// File writer bufstream: a POSIX descriptor with a write buffer, able to
// switch to reading the same file (update mode starts there).
#include "common/file_bufstream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_bufstream_internal.h"

static_assert(sizeof(positioned_write) == 20, "positioned write record is 20 packed bytes");
static_assert(offsetof(positioned_write, data) == 8 && offsetof(positioned_write, size) == 16);

namespace {

constexpr uint8_t kWriteMode = 0;
constexpr uint8_t kReadMode = 1;

struct FileWriterState {
    int fd;
    uint8_t* buffer;
    uint32_t used;  // write mode: bytes waiting; read mode: read index
    uint32_t capacity;
    uint32_t fill;  // read mode: bytes held
    uint32_t chunk_size;
    uint64_t position;  // file offset of the caller's next byte
    uint64_t size;      // largest position reached by appends
    uint8_t mode;
    // The last request handed out this many bytes not yet confirmed.
    uint32_t requested;
    // done could not write every buffered byte, or closing failed.
    bool done_failed;
    FileBufstreamAlloc alloc;
    FileBufstreamRelease release;
};

FileWriterState* State(bufstream* bs) { return static_cast<FileWriterState*>(bs->priv); }

void* DefaultMalloc(size_t size) { return std::malloc(size); }

// Writes n bytes unless the file refuses; returns how many were written.
uint64_t WriteAll(int fd, const uint8_t* p, uint64_t n)
{
    uint64_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<uint64_t>(w);
    }
    return done;
}

// Reads up to n bytes (fewer only at the end of the file); -1 when the very
// first read fails.
long ReadAll(int fd, uint8_t* p, uint32_t n)
{
    uint32_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return done ? static_cast<long>(done) : -1;
        if (r == 0)
            break;
        done += static_cast<uint32_t>(r);
    }
    return static_cast<long>(done);
}

// Writes the buffered bytes. On a short write the bytes not written stay
// buffered, at the buffer's start, so that a retry continues in place.
bool Flush(FileWriterState* st)
{
    if (st->used == 0)
        return true;
    uint64_t written = WriteAll(st->fd, st->buffer, st->used);
    if (written == st->used) {
        st->used = 0;
        return true;
    }
    std::memmove(st->buffer, st->buffer + written, st->used - written);
    st->used -= static_cast<uint32_t>(written);
    return false;
}

// Moves the file to an absolute offset (origin 0), relative to the caller's
// position (1) or relative to the end (2), writing what write mode buffered
// and dropping what read mode read ahead.
bool Seek(FileWriterState* st, uint32_t origin, int64_t offset)
{
    if (st->fd < 0 || origin > 2)
        return false;
    if (st->mode == kWriteMode && !Flush(st))
        return false;
    int whence = SEEK_SET;
    if (origin == 1) {
        // Read mode has read ahead of the caller: resolve against the
        // caller's position, not the descriptor's.
        if (offset < 0 ? static_cast<uint64_t>(-(offset + 1)) + 1 > st->position
                       : static_cast<uint64_t>(offset) > static_cast<uint64_t>(INT64_MAX) - st->position)
            return false;
        offset = static_cast<int64_t>(st->position) + offset;
    } else if (origin == 2) {
        whence = SEEK_END;
    }
    off_t r = ::lseek(st->fd, static_cast<off_t>(offset), whence);
    if (r < 0)
        return false;
    st->used = 0;
    st->fill = 0;
    st->requested = 0;
    st->position = static_cast<uint64_t>(r);
    return true;
}

FileReadWindow Window(FileWriterState* st) { return {st->buffer, st->used, st->capacity, st->fill}; }

auto Fetch(FileWriterState* st)
{
    return [st](uint8_t* d, uint32_t k) { return ReadAll(st->fd, d, k); };
}

uint32_t FileWriterUsableBytes(bufstream* bs)
{
    FileWriterState* st = State(bs);
    if (!st)
        return 0;
    return st->mode == kWriteMode ? st->capacity - st->used : st->fill - st->used;
}

uint8_t* FileWriterRequest(bufstream* bs, uint32_t n)
{
    FileWriterState* st = State(bs);
    if (!st || st->fd < 0 || n > st->capacity)
        return nullptr;
    if (uint64_t{st->used} + n > st->capacity && !Flush(st))
        return nullptr;
    st->requested = n;
    return st->buffer + st->used;
}

uint8_t* FileWriterRequestRead(bufstream* bs, uint32_t n)
{
    FileWriterState* st = State(bs);
    if (!st || st->fd < 0)
        return nullptr;
    return Window(st).Request(n, Fetch(st));
}

// Write mode: takes at most the bytes that the last request handed out;
// read mode: consumes at most the bytes held.
uint32_t FileWriterConfirm(bufstream* bs, uint32_t n)
{
    FileWriterState* st = State(bs);
    if (!st)
        return 0;
    if (st->mode == kWriteMode) {
        if (n > st->requested)
            n = st->requested;
        if (n > st->capacity - st->used)
            n = st->capacity - st->used;
        st->used += n;
        st->requested -= n;
    } else {
        n = Window(st).Consume(n);
    }
    st->position += n;
    if (st->size < st->position)
        st->size = st->position;
    return n;
}

uint32_t FileWriterCopyBytes(bufstream* bs, uint8_t* source, uint32_t n)
{
    FileWriterState* st = State(bs);
    if (!st || st->fd < 0 || (source == nullptr && n > 0))
        return 0;
    st->requested = 0;
    if (!Flush(st)) {
        st->used = 0;
        return 0;
    }
    uint64_t written = WriteAll(st->fd, source, n);
    st->position += written;
    if (st->size < st->position)
        st->size = st->position;
    return written == n ? n : 0;
}

uint32_t FileWriterCopyBytesRead(bufstream* bs, uint8_t* destination, uint32_t n)
{
    FileWriterState* st = State(bs);
    if (!st || st->fd < 0 || (destination == nullptr && n > 0))
        return 0;
    uint32_t got = Window(st).Copy(destination, n, Fetch(st));
    st->position += got;
    return got;
}

uint32_t FileWriterChunkSize(bufstream* bs)
{
    FileWriterState* st = State(bs);
    return st ? st->chunk_size : 0;
}

void InstallMode(bufstream* bs, uint8_t mode)
{
    State(bs)->mode = mode;
    bs->request = mode == kWriteMode ? FileWriterRequest : FileWriterRequestRead;
    bs->copybytes = mode == kWriteMode ? FileWriterCopyBytes : FileWriterCopyBytesRead;
}

uint32_t PositionedWrite(FileWriterState* st, const positioned_write& record)
{
    if (st->fd < 0 || record.offset < 0 || (record.data == nullptr && record.size > 0))
        return kFileAuxFailed;
    // The kept position already counts the buffered bytes written here.
    const uint64_t kept = st->position;
    if (st->mode == kWriteMode && !Flush(st))
        return kFileAuxFailed;
    if (::lseek(st->fd, static_cast<off_t>(record.offset), SEEK_SET) < 0)
        return kFileAuxFailed;
    bool ok = WriteAll(st->fd, record.data, record.size) == record.size;
    bool back = Seek(st, 0, static_cast<int64_t>(kept));
    return ok && back ? 0 : kFileAuxFailed;
}

uint32_t FileWriterAuxInfo(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size)
{
    FileWriterState* st = State(bs);
    if (!st)
        return 0;
    uint32_t result = 0;
    if (AnswerFileAuxInfo(id, info, size, st->position, st->size, &result))
        return result;
    switch (id) {
    case AUXID_SEEK: {
        if (size != 8 || info == nullptr)
            return 0;
        int64_t target = 0;
        std::memcpy(&target, info, 8);
        return Seek(st, arg, target) ? 0 : kFileAuxFailed;
    }
    case AUXID_POSITIONED_WRITE: {
        if (size != sizeof(positioned_write) || info == nullptr)
            return kFileAuxFailed;
        positioned_write record;
        std::memcpy(&record, info, sizeof record);
        return PositionedWrite(st, record);
    }
    case AUXID_WRITE_MODE:
    case AUXID_READ_MODE: {
        uint8_t mode = id == AUXID_WRITE_MODE ? kWriteMode : kReadMode;
        if (st->mode == mode)
            return 0;
        if (st->position > static_cast<uint64_t>(INT64_MAX) ||
            !Seek(st, 0, static_cast<int64_t>(st->position)))
            return kFileAuxFailed;
        InstallMode(bs, mode);
        return 0;
    }
    default:
        return 0;
    }
}

void FileWriterDone(bufstream* bs, int32_t abort)
{
    FileWriterState* st = State(bs);
    if (!st || st->fd < 0)
        return;
    if (st->mode == kWriteMode && !abort && !Flush(st))
        st->done_failed = true;
    if (::close(st->fd) != 0)
        st->done_failed = true;
    st->fd = -1;
}

void FileWriterFree(bufstream* bs)
{
    if (bs == nullptr)
        return;
    FileWriterState* st = State(bs);
    if (st == nullptr) {
        std::free(bs);
        return;
    }
    if (bs->done != nullptr)
        bs->done(bs, 0);
    FileBufstreamRelease release = st->release;
    release(st->buffer);
    release(st);
    release(bs);
}

}  // namespace

bufstream* OpenFileBufstreamForWrite(const char* path, uint32_t buffer_size, uint8_t update,
                                     FileBufstreamResolver resolver)
{
    if (path == nullptr)
        return nullptr;
    FileBufstreamAlloc alloc = DefaultMalloc;
    FileBufstreamRelease release = std::free;
    if (resolver != nullptr) {
        auto a = reinterpret_cast<FileBufstreamAlloc>(resolver("malloc"));
        auto r = reinterpret_cast<FileBufstreamRelease>(resolver("free"));
        // Memory from one allocator must go back to the same one.
        if ((a == nullptr) != (r == nullptr))
            return nullptr;
        if (a != nullptr) {
            alloc = a;
            release = r;
        }
    }

    // One open call decides between creating and updating, so nothing can
    // replace the file between a check and the open.
    int flags = O_RDWR | O_CLOEXEC | (update ? 0 : (O_CREAT | O_TRUNC));
    int fd = ::open(path, flags, 0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    auto* bs = static_cast<bufstream*>(alloc(sizeof(bufstream)));
    auto* st = static_cast<FileWriterState*>(alloc(sizeof(FileWriterState)));
    auto* buffer = static_cast<uint8_t*>(alloc(buffer_size ? buffer_size : 1));
    if (bs == nullptr || st == nullptr || buffer == nullptr || (update && fstat(fd, &info) != 0)) {
        ::close(fd);
        if (buffer)
            release(buffer);
        if (st)
            release(st);
        if (bs)
            release(bs);
        return nullptr;
    }
    std::memset(bs, 0, sizeof *bs);
    std::memset(st, 0, sizeof *st);
    st->fd = fd;
    st->buffer = buffer;
    st->capacity = buffer_size;
    st->chunk_size = buffer_size;
    st->size = update ? static_cast<uint64_t>(info.st_size) : 0;
    st->alloc = alloc;
    st->release = release;

    bs->usable_bytes = FileWriterUsableBytes;
    bs->confirm = FileWriterConfirm;
    bs->chunk_size = FileWriterChunkSize;
    bs->auxinfo = FileWriterAuxInfo;
    bs->done = FileWriterDone;
    bs->free = FileWriterFree;
    bs->priv = st;
    InstallMode(bs, update ? kReadMode : kWriteMode);
    return bs;
}

bool FileBufstreamWriteFailed(const bufstream* bs)
{
    if (bs == nullptr || bs->done != FileWriterDone || bs->priv == nullptr)
        return false;
    return static_cast<const FileWriterState*>(bs->priv)->done_failed;
}
