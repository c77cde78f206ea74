/* A host program in C for the metadata exports: it includes only the public
 * header and links only the shared library. It captures the format and the
 * formatted text of every hook call, and checks every refusal of
 * mxfMuxReserveMetadata and mxfMuxUpdateMetadata with its message and
 * result, on the generic, P2 and AS-11 UK DPP profiles. With pushed inputs
 * it checks when reservations close: one made before every input has
 * received data is in the file, one made after is refused. Returns non-zero
 * when any expectation fails. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_io.h"

/* ---- message capture ---------------------------------------------------- */
enum { HOOK_ERROR, HOOK_WARNING, HOOK_OTHER };

/* Single slot for hook traffic: a later call overwrites hook, format and text, while the count
   keeps rising, so an unexpected extra message still shows up. The muxer receives its address as
   the hook context, so it must stay in place until that muxer is freed. */
typedef struct capture {
    int count;          /* hook calls since the last reset */
    int hook;           /* HOOK_* of the last call */
    char format[256];   /* the format the last call received */
    char text[4096];    /* and its formatted text */
} capture;

/* Keeps the raw format apart from the formatted text, which lets a check tell host text passed as
   an argument from host text used as the format. Longer messages are cut to 255 and 4095
   characters. The va_list is used up by vsnprintf, so each caller starts and ends its own. */
static void record(capture* c, int hook, const char* format, va_list ap)
{
    ++c->count;
    c->hook = hook;
    /* Copied through "%s" so that conversions inside the format are stored as they are, not
       carried out. */
    snprintf(c->format, sizeof c->format, "%s", format);
    vsnprintf(c->text, sizeof c->text, format, ap);
}

/* The hook signature carries no severity, so each hook gets its own function and that function
   supplies the HOOK_* value. */
static void on_error(void* ctx, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    record((capture*)ctx, HOOK_ERROR, format, ap);
    va_end(ap);
}

static void on_warning(void* ctx, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    record((capture*)ctx, HOOK_WARNING, format, ap);
    va_end(ap);
}

/* Installed as the info hook, so an informational message also counts and would break a check that
   expects silence. */
static void on_other(void* ctx, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    record((capture*)ctx, HOOK_OTHER, format, ap);
    va_end(ap);
}

/* Expects exactly one hook call since the last check, to the hook, with
 * the format and the formatted text (null: the format itself), then resets
 * the capture. */
#define EXPECT_MESSAGE(c, h, fmt, txt) expect_message(c, h, fmt, txt, __LINE__)
/* The line comes from the macro, so a failure points at the calling check and not at this
   function. A null text suits formats without conversions, where formatting changes nothing. */
static void expect_message(capture* c, int hook, const char* format, const char* text, int line)
{
    if (c->count != 1 || c->hook != hook || strcmp(c->format, format) != 0 ||
        strcmp(c->text, text ? text : format) != 0) {
        fprintf(stderr, "%s:%d: expected one message '%s', got %d, last '%s' / '%s'\n", __FILE__, line,
                text ? text : format, c->count, c->format, c->text);
        ++failures;
    }
    /* Reset after a mismatch too, so one wrong message does not make the following checks fail as
       well. */
    c->count = 0;
}

#define EXPECT_SILENT(c) expect_silent(c, __LINE__)
/* Call it after steps that must succeed quietly; it prints just the last text when several
   messages arrived, then clears the count like expect_message. */
static void expect_silent(capture* c, int line)
{
    if (c->count != 0) {
        fprintf(stderr, "%s:%d: expected no message, got '%s'\n", __FILE__, line, c->text);
        ++failures;
    }
    c->count = 0;
}

/* Compared character by character with what the hooks receive, so a change of wording in the
   library has to be repeated here. kUpdateFailed holds a conversion, so its checks also pass the
   formatted text with the code. */
