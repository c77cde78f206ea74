/* qd_bench: muxes 60 s of 1080i25 MPEG-2 at 50 Mbit/s with 8 channels of
 * 24-bit PCM from memory into a bufstream that discards what it is given,
 * and reports the throughput. It only reports; it checks nothing.
 *
 *   qd_bench [CLIP.m2v] [SECONDS]
 *
 * CLIP is a short closed-GOP 1080i25 MPEG-2 stream (default: the fixture of
 * the tests); every picture is padded with stuffing zeros to 250,000 bytes
 * (50 Mbit/s at 25 frames per second) and the clip is repeated in memory. */
#define _POSIX_C_SOURCE 200809L
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "qd_mux_mxf.h"

/* A minimum, not a limit: pad_clip keeps longer pictures at full length, so a clip that has them
   runs above the nominal bit rate. */
#define FRAME_BYTES 250000u
#define PCM_CHANNELS 8u
#define PCM_BYTES_PER_SAMPLE 3u

/* A reader over bytes in memory: `total` bytes of the pattern repeated, or
 * of zeros when there is no pattern. */
typedef struct memory_reader {
    /* Must stay the first member, because the callbacks cast the bufstream pointer straight to
       memory_reader. */
    bufstream bs;
    const uint8_t* pattern;
    uint64_t pattern_size;
    uint64_t total, position;
    /* Owned by the reader, grown by mr_request and released by mr_free; each successful request
       overwrites what the previous one returned. */
    uint8_t* window;
    uint32_t window_size;
} memory_reader;

/* `at` is a position in the whole repeated stream. With a 1000-byte pattern, at 2900 and n 300,
   the first pass copies 100 bytes from offset 900 and the second 200 from offset 0. */
static void fill(memory_reader* r, uint64_t at, uint8_t* dest, uint32_t n)
{
    /* Has to come before the modulo below: the audio reader has a pattern_size of 0, which would
       divide by zero. */
    if (!r->pattern) {
        memset(dest, 0, n);
        return;
    }
    while (n > 0) {
        uint64_t offset = at % r->pattern_size;
        uint64_t run = r->pattern_size - offset;
        uint32_t take = run < n ? (uint32_t)run : n;
        memcpy(dest, r->pattern + offset, take);
        dest += take;
        at += take;
        n -= take;
    }
}

static uint32_t mr_usable(bufstream* bs)
{
    memory_reader* r = (memory_reader*)bs;
    uint64_t left = r->total - r->position;
    /* Clamps instead of truncating, as a plain cast of exactly 4 GiB left would report 0 bytes. */
    return left > 0xffffffffu ? 0xffffffffu : (uint32_t)left;
}

/* Shows the next n bytes without moving the position, so mr_copy still delivers them afterwards. */
static uint8_t* mr_request(bufstream* bs, uint32_t n)
{
    memory_reader* r = (memory_reader*)bs;
    /* All or nothing: a request past the end gets NULL, whereas mr_copy shortens its count. */
    if (r->position + n > r->total)
        return NULL;
    if (n > r->window_size) {
        /* The old contents need not survive, since fill rewrites all n bytes. On failure
           window_size drops to 0, so a later request allocates again. */
        free(r->window);
        r->window = (uint8_t*)malloc(n);
        r->window_size = r->window ? n : 0;
        if (!r->window)
            return NULL;
    }
    fill(r, r->position, r->window, n);
    return r->window;
}

static uint32_t mr_copy(bufstream* bs, uint8_t* dest, uint32_t n)
{
    memory_reader* r = (memory_reader*)bs;
    uint64_t left = r->total - r->position;
    /* At the end of the stream this makes n 0, and the caller gets 0 bytes. */
    if (n > left)
        n = (uint32_t)left;
    fill(r, r->position, dest, n);
    r->position += n;
    return n;
}

static uint32_t mr_confirm(bufstream* bs, uint32_t n)
{
    (void)bs;
    return n;
}

static uint32_t mr_chunk(bufstream* bs)
{
    (void)bs;
    return 0x100000u;
}

static uint32_t mr_auxinfo(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size)
{
    (void)arg;
    if (id == AUXID_TOTAL_SIZE && info && size == 8) {
        memcpy(info, &((memory_reader*)bs)->total, 8);
        return 0;
    }
    return 1;
}

