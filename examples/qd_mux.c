/* qd_mux: an example host program. It includes only the public header and
 * links only the shared library.
 *
 * It muxes elementary-stream files into one MXF file (OP1a), or into one file
 * per input (OP-Atom), with a chosen preset. Inputs and outputs are
 * bufstreams of its own: the outputs carry out the library's positioned
 * writes, so the files are finished with footer, random index pack and
 * rewritten partitions. Progress and errors arrive through the callback
 * hooks.
 *
 *   qd_mux [-p PRESET] [-r RATE] [-A] [-v] -o OUT.mxf [-o OUT2.mxf ...] INPUT...
 *
 *   -p PRESET  preset number of mxfMuxDefaults (0: generic OP1a)
 *   -r RATE    frame-rate code (3 = 25 fps, 4 = 29.97 fps ...)
 *   -A         OP-Atom: one -o per input, in the order of the inputs
 *   -v         print the library's diagnostics
 *   INPUT      a video or data file (its format is detected), a WAV or BWF
 *              file (RIFF or RF64; its PCM format is read from the fmt chunk
 *              and declared), or pcm:FILE:CHANNELS:BITS[:RATE] for raw
 *              little-endian PCM
 */
#define _FILE_OFFSET_BITS 64
#define _DEFAULT_SOURCE
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "qd_mux_mxf.h"

/* ---- messages ----------------------------------------------------------- */
typedef struct host_state {
    int verbose;
    int errors;
    int last_progress;
    int terminal;          /* stderr is a terminal: progress is shown */
    struct timespec start; /* when muxing began */
} host_state;

static void print_line(const char* tag, const char* format, va_list ap)
{
    fprintf(stderr, "%s", tag);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
}

static void on_error(void* ctx, const char* format, ...)
{
    va_list ap;
    ((host_state*)ctx)->errors++;
    va_start(ap, format);
    print_line("error: ", format, ap);
    va_end(ap);
}

static void on_warning(void* ctx, const char* format, ...)
{
    va_list ap;
    (void)ctx;
    va_start(ap, format);
    print_line("warning: ", format, ap);
    va_end(ap);
}

static void on_info(void* ctx, const char* format, ...)
{
    va_list ap;
    if (!((host_state*)ctx)->verbose)
        return;
    va_start(ap, format);
    print_line("info: ", format, ap);
    va_end(ap);
}

static double seconds_since(const struct timespec* start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - start->tv_sec) + (double)(now.tv_nsec - start->tv_nsec) / 1e9;
}

/* "Multiplexing access unit %d", once for every output sample: on a
 * terminal, every 250th rewrites one line in place with the elapsed time. */
static void on_progress(void* ctx, int value, const char* format, ...)
{
    host_state* h = (host_state*)ctx;
    va_list ap;
    int count = 0;
    (void)value;
    va_start(ap, format);
    count = va_arg(ap, int);
    va_end(ap);
    if (h->terminal && count - h->last_progress >= 250) {
        h->last_progress = count;
        fprintf(stderr, "\rmultiplexing: %d output samples, %.1f s", count, seconds_since(&h->start));
        fflush(stderr);
    }
}

/* ---- input bufstream: a file read forward ------------------------------- */
/* A regular file is mapped read-only: request answers with a pointer into
 * the mapping and copybytes copies once from it, so the bytes are not first
 * copied by read() into a buffer of ours. The mapping is populated a window
 * ahead of the position and unmapped behind it, so the memory used stays
 * flat however long the file. Files that cannot be mapped are read with
 * fread into a buffer; so is the rest of a mapped file that another program
 * cuts shorter while it is read (touching mapped pages past its new end
 * would raise SIGBUS). A pipe or device is read to its end, its size
 * unknown. */