static const char* kUnsupported = "Unsupported Metadata type";
static const char* kBadPointer = "Invalid data pointer for descriptive meta data";
static const char* kBadStructure = "Invalid descriptive meta data structure";
static const char* kClosed = "Can't reserve meta data space after muxer was initialized";
static const char* kUpdateFailed = "Error updating metadata, code = %d";

/* Creates a muxer at 25 frames per second whose hooks write to c. The capture is cleared before
   mxfMuxNew runs, so a message raised during creation would be counted by the first check that
   follows. The result can be null, which callers test before going on. */
static mux_instance* new_mux(capture* c, int preset, uint32_t start_timecode)
{
    qd_callbacks_t cb;
    mxf_m_settings s;
    memset(&cb, 0, sizeof cb);
    memset(c, 0, sizeof *c);
    cb.context = c;
    cb.error_hook = on_error;
    cb.warning_hook = on_warning;
    cb.info_hook = on_other;
    /* The preset goes in first, so that the frame rate and start timecode set after it stand. */
    mxfMuxDefaults(&s, preset);
    s.framerate = FRAMERATE25;
    s.start_timecode = start_timecode;
    return mxfMuxNew(&cb, NULL, &s);
}

/* Fields without a parameter stay zero. The null klv_key this leaves is what the keyed-packet
   refusal relies on, and an accepted keyed packet must set it afterwards. The data pointer is
   borrowed: later changes to the pointed-to record are seen by the next call with the same
   reservation. */
static mxf_reserve_meta_info reservation(uint32_t id, uint32_t type, void* data, uint32_t size)
{
    mxf_reserve_meta_info r;
    memset(&r, 0, sizeof r);
    r.track_id = id;
    r.type = type;
    r.data = data;
    r.size = size;
    return r;
}

/* Takes a signed size so that negative values can reach the export, and hands back the export's
   own result. */
static int update(mux_instance* mux, uint32_t id, void* data, int32_t size)
{
    mxf_update_meta_info u;
    memset(&u, 0, sizeof u);
    u.track_id = id;
    u.data = data;
    u.size = size;
    return mxfMuxUpdateMetadata(mux, &u);
}

/* A P2 entry as the descriptive-metadata build reads it: id, payload size
 * and pointer, duration, event start and three values; 76 bytes. */
typedef struct p2_entry {
    uint32_t id;
    uint32_t payload_size;
    const uint8_t* payload;
    uint32_t duration;
    uint32_t event_start;
    uint8_t a011;
    uint8_t pad_25[3];
    uint16_t a012;
    uint8_t pad_30[2];
    uint16_t a013;
    /* With 8-byte pointers each padding field is named after the byte offset where it starts. The
       last value before this one ends at byte 34, which is why an entry size of 33 is refused
       below and 34 is accepted. */
    uint8_t pad_34[42];
} p2_entry;

/* The count is signed so that -1 can be tried. Entries are referenced, not copied, so editing the
   array later changes what an existing descriptor describes. */
static descriptive_meta_info descriptive(int32_t count, uint32_t entry_size, void* entries)
{
    descriptive_meta_info d;
    memset(&d, 0, sizeof d);
    d.entry_count = count;
    d.entry_size = entry_size;
    d.entries = entries;
    return d;
}

