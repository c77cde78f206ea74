/* A C host meeting the refusals that keep a run from dropping an input in
 * silence: OP-Atom with fewer outputs than track files, mxfMux with a
 * pushed input, samples pushed after their input ended, and a pushed input
 * bufstream without the slots the library reads it through. Each ends with
 * a failure result and an error naming what is wrong. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_io.h"

typedef struct messages {
    int errors;
    char first_error[512];
    char last_error[512];
} messages;

static void on_error(void* ctx, const char* format, ...)
{
    messages* m = (messages*)ctx;
    va_list ap;
    va_start(ap, format);
    vsnprintf(m->last_error, sizeof m->last_error, format, ap);
    va_end(ap);
    if (m->errors == 0)
        memcpy(m->first_error, m->last_error, sizeof m->first_error);
    ++m->errors;
}

static mux_instance* new_mux(messages* m, uint32_t pattern, uint32_t flags)
{
    qd_callbacks_t cb;
    mxf_m_settings s;
    memset(&cb, 0, sizeof cb);
    memset(m, 0, sizeof *m);
    cb.context = m;
    cb.error_hook = on_error;
    mxfMuxDefaults(&s, MXF_PRESET_DEFAULT);
    s.framerate = FRAMERATE25;
    s.operation_pattern = pattern;
    s.flags |= flags;
    return mxfMuxNew(&cb, NULL, &s);
}

static uint32_t push(mem_in* in, uint32_t size)
{
    sample_info_16 info;
    memset(&info, 0, sizeof info);
    info.size = size;
    info.timestamp = INT64_MAX;
    return in->bs.auxinfo(&in->bs, 0, AUXID_SAMPLE_INFO_16, &info, sizeof info);
}

/* Video and split stereo PCM make three OP-Atom files; two outputs are not
 * enough: the run fails naming the PCM input before any byte is written. */
static void op_atom_with_too_few_outputs(uint8_t* video, uint32_t video_size, uint8_t* pcm, uint32_t pcm_size)
{
    messages m;
    mem_in v, a;
    mem_out out[2];
    stream_audio_format block;
    qd_stream_format_t format;
    mux_instance* mux = new_mux(&m, OPERATIONAL_PATTERN_OPATOM, MXF_MUX_FLAG_SPLIT_AUDIO);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    init_in(&v, video, video_size);
    init_in(&a, pcm, pcm_size);
    init_out(&out[0]);
    init_out(&out[1]);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &v.bs) == 0);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &a.bs) == 0);
    EXPECT(declare_pcm(&a.bs, &block, &format) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out[0].bs) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out[1].bs) == 0);
    EXPECT(mxfMux(mux) == 1);
    EXPECT(strcmp(m.first_error, "OP-Atom writes one file per track: input 1 needs output 2, but only 2 outputs "
                                 "were added; nothing is written") == 0);
    EXPECT(out[0].size == 0 && out[1].size == 0);
    EXPECT(mxfMuxDone(mux, 0) == 0);
    EXPECT(out[0].size == 0 && out[1].size == 0);
    mxfMuxFree(mux);
    if (m.errors)
        fprintf(stderr, "op-atom: %s\n", m.first_error);

    /* The same clip with one output per track file is written. */
    mux = new_mux(&m, OPERATIONAL_PATTERN_OPATOM, MXF_MUX_FLAG_SPLIT_AUDIO);
    if (!mux)
        return;
    {
        mem_out three[3];
        int i;
        init_in(&v, video, video_size);
        init_in(&a, pcm, pcm_size);
        EXPECT(mxfMuxAddInputFileBS(mux, NULL, &v.bs) == 0);
        EXPECT(mxfMuxAddInputFileBS(mux, NULL, &a.bs) == 0);
        EXPECT(declare_pcm(&a.bs, &block, &format) == 0);
        for (i = 0; i < 3; ++i) {
            init_out(&three[i]);
            EXPECT(mxfMuxAddOutputStream(mux, NULL, &three[i].bs) == 0);
        }
        EXPECT(mxfMux(mux) == 0);
        EXPECT(mxfMuxDone(mux, 0) == 0);
        mxfMuxFree(mux);
        EXPECT(m.errors == 0);
        for (i = 0; i < 3; ++i) {
            EXPECT(three[i].size > 1000 && three[i].rewrites > 0);
            free(three[i].data);
        }
    }
}

/* mxfMux with a pushed input beside a pulled one: refused, nothing pulled;
 * the pushed input still takes its bytes afterwards. */