static void mr_done(bufstream* bs, int32_t abort)
{
    (void)bs;
    (void)abort;
}

static void mr_free(bufstream* bs)
{
    free(((memory_reader*)bs)->window);
}

/* The pattern is borrowed and must outlive the reader. Zeroing the struct leaves the window empty,
   so the first non-empty request allocates it. */
static void init_reader(memory_reader* r, const uint8_t* pattern, uint64_t pattern_size, uint64_t total)
{
    memset(r, 0, sizeof *r);
    r->pattern = pattern;
    r->pattern_size = pattern_size;
    r->total = total;
    r->bs.usable_bytes = mr_usable;
    r->bs.request = mr_request;
    r->bs.confirm = mr_confirm;
    r->bs.copybytes = mr_copy;
    r->bs.chunk_size = mr_chunk;
    r->bs.auxinfo = mr_auxinfo;
    r->bs.done = mr_done;
    r->bs.free = mr_free;
}

/* The output: counts and discards. */
typedef struct sink {
    bufstream bs;
    uint64_t bytes;
} sink;

static uint32_t sink_usable(bufstream* bs)
{
    (void)bs;
    return 0x7fffffffu;
}

static uint32_t sink_copy(bufstream* bs, uint8_t* src, uint32_t n)
{
    (void)src;
    ((sink*)bs)->bytes += n;
    return n;
}

/* Accepts every id, positioned writes included; their bytes are dropped and not added to the
   sink's count. */
static uint32_t sink_auxinfo(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size)
{
    (void)bs;
    (void)arg;
    (void)id;
    (void)info;
    (void)size;
    return 0;
}

static void sink_done(bufstream* bs, int32_t abort)
{
    (void)bs;
    (void)abort;
}

static void on_error(void* ctx, const char* format, ...)
{
    va_list ap;
    (void)ctx;
    va_start(ap, format);
    fputs("error: ", stderr);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
}

/* Pads every picture of the clip to FRAME_BYTES with zeros in front of the
 * next picture's start code (stuffing). Returns the padded clip. */
static uint8_t* pad_clip(const uint8_t* clip, size_t size, size_t* padded_size, unsigned* pictures)
{
    size_t starts[4096];
    unsigned n = 0, i;
    size_t p, out = 0;
    uint8_t* padded;
    /* Looks for the picture start code 00 00 01 00. Writing the bound as p + 4 <= size keeps it
       correct for inputs under 4 bytes, where size - 4 would wrap. */
    for (p = 0; p + 4 <= size && n < 4096; ++p)
        if (clip[p] == 0 && clip[p + 1] == 0 && clip[p + 2] == 1 && clip[p + 3] == 0)
            starts[n++] = p;
    if (n == 0)
        return NULL;
    /* Each picture takes at most FRAME_BYTES plus its own length, so this covers the worst case;
       calloc supplies the stuffing zeros. */
    padded = (uint8_t*)calloc((size_t)n * FRAME_BYTES + size, 1);
    if (!padded)
        return NULL;
    /* Whatever precedes the first picture, such as sequence headers, is copied unpadded, so the
       padded clip can exceed pictures * FRAME_BYTES. */
    memcpy(padded, clip, starts[0]);
    out = starts[0];
    for (i = 0; i < n; ++i) {
        size_t end = i + 1 < n ? starts[i + 1] : size;
        size_t len = end - starts[i];
        memcpy(padded + out, clip + starts[i], len);
        /* A 180,000-byte picture advances out by 250,000 and leaves 70,000 zeros; a 300,000-byte
           one advances it by 300,000. */
        out += len < FRAME_BYTES ? FRAME_BYTES : len; /* the gap stays zero */
    }
    *padded_size = out;
    *pictures = n;
    return padded;
}

/* Loads and pads the clip, wraps it and a silent audio stream in memory readers, then lets the
   library pull from both and push into the sink. Once the mux exists, a failed step skips the
   remaining setup and the muxing, but cleanup and the report still run. */