typedef struct file_reader {
    bufstream bs; /* first, so that the bufstream pointer is the reader */
    FILE* file;
    int regular;        /* a regular file: its size is known, it can be mapped */
    int to_eof;         /* read to the end of the file, not `remaining` bytes */
    uint64_t size;      /* bytes the library is offered (a regular file) */
    uint64_t remaining; /* of those, not yet read from the file */
    uint8_t* buffer;
    uint32_t capacity, start, length;
    /* The mapping: pos is the current position in the file, end the end of
     * the offered bytes, length counts the requested bytes from pos. */
    int map_tried;
    uint8_t* map;
    uint64_t map_size, pos, end, unmapped, populated;
} file_reader;

#define READER_CHUNK 0x10000u
#define MAP_WINDOW ((uint64_t)4 << 20)
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

/* Maps the file on first use, from the position the file was left at (the
 * start of a WAVE data chunk, for instance); 0 when it cannot be mapped. */
static int reader_mapped(file_reader* r)
{
    struct stat st;
    off_t at;
    void* map;
    if (r->map_tried)
        return r->map != NULL;
    r->map_tried = 1;
    if (!r->regular)
        return 0;
    at = ftello(r->file);
    if (r->remaining == 0 || at < 0 || fstat(fileno(r->file), &st) != 0 || !S_ISREG(st.st_mode) ||
        (uint64_t)st.st_size < (uint64_t)at + r->remaining || (uint64_t)st.st_size > (uint64_t)(size_t)-1)
        return 0;
    map = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fileno(r->file), 0);
    if (map == MAP_FAILED)
        return 0;
    madvise(map, (size_t)st.st_size, MADV_SEQUENTIAL);
    r->map = (uint8_t*)map;
    r->map_size = (uint64_t)st.st_size;
    r->pos = (uint64_t)at;
    r->end = r->pos + r->remaining;
    r->unmapped = 0;
    r->populated = r->pos;
    return 1;
}

static void reader_unmap(file_reader* r)
{
    if (r->map && r->map_size > r->unmapped)
        munmap(r->map + r->unmapped, (size_t)(r->map_size - r->unmapped));
    r->map = NULL;
}

/* The file has become shorter than the window about to be read: the rest
 * is read with fread from the position, which gives the short read or the
 * end the file now has. The bytes requested from the mapping are given up
 * with it, as they may no longer be there. */
static void reader_leave_map(file_reader* r)
{
    reader_unmap(r);
    r->start = r->length = 0;
    r->remaining = fseeko(r->file, (off_t)r->pos, SEEK_SET) == 0 ? r->end - r->pos : 0;
}

/* Page tables are filled a window at a time ahead of what is asked for,
 * instead of one fault every few pages; the pages behind the position are
 * unmapped a window at a time. Before a window is filled the file's size
 * is checked: 0 (and the mapping left) when the file has been cut shorter
 * than the window. */
static int reader_slide(file_reader* r, uint64_t wanted_end)
{
    const uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
    uint64_t behind = r->pos & ~(page - 1);
    if (wanted_end > r->populated) {
        uint64_t from = r->populated & ~(page - 1);
        uint64_t to = wanted_end + MAP_WINDOW;
        struct stat st;
        if (to > r->map_size)
            to = r->map_size;
        /* A truncation after this check, while the window is read, still
         * raises SIGBUS: that race is accepted, as only a signal handler
         * would close it. MADV_POPULATE_READ fails with EFAULT for pages
         * past the end of the file (and with EINVAL on kernels without it,
         * where the pages come in by faults). */
        if (fstat(fileno(r->file), &st) != 0 || (uint64_t)st.st_size < to ||
            (madvise(r->map + from, (size_t)(to - from), MADV_POPULATE_READ) != 0 && errno == EFAULT)) {
            reader_leave_map(r);
            return 0;
        }
        r->populated = to;
    }
    if (behind - r->unmapped >= MAP_WINDOW) {
        munmap(r->map + r->unmapped, (size_t)(behind - r->unmapped));
        r->unmapped = behind;
    }
    return 1;
}

/* Reads at most n bytes of the offered range. */
static size_t read_file(file_reader* r, uint8_t* dest, size_t n)
{
    size_t got;
    if (!r->to_eof && n > r->remaining)
        n = (size_t)r->remaining;
    got = n ? fread(dest, 1, n, r->file) : 0;
    if (!r->to_eof)
        r->remaining -= got;
    return got;
}