static void mux_with_pushed_input(uint8_t* video, uint32_t video_size, uint8_t* pcm, uint32_t pcm_size)
{
    messages m;
    mem_in v, a;
    mem_out out;
    stream_audio_format block;
    qd_stream_format_t format;
    mux_instance* mux = new_mux(&m, OPERATIONAL_PATTERN_OP1A, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    init_in(&v, video, video_size);
    init_in(&a, pcm, pcm_size);
    init_out(&out);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &v.bs) == 0);
    EXPECT(mxfMuxAddInputStream(mux, NULL, &a.bs) == 0);
    EXPECT(declare_pcm(&a.bs, &block, &format) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    EXPECT(mxfMux(mux) == 1);
    EXPECT(m.errors == 1);
    EXPECT(strcmp(m.last_error, "mxfMux pulls file and bufstream inputs only: input 1 was added with "
                                "mxfMuxAddInputStream and is pushed by the host, which then does not call "
                                "mxfMux") == 0);
    EXPECT(v.at == 0 && a.at == 0 && out.size == 0);
    EXPECT(push(&a, 1920 * 4) == 0);
    EXPECT(a.at == 1920 * 4);
    EXPECT(mxfMuxDone(mux, 1) == 0);
    mxfMuxFree(mux);
    free(out.data);
}

/* A whole H.264 stream pushed and ended, then more: every later sample is
 * refused, with one error for the input; the file is still finished. */
static void push_after_end(uint8_t* video, uint32_t video_size)
{
    messages m;
    mem_in v;
    mem_out out;
    uint8_t more[64];
    int i;
    mux_instance* mux = new_mux(&m, OPERATIONAL_PATTERN_OP1A, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    init_in(&v, video, video_size);
    init_out(&out);
    EXPECT(mxfMuxAddInputStream(mux, NULL, &v.bs) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    while (v.at < v.size) {
        uint32_t left = v.size - v.at;
        EXPECT(push(&v, left < 8000 ? left : 8000) == 0);
    }
    EXPECT(v.bs.auxinfo(&v.bs, 0, AUXID_END_OF_STREAM, NULL, 0) == 0);
    EXPECT(m.errors == 0);
    memset(more, 0, sizeof more);
    v.data = more;
    v.size = sizeof more;
    for (i = 0; i < 3; ++i) {
        v.at = 0;
        EXPECT(push(&v, sizeof more) == 0xFFFFFFFFu);
        EXPECT(v.at == 0);
    }
    EXPECT(m.errors == 1);
    EXPECT(strcmp(m.last_error, "Input 0 has ended: a sample of 64 bytes sent after its end is refused") == 0);
    /* An empty sample and a second end are no pushes. */
    EXPECT(push(&v, 0) == 0);
    EXPECT(v.bs.auxinfo(&v.bs, 0, AUXID_END_OF_STREAM, NULL, 0) == 0);
    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
    EXPECT(out.size > 1000 && out.rewrites > 0);
    free(out.data);
}

/* A pushed input is read through copybytes in pieces of chunk_size: a
 * bufstream without either is refused like any invalid argument. */
static void stream_without_slots(void)
{
    messages m;
    mem_in in;
    uint8_t byte = 0;
    mux_instance* mux = new_mux(&m, OPERATIONAL_PATTERN_OP1A, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    init_in(&in, &byte, 1);
    in.bs.copybytes = NULL;
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in.bs) == 1);
    EXPECT(strcmp(m.last_error, "M413:Invalid input stream parameter") == 0);
    init_in(&in, &byte, 1);
    in.bs.chunk_size = NULL;
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in.bs) == 1);
    EXPECT(m.errors == 2);
    EXPECT(in.bs.auxinfo == in_aux); /* not taken */
    init_in(&in, &byte, 1);
    in.bs.request = NULL; /* never called for a pushed input */
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in.bs) == 0);
    EXPECT(mxfMuxDone(mux, 1) == 0);
    mxfMuxFree(mux);
}

int main(void)
{
    uint32_t video_size = 0, pcm_size = 10 * 1920 * 4, i;
    uint8_t* video = load("h264/high_1080p25_bframes.h264", &video_size);
    uint8_t* pcm = (uint8_t*)malloc(pcm_size);
    EXPECT(video != NULL && pcm != NULL);
    if (!video || !pcm)
        return 1;
    for (i = 0; i < pcm_size; ++i)
        pcm[i] = (uint8_t)(i * 7 + i / 3);
    op_atom_with_too_few_outputs(video, video_size, pcm, pcm_size);
    mux_with_pushed_input(video, video_size, pcm, pcm_size);
    push_after_end(video, video_size);
    stream_without_slots();
    free(video);
    free(pcm);
    if (failures)
        fprintf(stderr, "%d expectation(s) failed\n", failures);
    return failures != 0;
}