/* ---- generic profile ---------------------------------------------------- */
static void generic_refusals(void)
{
    static const uint8_t key[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                    0x0F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    static const uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    /* Real memory behind the payload sizes 65535, 65536 and 70000, so each of those lengths stays
       inside the array. */
    static uint8_t big_payload[70000];
    capture c;
    mxf_reserve_meta_info r;
    descriptive_meta_info d;
    /* Entry 0 is a valid 8-byte payload, entry 1 probes the payload length limit, and entry 2
       stays zero until it gets a size without a payload. */
    p2_entry entries[3];
    uint32_t types[] = {0, 3, 9};
    size_t i;
    mux_instance* mux = new_mux(&c, 0, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    /* Without a muxer there is no hook context to report through, so just the result is checked. */
    EXPECT(mxfMuxReserveMetadata(NULL, NULL) == 1);
    EXPECT(mxfMuxUpdateMetadata(NULL, NULL) == 1);

    EXPECT(mxfMuxReserveMetadata(mux, NULL) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Pointer to the mxf_reserve_meta_info structure is NULL", NULL);
    /* The pointer is valid here, which leaves the zero size as the reason for refusal. */
    r = reservation(1, MXF_META_DARK, (void*)payload, 0);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid size parameter in a mxf_reserve_meta_info structure", NULL);
    r = reservation(1, MXF_META_DARK_KLV, (void*)payload, 8);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid klv_key parameter in a mxf_reserve_meta_info structure", NULL);
    for (i = 0; i < sizeof types / sizeof types[0]; ++i) {
        r = reservation(1, types[i], (void*)payload, 8);
        EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
        EXPECT_MESSAGE(&c, HOOK_ERROR, kUnsupported, NULL);
    }
    /* AS-11 sets need the AS-11 UK DPP profiles' primer. */
    for (i = MXF_META_AS11_CORE; i <= MXF_META_UKDPP; ++i) {
        static uint8_t blank[256]; /* room for any of the three records */
        r = reservation(1, (uint32_t)i, blank, 96);
        EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
        EXPECT_MESSAGE(&c, HOOK_ERROR, kUnsupported, NULL);
    }

    /* Accepted: a keyed packet, and an unkeyed one without data. */
    r = reservation(1, MXF_META_DARK_KLV, (void*)payload, 8);
    /* The one field that separates this accepted call from the keyed packet refused earlier. */
    r.klv_key = key;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    /* A dark reservation may come without content as long as its size is not zero. */
    r = reservation(2, MXF_META_DARK, NULL, 16);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    EXPECT_SILENT(&c);

    /* P2 descriptive records. */
    memset(entries, 0, sizeof entries);
    entries[0].payload = payload;
    entries[0].payload_size = sizeof payload;
    d = descriptive(1, sizeof(p2_entry), entries);
    r = reservation(4, MXF_META_P2_DESCRIPTIVE, NULL, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kBadPointer, NULL);
    /* One byte short of the 96 that the accepted descriptive calls pass; the descriptor itself is
       valid. */
    r = reservation(4, MXF_META_P2_DESCRIPTIVE, &d, 95);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kBadStructure, NULL);
    {
        /* count 0, count -1, no entries, entries shorter than what is read,
         * a payload longer than one item holds */
        descriptive_meta_info bad[5];
        bad[0] = descriptive(0, sizeof(p2_entry), entries);
        bad[1] = descriptive(-1, sizeof(p2_entry), entries);
        bad[2] = descriptive(1, sizeof(p2_entry), NULL);
        bad[3] = descriptive(1, 33, entries);
        /* Its second entry becomes oversized in the next two lines. The descriptor sees that
           because it points at the same array. */
        bad[4] = descriptive(2, sizeof(p2_entry), entries);
        entries[1].payload = big_payload;
        /* One more than a 16-bit length can hold; 65535 is accepted below. */
        entries[1].payload_size = 65536;
        for (i = 0; i < 5; ++i) {
            r = reservation(4, MXF_META_P2_DESCRIPTIVE2, &bad[i], 96);
            EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
            EXPECT_MESSAGE(&c, HOOK_ERROR, kBadStructure, NULL);
        }
        /* Lowering the size by one byte turns the same descriptor from refused into accepted. Two
           segments then draw a warning, but the result is still 0. */
        entries[1].payload_size = 65535;
        r = reservation(4, MXF_META_P2_DESCRIPTIVE2, &bad[4], 96);
        EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
        EXPECT_MESSAGE(&c, HOOK_WARNING, "Invalid number of descriptive metadata segments for P2, must be 1", NULL);
    }
    /* The third entry is all zero, so a null payload with size 0 passes; it is refused further
       down once its size becomes 3. This call also creates reservation 5, which the updates below
       use. */
    d = descriptive(3, sizeof(p2_entry), entries);
    r = reservation(5, MXF_META_P2_DESCRIPTIVE, &d, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    EXPECT_MESSAGE(&c, HOOK_WARNING, "Invalid number of descriptive metadata segments for P2, must be 1", NULL);
    /* The smallest entry size accepted here, and with a single segment there is no warning either. */
    d = descriptive(1, 34, entries);
    r = reservation(6, MXF_META_P2_DESCRIPTIVE, &d, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    EXPECT_SILENT(&c);
    /* The engine refuses a payload size without its payload. */
    entries[2].payload_size = 3;
    d = descriptive(1, sizeof(p2_entry), &entries[2]);
    r = reservation(7, MXF_META_P2_DESCRIPTIVE, &d, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Error reserving space for metadata, code = %d",
                   "Error reserving space for metadata, code = -30");

    /* Updates. */
    EXPECT(mxfMuxUpdateMetadata(mux, NULL) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Pointer to the mxf_update_meta_info structure is NULL", NULL);
    EXPECT(update(mux, 1, NULL, 8) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid data parameter in a mxf_update_meta_info structure", NULL);
    /* The descriptor serves merely as a non-null pointer, so that the size is what gets refused. */
    EXPECT(update(mux, 1, &d, 0) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid size parameter in a mxf_update_meta_info structure", NULL);
    EXPECT(update(mux, 1, &d, -1) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid size parameter in a mxf_update_meta_info structure", NULL);
    /* Id 77 was never reserved, which the engine reports as code -27. */
    EXPECT(update(mux, 77, &d, 96) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUpdateFailed, "Error updating metadata, code = -27");
    {
        /* A dark packet's new content: its data pointer and byte count. */
        mxf_meta_bytes bytes;
        bytes.data = payload;
        bytes.size = 4;
        /* The 12 is the size of the record, an 8-byte pointer plus a 4-byte count, not of the
           content. The new content of 4 bytes is shorter than the 8 reserved for id 1 and is still
           accepted. */
        EXPECT(update(mux, 1, &bytes, 12) == 0);
        EXPECT_SILENT(&c);
    }
    /* A P2 update must carry 96 bytes, and its payloads fit one item. */
    d = descriptive(1, sizeof(p2_entry), entries);
    EXPECT(update(mux, 5, &d, 95) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUpdateFailed, "Error updating metadata, code = -28");
    d = descriptive(1, sizeof(p2_entry), &entries[1]);
    /* Above the 65535 limit, so the update is refused with the same code as the wrong record size,
       -28. */
    entries[1].payload_size = 70000;
    EXPECT(update(mux, 5, &d, 96) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUpdateFailed, "Error updating metadata, code = -28");
    d = descriptive(1, sizeof(p2_entry), entries);
    /* The two refused updates have not spoiled reservation 5: a valid one still goes through. */
    EXPECT(update(mux, 5, &d, 96) == 0);
    EXPECT_SILENT(&c);

    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
}

/* Once a failure has stopped the run, both exports refuse silently. */
static void refused_after_a_failure(void)
{
    static uint8_t payload[4];
    capture c;
    mem_in in;
    qd_stream_format_t format;
    /* Reserved before the failure, so the later update names an existing id and its refusal cannot
       come from an unknown one. */
    mxf_reserve_meta_info r = reservation(1, MXF_META_DARK, payload, 4);
    mux_instance* mux = new_mux(&c, 0, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    init_in(&in, payload, sizeof payload);
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in.bs) == 0);
    /* A declared format that announces extra bytes it does not carry. */
    memset(&format, 0, sizeof format);
    format.media_type = PCM;
    format.cbExtraBytes = 4;
    /* Called through the stream after it was added. The in_aux function set by init_in would
       merely return 1 without a message, so the message counted next shows that the muxer now
       answers this call. */
    in.bs.auxinfo(&in.bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format);
    EXPECT(c.count == 1);
    /* Cleared by hand because just the number of messages is checked here, not the wording.
       Without this the silence check below would fail. */
    c.count = 0;
    /* A fresh id, so that the refusal cannot be put down to a repeated one. */
    r.track_id = 2;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT(update(mux, 1, payload, 4) == 1);
    EXPECT_SILENT(&c);
    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
}

/* P2 OP-Atom files have no room for descriptive sets at their offsets. */
static void p2_atom_refuses_descriptive(void)
{
    capture c;
    p2_entry entry;
    descriptive_meta_info d;
    mxf_reserve_meta_info r;
    mux_instance* mux = new_mux(&c, 0x11000, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    memset(&entry, 0, sizeof entry);
    /* One zeroed entry is well formed, with no payload and size 0, so the refusal comes from the
       profile and not from the record. */
    d = descriptive(1, sizeof entry, &entry);
    r = reservation(1, MXF_META_P2_DESCRIPTIVE, &d, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUnsupported, NULL);
    r = reservation(1, MXF_META_P2_DESCRIPTIVE2, &d, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUnsupported, NULL);
    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
}

/* ---- AS-11 UK DPP HD profile -------------------------------------------- */
static as11_core_meta_info valid_core(void)
{
    /* Baseline that passes the content check. Refusal cases spoil single fields and then assign a
       new baseline. The strings are literals, so returning the record by value leaves no dangling
       pointers. */
    as11_core_meta_info c;
    memset(&c, 0, sizeof c);
    c.as11_series_title = "Series";
    c.as11_programme_title = "Programme";
    c.as11_episode_title_number = "1";
    c.as11_shim_name = "UK DPP HD";
    c.as11_audio_track_layout = 3;
    c.as11_primary_audio_language = "eng";
    c.as11_shim_version_minor = 1;
    c.as11_shim_version_major = 1;
    return c;
}

static ukdpp_meta_info valid_ukdpp(void)
{
    ukdpp_meta_info d;
    /* Picture ratio and line-up start stay zero here. The accepted call later sets the line-up
       start to 100, because this muxer's stream starts there. */
    memset(&d, 0, sizeof d);
    d.ukdpp_production_number = "P";
    d.ukdpp_synopsis = "S";
    d.ukdpp_originator = "O";
    d.ukdpp_product_placement = 0xFF;
    d.ukdpp_pse_pass = 2;
    d.ukdpp_secondary_audio_language = "zxx";
    d.ukdpp_tertiary_audio_language = "zxx";
    d.ukdpp_textless_elements_exist = 0xFF;
    d.ukdpp_programme_has_text = 0xFF;
    d.ukdpp_contact_email = "e";
    d.ukdpp_contact_telephone_number = "t";
    return d;
}

static void as11_refusals(void)
{
    capture c;
    mxf_reserve_meta_info r;
    as11_core_meta_info core = valid_core();
    ukdpp_meta_info dpp = valid_ukdpp();
    /* Part 1 starts at 100 and lasts 150, so it ends at 250, and a second part starting at 200
       overlaps it. The calls before the overlap check are refused for pointer, size or count
       first, so the overlap does not show in them. */
    as11_segment parts[2] = {{1, 2, 100, 150}, {2, 2, 200, 50}};
    descriptive_meta_info d;
    static char too_long[40000];
    /* The start timecode of 100 is the boundary for the part starts and the line-up start tried
       below. */
    mux_instance* mux = new_mux(&c, 0x1046, 100);
    EXPECT(mux != NULL);
    if (!mux)
        return;

    /* AS-11 Core */
    r = reservation(10, MXF_META_AS11_CORE, NULL, 53);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "AS-11 Core meta data pointer was NULL.", NULL);
    /* A complaint that names the host's text is an argument, never the
     * format: the conversions in the shim name stay as they are. */
    core.as11_shim_name = "%s%n%d";
    core.as11_shim_version_major = 2;
    core.as11_shim_version_minor = 0;
    r = reservation(10, MXF_META_AS11_CORE, &core, 53);
    /* Result 2 marks refused content, while a bad pointer or structure gives 1. Both faults, the
       name and the version, are gathered into one message. */
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 2);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid AS-11 Core metadata was given:\n%s",
                   "Invalid AS-11 Core metadata was given:\nInvalid as11_shim_name = '%s%n%d' is given.\n"
                   "Invalid as11_shim_version = '2.0' is given.\n");
    core = valid_core();
    /* Fills 39999 characters; the last byte of the static array stays zero and ends the string. */
    memset(too_long, 'x', sizeof too_long - 1);
    core.as11_programme_title = too_long;
    /* The reservation still points at core, so assigning a new record to core is enough and r need
       not be rebuilt. */
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 2);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid AS-11 Core metadata was given:\n%s",
                   "Invalid AS-11 Core metadata was given:\nas11_programme_title is too long.\n");
    core = valid_core();
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    EXPECT_SILENT(&c);

    /* AS-11 segmentation */
    d = descriptive(2, sizeof(as11_segment), parts);
    r = reservation(11, MXF_META_AS11_SEGMENTS, NULL, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kBadPointer, NULL);
    r = reservation(11, MXF_META_AS11_SEGMENTS, &d, 97);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kBadStructure, NULL);
    r = reservation(11, MXF_META_AS11_SEGMENTS, &d, 96);
    /* Takes effect through r, which holds the address of d. */
    d.entries = NULL;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kBadPointer, NULL);
    d = descriptive(2, 19, parts);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kBadStructure, NULL);
    d = descriptive(-1, sizeof(as11_segment), parts);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kBadStructure, NULL);
    /* Overlapping parts: the content check names them. */
    d = descriptive(2, sizeof(as11_segment), parts);
    /* Still 10 before the end of part 1 at 250. The message calls it segment 0, a zero-based list
       position and not a part number. */
    parts[1].as11_part_som = 240;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 2);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid AS-11 Segmentation metadata was given:\n%s",
                   "Invalid AS-11 Segmentation metadata was given:\nSegment 0 overlaps with the next one.\n");
    /* Exactly where part 1 ends: touching parts do not overlap, so this list is accepted further
       down. */
    parts[1].as11_part_som = 250;
    /* The first part in list order that starts before the stream start
     * time (100) is named by its part number. */
    {
        /* Part 1 runs from 99 to 100 and part 2 starts at 100, so nothing overlaps and the start
           one unit too early is the sole fault. */
        as11_segment early[2] = {{1, 2, 99, 1}, {2, 2, 100, 10}};
        descriptive_meta_info de = descriptive(2, sizeof early[0], early);
        mxf_reserve_meta_info re = reservation(14, MXF_META_AS11_SEGMENTS, &de, 96);
        EXPECT(mxfMuxReserveMetadata(mux, &re) == 2);
        EXPECT_MESSAGE(&c, HOOK_ERROR, "AS-11 Segmentation Part %d SOM is earlier than the stream start time",
                       "AS-11 Segmentation Part 1 SOM is earlier than the stream start time");
        /* Both parts are now too early, and the numbers are swapped so that list order and number
           order differ. The message names part 2, the first in the list. */
        early[0].as11_part_number = 2;
        early[0].as11_part_som = 50;
        early[1].as11_part_number = 1;
        early[1].as11_part_som = 60;
        EXPECT(mxfMuxReserveMetadata(mux, &re) == 2);
        EXPECT_MESSAGE(&c, HOOK_ERROR, "AS-11 Segmentation Part %d SOM is earlier than the stream start time",
                       "AS-11 Segmentation Part 2 SOM is earlier than the stream start time");
        /* Starting exactly at the stream start is allowed. The part lasts 1, so the next may begin
           at 101, and the descending part numbers do not matter. */
        early[0].as11_part_som = 100;
        early[1].as11_part_som = 101;
        EXPECT(mxfMuxReserveMetadata(mux, &re) == 0);
        EXPECT_SILENT(&c);
    }
    /* No parts: success, and nothing is reserved (an update finds no
     * reservation with that id). */
    d = descriptive(0, sizeof(as11_segment), parts);
    r = reservation(12, MXF_META_AS11_SEGMENTS, &d, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    EXPECT_SILENT(&c);
    EXPECT(update(mux, 12, &d, 96) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUpdateFailed, "Error updating metadata, code = -27");
    d = descriptive(2, sizeof(as11_segment), parts);
    /* Id 11 was refused several times above; those refusals left nothing behind that blocks it
       now. */
    r = reservation(11, MXF_META_AS11_SEGMENTS, &d, 96);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    EXPECT_SILENT(&c);

    /* UK DPP */
    r = reservation(13, MXF_META_UKDPP, NULL, 193);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "AS-11 UKDPP meta data pointer was NULL.", NULL);
    r = reservation(13, MXF_META_UKDPP, &dpp, 193);
    dpp.ukdpp_picture_ratio_num = 16;
    /* This is 2^28 + 9. Multiplied by 16 it gives 4294967440, which wraps to 144 in 32 bits, the
       same as 16 times 9. A cross-multiplied comparison in 32 bits would therefore take this ratio
       for 16:9. */
    dpp.ukdpp_picture_ratio_den = 268435465;
    dpp.ukdpp_contact_email = NULL;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 2);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "Invalid AS-11 UKDPP metadata was given:\n%s",
                   "Invalid AS-11 UKDPP metadata was given:\nukdpp_contact_email is NULL.\n"
                   "Invalid ukdpp_picture_ratio = '16:268435465' is given.\n");
    dpp = valid_ukdpp();
    /* One below the stream start of 100; the value 100 itself is accepted next. */
    dpp.ukdpp_line_up_start = 99;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 2);
    EXPECT_MESSAGE(&c, HOOK_ERROR, "AS-11 UKDPP metadata Line Up Start is earlier than the stream start time.", NULL);
    dpp.ukdpp_line_up_start = 100;
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    EXPECT_SILENT(&c);

    /* AS-11 reservations take no updates. */
    EXPECT(update(mux, 10, &core, 53) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUnsupported, NULL);
    EXPECT(update(mux, 11, &d, 96) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUnsupported, NULL);
    EXPECT(update(mux, 13, &dpp, 193) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kUnsupported, NULL);

    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
}