static uint32_t reader_usable(bufstream* bs)
{
    return ((file_reader*)bs)->length;
}

/* Makes n bytes available from the current position without taking them. */
static uint8_t* reader_request(bufstream* bs, uint32_t n)
{
    file_reader* r = (file_reader*)bs;
    if (reader_mapped(r)) {
        if (n > r->end - r->pos)
            return NULL;
        if (reader_slide(r, r->pos + n)) {
            if (n > r->length)
                r->length = n;
            return r->map + r->pos;
        }
    }
    if (n > r->capacity) {
        uint8_t* grown = (uint8_t*)malloc(n);
        if (!grown)
            return NULL;
        if (r->length)
            memcpy(grown, r->buffer + r->start, r->length);
        free(r->buffer);
        r->buffer = grown;
        r->capacity = n;
        r->start = 0;
    }
    if (r->start + n > r->capacity) {
        if (r->length)
            memmove(r->buffer, r->buffer + r->start, r->length);
        r->start = 0;
    }
    while (r->length < n) {
        size_t got = read_file(r, r->buffer + r->start + r->length, n - r->length);
        if (got == 0)
            return NULL;
        r->length += (uint32_t)got;
    }
    return r->buffer + r->start;
}

static uint32_t reader_confirm(bufstream* bs, uint32_t n)
{
    file_reader* r = (file_reader*)bs;
    if (n > r->length)
        n = r->length;
    if (r->map) {
        r->pos += n;
        r->length -= n;
        r->remaining = r->end - r->pos;
        (void)reader_slide(r, r->pos + r->length);
        return n;
    }
    r->start += n;
    r->length -= n;
    return n;
}

/* Takes n bytes: first the requested ones, then straight from the file. */
static uint32_t reader_copy(bufstream* bs, uint8_t* dest, uint32_t n)
{
    file_reader* r = (file_reader*)bs;
    uint32_t from_buffer;
    if (reader_mapped(r)) {
        if (n > r->end - r->pos)
            n = (uint32_t)(r->end - r->pos);
        if (reader_slide(r, r->pos + n)) {
            memcpy(dest, r->map + r->pos, n);
            r->pos += n;
            r->length = r->length > n ? r->length - n : 0;
            r->remaining = r->end - r->pos;
            return n;
        }
    }
    from_buffer = n < r->length ? n : r->length;
    if (from_buffer)
        memcpy(dest, r->buffer + r->start, from_buffer);
    reader_confirm(bs, from_buffer);
    if (from_buffer < n)
        from_buffer += (uint32_t)read_file(r, dest + from_buffer, n - from_buffer);
    return from_buffer;
}

static uint32_t reader_chunk(bufstream* bs)
{
    (void)bs;
    return READER_CHUNK;
}

/* The total size of a pipe is unknown: asked for it, the reader answers
 * non-zero, as for any id it does not know. */
static uint32_t reader_auxinfo(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size)
{
    (void)arg;
    if (id == AUXID_TOTAL_SIZE && info && size == sizeof(uint64_t) && ((file_reader*)bs)->regular) {
        memcpy(info, &((file_reader*)bs)->size, sizeof(uint64_t));
        return 0;
    }
    return 1;
}

static void reader_done(bufstream* bs, int32_t abort)
{
    (void)bs;
    (void)abort;
}

static void reader_free(bufstream* bs)
{
    file_reader* r = (file_reader*)bs;
    reader_unmap(r);
    if (r->file)
        fclose(r->file);
    free(r->buffer);
    free(r);
}

/* Gives back the n bytes read from the start of the file to see what it
 * holds: a regular file is put back at its start, the bytes of a pipe are
 * kept as the first ones to be delivered. 0 when that fails. */