int main(int argc, char** argv)
{
    const char* clip_path = argc > 1 ? argv[1] : QD_BENCH_CLIP;
    unsigned seconds = argc > 2 ? (unsigned)atoi(argv[2]) : 60;
    FILE* f = fopen(clip_path, "rb");
    /* At most the first 1,048,576 bytes of the file are used. */
    uint8_t clip[1 << 20];
    size_t clip_size, padded_size = 0;
    unsigned pictures = 0;
    uint8_t* padded;
    memory_reader video, audio;
    sink out;
    mxf_m_settings settings;
    qd_callbacks_t cb;
    stream_audio_format block;
    qd_stream_format_t format;
    mux_instance* mux;
    struct timespec t0, t1;
    double elapsed;
    uint64_t frames = (uint64_t)seconds * 25, video_bytes, audio_bytes;
    int result;

    if (!f) {
        fprintf(stderr, "cannot open %s\n", clip_path);
        return 1;
    }
    clip_size = fread(clip, 1, sizeof clip, f);
    fclose(f);
    padded = pad_clip(clip, clip_size, &padded_size, &pictures);
    if (!padded) {
        fprintf(stderr, "%s holds no MPEG-2 pictures\n", clip_path);
        return 1;
    }
    /* Whole clips only, so that the stream ends on a whole GOP. */
    video_bytes = (frames + pictures - 1) / pictures * padded_size;
    frames = video_bytes / padded_size * pictures;
    /* 1920 samples per frame times 8 channels times 3 bytes is 46,080 bytes per frame, computed
       from the corrected count so that audio and video last equally long. */
    audio_bytes = frames * (48000 / 25) * PCM_CHANNELS * PCM_BYTES_PER_SAMPLE;
    init_reader(&video, padded, padded_size, video_bytes);
    init_reader(&audio, NULL, 0, audio_bytes);
    memset(&out, 0, sizeof out);
    out.bs.usable_bytes = sink_usable;
    out.bs.copybytes = sink_copy;
    out.bs.auxinfo = sink_auxinfo;
    out.bs.done = sink_done;

    mxfMuxDefaults(&settings, 0);
    settings.framerate = FRAMERATE25;
    memset(&cb, 0, sizeof cb);
    cb.error_hook = on_error;
    mux = mxfMuxNew(&cb, NULL, &settings);
    if (!mux)
        return 1;
    /* The || stops at the first failure and reduces the outcome to 0 or 1. */
    result = mxfMuxAddInputFileBS(mux, NULL, &video.bs) || mxfMuxAddInputFileBS(mux, NULL, &audio.bs);
    memset(&block, 0, sizeof block);
    block.channels = PCM_CHANNELS;
    block.bits_per_sample = PCM_BYTES_PER_SAMPLE * 8;
    block.samples_per_sec = 48000;
    memset(&format, 0, sizeof format);
    format.media_type = PCM;
    format.pbFormat = &block;
    /* Must follow the adding of the input, which puts the library's hook in this slot; mr_auxinfo
       itself answers nothing but the total size. */
    if (!result)
        result = audio.bs.auxinfo(&audio.bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format) != 0;
    if (!result)
        result = mxfMuxAddOutputStream(mux, NULL, &out.bs);

    /* Setup and padding stay outside the measured time, while mxfMuxDone counts because finishing
       the file is part of the work. */
    clock_gettime(CLOCK_MONOTONIC, &t0);
    if (!result)
        result = mxfMux(mux);
    mxfMuxDone(mux, result);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    mxfMuxFree(mux);
    /* The readers live on the stack, so only their windows are freed. The padded clip goes last
       because the video reader points into it. */
    mr_free(&video.bs);
    mr_free(&audio.bs);
    free(padded);

    /* The nanosecond difference may be negative and still sums correctly: from 10.9 s to 12.1 s
       gives 2 - 0.8 = 1.2. */
    elapsed = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    /* MB means 10^6 bytes, and the MB/s figure is based on input bytes, not on what the sink
       received. */
    printf("%s: %llu frames, %.1f MB in, %.1f MB out, %.3f s: %.1f MB/s, %.1f frames/s\n",
           result ? "FAILED" : "muxed", (unsigned long long)frames, (double)(video_bytes + audio_bytes) / 1e6,
           (double)out.bytes / 1e6, elapsed, (double)(video_bytes + audio_bytes) / 1e6 / elapsed,
           (double)frames / elapsed);
    return result != 0;
}