/* ---- when reservations close ------------------------------------------- */
static int contains(const mem_out* out, const char* text)
{
    /* Searches with memcmp because the output is binary and may hold zero bytes, where a string
       search would stop. Testing i + n against the size also copes with output shorter than the
       text, which a subtraction would wrap. */
    size_t n = strlen(text), i;
    for (i = 0; i + n <= out->size; ++i)
        if (memcmp(out->data + i, text, n) == 0)
            return 1;
    return 0;
}

/* Pushes one piece of bytes into a pushed input. */
static void push(bufstream* bs, uint32_t n)
{
    sample_info_16 info;
    memset(&info, 0, sizeof info);
    /* Announces a byte count and passes no data; the bytes are fetched through the stream's own
       callbacks, and in_copy advances the read position. */
    info.size = n;
    info.timestamp = INT64_MAX; /* none */
    EXPECT(bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO_16, &info, sizeof info) == 0);
}

static void reservations_close_at_first_data_of_every_input(void)
{
    /* The three texts differ so that a search for one cannot match another. Reservations pass
       sizeof minus 1, leaving the terminating zero out of the packet. */
    static char before_any[] = "reserved before any input had data";
    static char before_all[] = "reserved when one input had data";
    static char after_all[] = "reserved after every input had data";
    capture c;
    mem_out out;
    mem_in in[2];
    stream_audio_format block;
    qd_stream_format_t format;
    mxf_reserve_meta_info r;
    /* Ten video frames of sound: 48000 / 25 = 1920 samples per frame at 4 bytes per stereo 16-bit
       sample, 76800 bytes in all. */
    uint32_t video_size = 0, pcm_size = 10 * 1920 * 4, i;
    uint8_t* video = load("h264/high_1080p25_bframes.h264", &video_size);
    uint8_t* pcm = (uint8_t*)calloc(pcm_size, 1);
    int more = 1;
    mux_instance* mux = new_mux(&c, 0, 0);
    EXPECT(mux != NULL && video != NULL && pcm != NULL);
    if (!mux || !video || !pcm) {
        free(video);
        free(pcm);
        return;
    }
    init_out(&out);
    init_in(&in[0], video, video_size);
    init_in(&in[1], pcm, pcm_size);
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in[0].bs) == 0);
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in[1].bs) == 0);
    memset(&block, 0, sizeof block);
    block.channels = 2;
    block.bits_per_sample = 16;
    block.samples_per_sec = 48000;
    memset(&format, 0, sizeof format);
    format.media_type = PCM;
    format.pbFormat = &block;
    /* Must follow the adding of the stream: in_aux would answer 1 to this id, and the 0 expected
       here comes from the muxer. */
    EXPECT(in[1].bs.auxinfo(&in[1].bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);

    r = reservation(1, MXF_META_DARK, before_any, sizeof before_any - 1);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    /* One input now has data and the other has none, so the next reservation must still succeed. */
    push(&in[0].bs, 5000);
    r = reservation(2, MXF_META_DARK, before_all, sizeof before_all - 1);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 0);
    /* The last input without data receives some, which closes reservations; the third one is
       refused at once. */
    push(&in[1].bs, 5000);
    EXPECT_SILENT(&c);
    r = reservation(3, MXF_META_DARK, after_all, sizeof after_all - 1);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT_MESSAGE(&c, HOOK_ERROR, kClosed, NULL);

    /* Feeds both inputs in turn and stops after a round in which neither had bytes left. Progress
       depends on the read positions moving during each push. */
    while (more) {
        more = 0;
        for (i = 0; i < 2; ++i) {
            uint32_t left = in[i].size - in[i].at;
            if (left == 0)
                continue;
            /* The final piece may be shorter, since a push must not announce more bytes than
               remain. */
            push(&in[i].bs, left < 5000 ? left : 5000);
            more = 1;
        }
    }
    for (i = 0; i < 2; ++i)
        EXPECT(in[i].bs.auxinfo(&in[i].bs, 0, AUXID_END_OF_STREAM, NULL, 0) == 0);
    /* Still refused once the streams are set up. */
    r = reservation(4, MXF_META_DARK, after_all, sizeof after_all - 1);
    EXPECT(mxfMuxReserveMetadata(mux, &r) == 1);
    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
    /* Guards the searches below: with an almost empty file the absence of the refused text would
       prove nothing. */
    EXPECT(out.size > 1000);
    EXPECT(contains(&out, before_any));
    EXPECT(contains(&out, before_all));
    EXPECT(!contains(&out, after_all));
    /* The input buffers are released after mxfMuxFree as well, because the streams the muxer was
       given point into them. */
    free(out.data);
    free(video);
    free(pcm);
}

int main(void)
{
    /* Each case creates its own muxer and capture, so they share nothing but the failure counter,
       and a failed case does not keep the next from running. */
    generic_refusals();
    refused_after_a_failure();
    p2_atom_refuses_descriptive();
    as11_refusals();
    reservations_close_at_first_data_of_every_input();
    if (failures)
        fprintf(stderr, "%d expectation(s) failed\n", failures);
    /* Reduced to 0 or 1, because an exit status is commonly cut to 8 bits and a count of 256 would
       then read as success. */
    return failures != 0;
}