static int reader_unread(file_reader* r, const uint8_t* bytes, size_t n)
{
    if (r->regular)
        return fseeko(r->file, 0, SEEK_SET) == 0;
    if (n == 0)
        return 1;
    r->buffer = (uint8_t*)malloc(READER_CHUNK);
    if (!r->buffer)
        return 0;
    memcpy(r->buffer, bytes, n);
    r->capacity = READER_CHUNK;
    r->start = 0;
    r->length = (uint32_t)n;
    return 1;
}

static file_reader* open_reader(const char* path)
{
    struct stat st;
    file_reader* r = (file_reader*)calloc(1, sizeof *r);
    if (!r)
        return NULL;
    r->file = fopen(path, "rb");
    if (!r->file || fstat(fileno(r->file), &st) != 0) {
        fprintf(stderr, "error: cannot open %s: %s\n", path, strerror(errno));
        reader_free(&r->bs);
        return NULL;
    }
    r->regular = S_ISREG(st.st_mode);
    r->to_eof = !r->regular;
    r->size = r->remaining = r->regular ? (uint64_t)st.st_size : 0;
    r->bs.usable_bytes = reader_usable;
    r->bs.request = reader_request;
    r->bs.confirm = reader_confirm;
    r->bs.copybytes = reader_copy;
    r->bs.chunk_size = reader_chunk;
    r->bs.auxinfo = reader_auxinfo;
    r->bs.done = reader_done;
    r->bs.free = reader_free;
    return r;
}

/* ---- output bufstream: a file appended to, with positioned writes ------- */
/* The library hands over a content package as several pieces: keys,
 * lengths and small items from a buffer of its own, payloads by pointer.
 * Small pieces are gathered here, and each payload goes to the file in one
 * writev together with the pieces gathered before it, so a package costs
 * about one system call per payload and no payload is copied here. */
#define WRITER_GATHER 0x10000u
#define WRITER_DIRECT 0x1000u /* pieces this large are written by pointer */

typedef struct file_writer {
    bufstream bs;
    int fd;
    const char* path;
    uint64_t appended;
    int failed;
    int rewrites;
    uint32_t gathered;
    uint8_t gather[WRITER_GATHER];
} file_writer;

