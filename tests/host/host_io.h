/* What the C host programs share: the expectation counter, an output
 * bufstream that keeps the bytes in memory and carries out the positioned
 * writes, an input bufstream over bytes in memory (pulled, or pushed by
 * the host) and the loading of a fixture. Plain C over the public header. */
#ifndef QD_TESTS_HOST_IO_H
#define QD_TESTS_HOST_IO_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qd_mux_mxf.h"

static int failures;

#define EXPECT(cond)                                                                       \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                                    \
        }                                                                                  \
    } while (0)

/* ---- input: bytes in memory ------------------------------------------- */
typedef struct mem_in {
    bufstream bs;
    uint8_t* data;
    uint32_t size, at;
} mem_in;

static uint8_t* in_request(bufstream* bs, uint32_t n)
{
    mem_in* m = (mem_in*)bs;
    return m->at + n <= m->size ? m->data + m->at : NULL;
}

static uint32_t in_copy(bufstream* bs, uint8_t* p, uint32_t n)
{
    mem_in* m = (mem_in*)bs;
    if (n > m->size - m->at)
        n = m->size - m->at;
    memcpy(p, m->data + m->at, n);
    m->at += n;
    return n;
}

static uint32_t in_chunk(bufstream* bs)
{
    (void)bs;
    return 8192;
}

static uint32_t in_aux(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size)
{
    uint64_t total = ((mem_in*)bs)->size;
    (void)arg;
    if (id != AUXID_TOTAL_SIZE || size != 8)
        return 1;
    memcpy(info, &total, 8);
    return 0;
}

static void init_in(mem_in* m, uint8_t* data, uint32_t size)
{
    memset(m, 0, sizeof *m);
    m->data = data;
    m->size = size;
    m->bs.request = in_request;
    m->bs.copybytes = in_copy;
    m->bs.chunk_size = in_chunk;
    m->bs.auxinfo = in_aux;
}

/* ---- output: bytes in memory, positioned writes carried out ----------- */
typedef struct mem_out {
    bufstream bs;
    uint8_t* data;
    size_t size, capacity;
    int rewrites, bad_rewrites;
} mem_out;

static uint32_t out_usable(bufstream* bs)
{
    (void)bs;
    return 0x7fffffff;
}

static uint32_t out_copy(bufstream* bs, uint8_t* p, uint32_t n)
{
    mem_out* m = (mem_out*)bs;
    if (m->size + n > m->capacity) {
        size_t cap = (m->size + n) * 2;
        uint8_t* grown = (uint8_t*)realloc(m->data, cap);
        if (!grown)
            return 0;
        m->data = grown;
        m->capacity = cap;
    }
    memcpy(m->data + m->size, p, n);
    m->size += n;
    return n;
}

static uint32_t out_aux(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size)
{
    mem_out* m = (mem_out*)bs;
    positioned_write pw;
    (void)arg;
    if (id != AUXID_POSITIONED_WRITE)
        return 0;
    if (size != sizeof pw)
        return 1;
    memcpy(&pw, info, sizeof pw);
    if (pw.offset < 0 || (size_t)pw.offset + pw.size > m->size) {
        ++m->bad_rewrites;
        return 1;
    }
    memcpy(m->data + pw.offset, pw.data, pw.size);
    ++m->rewrites;
    return 0;
}

static void init_out(mem_out* m)
{
    memset(m, 0, sizeof *m);
    m->bs.usable_bytes = out_usable;
    m->bs.copybytes = out_copy;
    m->bs.auxinfo = out_aux;
}

/* Declares 16-bit stereo PCM at 48 kHz on an input; the hook's answer. */
static inline int declare_pcm(bufstream* bs, stream_audio_format* block, qd_stream_format_t* format)
{
    memset(block, 0, sizeof *block);
    block->channels = 2;
    block->bits_per_sample = 16;
    block->samples_per_sec = 48000;
    memset(format, 0, sizeof *format);
    format->media_type = PCM;
    format->pbFormat = block;
    return (int)bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, format, sizeof *format);
}

/* A fixture below tests/data, read whole; null when it cannot be read. */
static uint8_t* load(const char* name, uint32_t* size)
{
    char path[1024];
    FILE* f;
    long n;
    uint8_t* data;
    snprintf(path, sizeof path, "%s/%s", QD_TEST_DATA_DIR, name);
    f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    n = ftell(f);
    fseek(f, 0, SEEK_SET);
    data = (uint8_t*)malloc((size_t)n);
    if (data && fread(data, 1, (size_t)n, f) != (size_t)n) {
        free(data);
        data = NULL;
    }
    fclose(f);
    *size = (uint32_t)n;
    return data;
}

#endif