/* Writes every byte of the pieces, however the system divides the writes. */
static int write_all(int fd, struct iovec* v, int count)
{
    while (count > 0) {
        ssize_t put = writev(fd, v, count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        while (count > 0 && (size_t)put >= v->iov_len) {
            put -= (ssize_t)v->iov_len;
            ++v;
            --count;
        }
        if (count > 0) {
            v->iov_base = (uint8_t*)v->iov_base + put;
            v->iov_len -= (size_t)put;
        }
    }
    return 0;
}

/* Writes the gathered bytes, followed by n bytes at src when given. */
static int writer_flush(file_writer* w, const uint8_t* src, uint32_t n)
{
    struct iovec v[2];
    int count = 0;
    if (w->gathered) {
        v[count].iov_base = w->gather;
        v[count++].iov_len = w->gathered;
    }
    if (n) {
        v[count].iov_base = (void*)src;
        v[count++].iov_len = n;
    }
    w->gathered = 0;
    if (w->failed || write_all(w->fd, v, count) != 0) {
        w->failed = 1;
        return -1;
    }
    return 0;
}

static uint32_t writer_usable(bufstream* bs)
{
    (void)bs;
    return 0x7fffffffu;
}

static uint32_t writer_copy(bufstream* bs, uint8_t* src, uint32_t n)
{
    file_writer* w = (file_writer*)bs;
    if (w->failed)
        return 0;
    if (n < WRITER_DIRECT) {
        if (w->gathered + n > WRITER_GATHER && writer_flush(w, NULL, 0) != 0)
            return 0;
        memcpy(w->gather + w->gathered, src, n);
        w->gathered += n;
    } else if (writer_flush(w, src, n) != 0) {
        return 0;
    }
    w->appended += n;
    return n;
}

static uint32_t writer_chunk(bufstream* bs)
{
    (void)bs;
    return 0x10000u;
}

/* The library rewrites partition packs and lengths at absolute offsets and
 * keeps appending afterwards: the gathered bytes go out first, then the
 * rewrite goes there without moving the end the appends continue at. */
static uint32_t writer_auxinfo(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size)
{
    file_writer* w = (file_writer*)bs;
    (void)arg;
    if (id == AUXID_POSITIONED_WRITE) {
        positioned_write pw;
        if (!info || size < sizeof pw)
            return 1;
        memcpy(&pw, info, sizeof pw);
        if (writer_flush(w, NULL, 0) != 0 || pwrite(w->fd, pw.data, pw.size, (off_t)pw.offset) != (ssize_t)pw.size) {
            w->failed = 1;
            return 1;
        }
        ++w->rewrites;
        return 0;
    }
    return 0; /* AUXID_SAMPLE_INFO, AUXID_SAMPLE_END: nothing to do */
}

static void writer_close(file_writer* w)
{
    if (w->fd < 0)
        return;
    writer_flush(w, NULL, 0);
    if (close(w->fd) != 0)
        w->failed = 1;
    w->fd = -1;
}

static void writer_done(bufstream* bs, int32_t abort)
{
    (void)abort;
    writer_close((file_writer*)bs);
}

static void writer_free(bufstream* bs)
{
    file_writer* w = (file_writer*)bs;
    writer_close(w);
    free(w);
}

static file_writer* open_writer(const char* path)
{
    file_writer* w = (file_writer*)calloc(1, sizeof *w);
    if (!w)
        return NULL;
    w->fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (w->fd < 0) {
        fprintf(stderr, "error: cannot create %s: %s\n", path, strerror(errno));
        free(w);
        return NULL;
    }
    w->path = path;
    w->bs.usable_bytes = writer_usable;
    w->bs.copybytes = writer_copy;
    w->bs.chunk_size = writer_chunk;
    w->bs.auxinfo = writer_auxinfo;
    w->bs.done = writer_done;
    w->bs.free = writer_free;
    return w;
}

/* ---- WAV and BWF files ---------------------------------------------------- */
typedef struct wav_info {
    unsigned channels, bits, rate;
    uint64_t data_offset, data_size;
} wav_info;

static uint32_t le16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
static uint64_t le64(const uint8_t* p) { return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32; }

/* 0: a RIFF or RF64 WAVE file whose PCM format and data chunk are in *info;
 * 1: not a WAVE file at all (the input goes to detection); -1: a WAVE file
 * that cannot be muxed, with a message naming the file. The reader is left
 * at the start of the data chunk. */
static int read_wav_header(file_reader* r, const char* path, wav_info* info)
{
    /* The tail of the KSDATAFORMAT_SUBTYPE_PCM GUID, after its format code. */
    static const uint8_t pcm_guid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    uint8_t head[12], chunk[8], fmt[40];
    uint64_t pos = 12, rf64_data_size = 0;
    int rf64, have_fmt = 0;
    size_t got = fread(head, 1, 12, r->file);

    if (got != 12 || memcmp(head + 8, "WAVE", 4) != 0 ||
        (memcmp(head, "RIFF", 4) != 0 && memcmp(head, "RF64", 4) != 0)) {
        if (reader_unread(r, head, got))
            return 1;
        fprintf(stderr, "error: cannot read %s: %s\n", path, strerror(errno));
        return -1;
    }
    if (!r->regular) {
        fprintf(stderr, "error: %s: a WAVE file is read from a regular file only, not from a pipe\n", path);
        return -1;
    }
    rf64 = memcmp(head, "RF64", 4) == 0;
    memset(info, 0, sizeof *info);
    for (;;) {
        uint64_t size;
        if (fseeko(r->file, (off_t)pos, SEEK_SET) != 0 || fread(chunk, 1, 8, r->file) != 8) {
            fprintf(stderr, "error: %s: WAVE file without a data chunk\n", path);
            return -1;
        }
        size = le32(chunk + 4);
        pos += 8;
        if (!memcmp(chunk, "ds64", 4)) {
            uint8_t ds64[16];
            if (size < 16 || fread(ds64, 1, 16, r->file) != 16) {
                fprintf(stderr, "error: %s: RF64 file with a short ds64 chunk\n", path);
                return -1;
            }
            rf64_data_size = le64(ds64 + 8);
        } else if (!memcmp(chunk, "fmt ", 4)) {
            size_t want = size < sizeof fmt ? (size_t)size : sizeof fmt;
            unsigned tag;
            if (size < 16 || fread(fmt, 1, want, r->file) != want) {
                fprintf(stderr, "error: %s: WAVE file with a short fmt chunk\n", path);
                return -1;
            }
            tag = le16(fmt);
            if (tag == 0xfffe && want >= 40 && memcmp(fmt + 26, pcm_guid_tail, 14) == 0)
                tag = le16(fmt + 24); /* WAVE_FORMAT_EXTENSIBLE: the sub-format's code */
            info->channels = le16(fmt + 2);
            info->rate = le32(fmt + 4);
            info->bits = le16(fmt + 14);
            if (tag != 1 || info->channels == 0 || info->rate == 0 || info->bits == 0 || info->bits % 8 != 0 ||
                info->bits > 32) {
                fprintf(stderr, "error: %s: WAVE format %#x with %u bits is not linear PCM that can be muxed\n",
                        path, tag, info->bits);
                return -1;
            }
            have_fmt = 1;
        } else if (!memcmp(chunk, "data", 4)) {
            uint64_t rest = r->size > pos ? r->size - pos : 0;
            if (!have_fmt) {
                fprintf(stderr, "error: %s: WAVE data chunk before its fmt chunk\n", path);
                return -1;
            }
            if (rf64 && size == 0xffffffffu)
                size = rf64_data_size;
            /* A writer that could not seek back leaves the size 0 or too
             * large: the data then runs to the end of the file. */
            if (size == 0 || size > rest)
                size = rest;
            size -= size % (info->channels * (info->bits / 8));
            info->data_offset = pos;
            info->data_size = size;
            if (fseeko(r->file, (off_t)pos, SEEK_SET) != 0)
                return -1;
            r->size = r->remaining = size;
            return 0;
        }
        pos += size + (size & 1);
    }
}

/* ---- main --------------------------------------------------------------- */
#define MAX_FILES 32

static int usage(void)
{
    fprintf(stderr, "usage: qd_mux [-p PRESET] [-r RATE] [-A] [-v] -o OUT.mxf [-o OUT2.mxf ...] INPUT...\n"
                    "       INPUT: FILE, WAV/BWF FILE, or pcm:FILE:CHANNELS:BITS[:RATE]\n");
    return 2;
}

/* Declares PCM through the input's bufstream (the library's hook now sits
 * in its auxinfo slot). */
static int declare_pcm(file_reader* r, unsigned channels, unsigned bits, unsigned rate)
{
    stream_audio_format audio;
    qd_stream_format_t format;
    memset(&audio, 0, sizeof audio);
    audio.channels = (uint16_t)channels;
    audio.bits_per_sample = bits;
    audio.samples_per_sec = rate;
    memset(&format, 0, sizeof format);
    format.media_type = PCM;
    format.pbFormat = &audio;
    return r->bs.auxinfo(&r->bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format) != 0;
}

int main(int argc, char** argv)
{
    host_state host;
    const char* outputs[MAX_FILES];
    const char* inputs[MAX_FILES];
    file_writer* writers[MAX_FILES] = {0};
    file_reader* readers[MAX_FILES] = {0};
    int n_out = 0, n_in = 0, atom = 0, preset = 0, rate = 0, i, result = 0;
    mxf_m_settings settings;
    qd_callbacks_t cb;
    mux_instance* mux;

    memset(&host, 0, sizeof host);
    host.terminal = isatty(fileno(stderr));
    clock_gettime(CLOCK_MONOTONIC, &host.start);
    for (i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "-o") && i + 1 < argc && n_out < MAX_FILES)
            outputs[n_out++] = argv[++i];
        else if (!strcmp(argv[i], "-p") && i + 1 < argc)
            preset = atoi(argv[++i]);
        else if (!strcmp(argv[i], "-r") && i + 1 < argc)
            rate = atoi(argv[++i]);
        else if (!strcmp(argv[i], "-A"))
            atom = 1;
        else if (!strcmp(argv[i], "-v"))
            host.verbose = 1;
        else if (argv[i][0] == '-' || n_in >= MAX_FILES)
            return usage();
        else
            inputs[n_in++] = argv[i];
    }
    if (n_in == 0 || n_out == 0 || (atom && n_out != n_in))
        return usage();

    printf("preset: %s\n", mxfMuxDefaults(&settings, preset));
    if (rate)
        settings.framerate = (uint32_t)rate;
    if (atom)
        settings.operation_pattern = OPERATIONAL_PATTERN_OPATOM;

    memset(&cb, 0, sizeof cb);
    cb.context = &host;
    cb.error_hook = on_error;
    cb.warning_hook = on_warning;
    cb.info_hook = on_info;
    cb.progress_hook = on_progress;
    mux = mxfMuxNew(&cb, NULL, &settings);
    if (!mux)
        return 1;

    for (i = 0; i < n_in && result == 0; ++i) {
        int pcm = strncmp(inputs[i], "pcm:", 4) == 0, wav = 1;
        unsigned channels = 0, bits = 0, rate = 48000;
        char path[4096];
        const char* tail = NULL;
        wav_info info;
        if (pcm) {
            const char* colon = strchr(inputs[i] + 4, ':');
            size_t len = colon ? (size_t)(colon - inputs[i] - 4) : strlen(inputs[i] + 4);
            if (!colon || len >= sizeof path) {
                result = usage();
                break;
            }
            memcpy(path, inputs[i] + 4, len);
            path[len] = 0;
            tail = colon + 1;
        } else {
            snprintf(path, sizeof path, "%s", inputs[i]);
        }
        if (pcm && sscanf(tail, "%u:%u:%u", &channels, &bits, &rate) < 2) {
            result = usage();
            break;
        }
        readers[i] = open_reader(path);
        if (readers[i] && !pcm) {
            wav = read_wav_header(readers[i], path, &info);
            if (wav == 0) {
                pcm = 1;
                channels = info.channels;
                bits = info.bits;
                rate = info.rate;
                if (host.verbose)
                    fprintf(stderr, "info: %s: WAVE PCM, %u channels, %u bits, %u Hz, %llu data bytes\n", path,
                            channels, bits, rate, (unsigned long long)info.data_size);
            }
        }
        if (!readers[i] || wav < 0 || mxfMuxAddInputFileBS(mux, NULL, &readers[i]->bs) != 0)
            result = 1;
        else if (pcm && declare_pcm(readers[i], channels, bits, rate) != 0)
            result = 1;
    }
    for (i = 0; i < n_out && result == 0; ++i) {
        writers[i] = open_writer(outputs[i]);
        if (!writers[i] || mxfMuxAddOutputStream(mux, NULL, &writers[i]->bs) != 0)
            result = 1;
    }
    if (result == 0 && mxfMux(mux) != 0)
        result = 1;
    /* Ends the streams and finishes the files (footer, index, random index
     * pack, partition rewrite) through the output bufstreams; 1 when a file
     * could not be completed. */
    if (mxfMuxDone(mux, result) != 0)
        result = 1;
    mxfMuxFree(mux);
    if (host.last_progress > 0)
        fputc('\n', stderr);

    for (i = 0; i < n_out; ++i) {
        if (!writers[i])
            continue;
        writers[i]->bs.done(&writers[i]->bs, 0);
        if (writers[i]->failed) {
            fprintf(stderr, "error: writing %s failed\n", outputs[i]);
            result = 1;
        } else {
            printf("%s: %llu bytes, %d rewrites\n", outputs[i], (unsigned long long)writers[i]->appended,
                   writers[i]->rewrites);
        }
        writers[i]->bs.free(&writers[i]->bs);
    }
    for (i = 0; i < n_in; ++i)
        if (readers[i])
            readers[i]->bs.free(&readers[i]->bs);
    if (host.errors)
        result = 1;
    return result;
}
