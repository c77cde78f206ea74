/*
 * qd_mux_mxf - MXF multiplexing library, public C interface.
 *
 * The library reads elementary video, audio and data streams, detects and
 * parses them, interleaves their access units and writes MXF files. It
 * starts no thread of its own: everything runs on the threads that call
 * it. docs/HOST.md walks through a complete host program.
 *
 * One instance, in this order:
 *   1. settings: mxfMuxDefaults (a numbered preset, MXF_PRESET_*) or
 *      mxfMuxSetSettings (a configuration text); mxfMuxChkSettings may
 *      check them;
 *   2. mxfMuxNew;
 *   3. optionally mxfMuxReserveMetadata (until every input has data);
 *   4. inputs (mxfMuxAddInputFile, mxfMuxAddInputFileBS,
 *      mxfMuxAddInputStream) and outputs (mxfMuxAddOutputFile,
 *      mxfMuxAddOutputFileBS, mxfMuxAddOutputStream);
 *   5. the bytes: mxfMux pulls file and bufstream inputs; the host pushes
 *      stream inputs itself (and then does not call mxfMux). An instance
 *      has either kind of input, not both;
 *   6. mxfMuxDone(instance, 0): only this call makes the files complete
 *      (last edit units, footer, index, random index pack, rewritten
 *      partitions) and releases every input and output;
 *   7. optionally mxfMuxWriteIndexIntoFile;
 *   8. mxfMuxFree.
 *
 * Messages go to the hooks of qd_callbacks_t: refusals and failures to
 * error_hook, warnings (for example "end_of_stream - Input stream %d had no
 * data.") to warning_hook, diagnostics of the input pipeline to info_hook,
 * progress to progress_hook. Where a message names an input or output by
 * its index and the library opened a file for it, a second line through
 * the same hook names the file ("Input stream %d is the file \"%s\"",
 * "Output %d is the file \"%s\"", followed by ": " and the system's reason
 * where a system call failed). A failed open is followed by "Input file
 * \"%s\": %s" or "Output file \"%s\": %s" with the file name and the
 * system's reason.
 *
 * Once a run has failed (a failure inside the pipeline: not detected, an
 * output that refused bytes, an abort) the instance keeps that failure:
 * mxfMux returns 1, pushes answer 0xFFFFFFFF, and mxfMuxDone only releases.
 *
 * All public records are byte-packed and little-endian; pointers are 8 bytes.
 */
#ifndef QD_MUX_MXF_H
#define QD_MUX_MXF_H

#include <stdint.h>
#include <stddef.h>

#if defined(__GNUC__)
#define QD_MUX_API __attribute__((visibility("default")))
#else
#define QD_MUX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The product version; mxfMuxGetAPIExt(1) answers its first 12 characters. */
#define QD_MUX_MXF_VERSION_STRING "15.4.1.23691"

/* ------------------------------------------------------------------------
 * Media types: video 1..128, compressed audio 130..199, PCM 200..259,
 * private and data types 260..512.
 *
 * The muxer takes MPEG2V, H264 (also AVC-Intra and MVC), DV, J2K, VC3 and
 * JPEGXS video, PCM audio and ANC_Data / VBI_Data (SMPTE 436M); which of
 * them a profile accepts, mxfMuxChkMediatypeSupport says. Video and data
 * inputs are detected from their bytes; PCM is never detected and must be
 * declared (AUXID_STREAM_FORMAT, below).
 *
 * PCM: the host declares raw little-endian PCM as PCM (201) or BWF (214);
 * the library writes it in the packing its profile prescribes (BWF, or
 * AES3_382M / AES3_331M). mxfMuxChkMediatypeSupport, which judges what a
 * file carries, refuses PCM (201) for every profile, so a host asking it
 * beforehand asks with BWF (214): for example 2 channels of 24 bits give 1
 * with PCM and 0 with BWF in the default profile.
 * ---------------------------------------------------------------------- */
typedef enum mxf_media_type {
    Unknown = 0,
    MinVideoType = 1,
    MPEG1V = 2,
    MPEG2V = 3,
    MPEG4V = 4,
    H263 = 5,
    H264 = 10,
    MVCSub = 11,
    MVCMux = 12,
    HEVC = 13,
    ProRes = 14,
    VC1 = 15,
    DV = 20,
    J2K = 25,
    MotionJPEG = 26,
    VC3 = 30,
    DIV3 = 35,
    DIV4 = 36,
    MPEG4V3 = 40,
    AV1 = 41,
    VVC = 42,
    JPEGXS_JXES = 43,
    JPEGXS = 44,
    EVC = 45,
    LCEVC = 46,
    MaxVideoType = 128,
    MinAudioType = 130,
    MPEG1A = 131,
    MPEG2A = 132,
    AES3_337M_MPEG1A = 133,
    AES3_337M_MPEG2A = 134,
    AAC_Generic = 140,
    AAC_RAW = 141,
    AAC_LATM = 142,
    AAC_ADTS = 143,
    AC3 = 150,
    AC3_DDPlus = 151,
    AES3_337M_AC3 = 152,
    AES3_337M_DDPlus = 153,
    AES3_337M_DOLBYE = 154,
    AMR = 160,
    WMA = 165,
    WMAPro = 166,
    WMALossless = 167,
    SDDS = 170,
    DTS = 172,
    MPEGH = 173,
    MaxAudioType = 199,
    MinPCMType = 200,
    PCM = 201,
    DVD_LPCM = 202,
    HDMV_LPCM = 203,
    AES3_302M = 210,
    AES3_382M = 212,
    AES3_331M = 213,
    BWF = 214,
    TWOS_LPCM = 230,
    QT_PCM = 231,
    Intel_ADPCM = 232,
    MS_ADPCM = 233,
    AIFF = 240,
    ALAW = 241,
    ULAW = 242,
    MaxPCMType = 259,
    MinPrivateType = 260,
    DVB_Teletext = 269,
    PrivateBinary = 270,
    DVD_Subtitles = 280,
    UTF8_Subtitles = 282,
    DVB_Subtitles = 288,
    CFF_ImgSubtitles = 289,
    CFF_TxtSubtitles = 290,
    WebVTT_Subtitles = 292,
    VBI_Data = 300,
    ANC_Data = 301,
    DVB_VBI_Data = 302,
    SCTE35_Data = 340,
    AES3_337M_DATA = 350,
    MaxPrivateType = 512,
} mxf_media_type;

/* ------------------------------------------------------------------------
 * Frame-rate codes (settings frame-rate field and per-stream code).
 * 0 means "not set": video takes its rate from the stream. PCM audio is cut
 * into blocks of one video frame: it takes the settings' rate, else the
 * video input's, else (when every input is PCM) 48 frames per second.
 * ---------------------------------------------------------------------- */
typedef enum mxf_frame_rate {
    FRAMERATE23 = 1, /* 24000/1001 */
    FRAMERATE24 = 2, /* 24 */
    FRAMERATE25 = 3, /* 25 */
    FRAMERATE29 = 4, /* 30000/1001 */
    FRAMERATE30 = 5, /* 30 */
    FRAMERATE50 = 6, /* 50 */
    FRAMERATE59 = 7, /* 60000/1001 */
    FRAMERATE60 = 8, /* 60 */
    FRAMERATE48 = 9  /* 48 */
} mxf_frame_rate;

/* ------------------------------------------------------------------------
 * bufstream: the byte-stream object through which inputs are read or pushed
 * and outputs are written. Nine function slots, each taking the object
 * first, then a user pointer and a private-state pointer (88 bytes).
 *
 * A bufstream the host passes in stays the host's: the library never calls
 * its done or free slot, and the host keeps it alive until mxfMuxDone has
 * returned, then releases it itself. Bufstreams the library opens for a
 * file name are ended (done with the abort value) and freed by mxfMuxDone.
 *
 * Input bufstreams: when an input is added the library puts its own
 * function into the auxinfo slot and its record into user_data; mxfMuxDone
 * puts the host's two values back. Until then the host does not use either
 * itself; it sends its messages by calling bs->auxinfo(bs, 0, AUXID_..., ...)
 * as the slot now holds it. The library reads input bytes with copybytes,
 * at most chunk_size() bytes per call; a pulled input is also asked for
 * each piece with request first, and once, before the slot is replaced,
 * for AUXID_TOTAL_SIZE through the host's own auxinfo.
 *   mxfMuxAddInputFileBS needs request, copybytes, chunk_size (not 0) and
 *   auxinfo answering AUXID_TOTAL_SIZE;
 *   mxfMuxAddInputStream needs copybytes and chunk_size.
 *
 * Output bufstreams need copybytes (appends; returns the bytes taken, fewer
 * is a failure, M430) and auxinfo, which receives after each appended
 * sample AUXID_SAMPLE_INFO (output_sample_info) and AUXID_SAMPLE_END (no
 * payload), and AUXID_POSITIONED_WRITE for the in-place rewrites; usable_bytes
 * is called, when set, only to report a failed append.
 * ---------------------------------------------------------------------- */
typedef struct bufstream bufstream;

#pragma pack(push, 1)
struct bufstream {
    /* Free space of a writer, or bytes available to a reader. */
    uint32_t (*usable_bytes)(bufstream* bs);
    /* Pointer to n contiguous bytes, or null. */
    uint8_t* (*request)(bufstream* bs, uint32_t n);
    /* Marks n bytes of the last request as used; returns n. */
    uint32_t (*confirm)(bufstream* bs, uint32_t n);
    /* A reader delivers into ptr, a writer takes from it; returns the
       number of bytes moved (a writer returns 0 on failure). */
    uint32_t (*copybytes)(bufstream* bs, uint8_t* ptr, uint32_t n);
    /* Preferred piece size. */
    uint32_t (*chunk_size)(bufstream* bs);
    /* Side-channel messages (AUXID_*); 0 for success. */
    uint32_t (*auxinfo)(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size);
    /* Not called by the library. */
    uint32_t (*reserved)(bufstream* bs);
    /* Ends the stream; abort non-zero drops what is buffered. */
    void (*done)(bufstream* bs, int32_t abort);
    /* Releases the object. */
    void (*free)(bufstream* bs);
    void* user_data;
    void* priv;
};
#pragma pack(pop)

/* ------------------------------------------------------------------------
 * Auxinfo message identifiers.
 *
 * Toward an input, the host calls the input's auxinfo slot; it answers 0,
 * or 0xFFFFFFFF once the run has failed, once mxfMuxDone has started (see
 * there), and for a sample sent to an input that has ended already (that
 * sample is refused, and an error says so once per input). Messages with a null payload or a wrong size, and other
 * identifiers, are ignored (answer 0).
 *   AUXID_STREAM_FORMAT: declares the format (qd_stream_format_t, copied
 *     with its format block and extra data during the call); taken only
 *     before the input's first sample, later ones are ignored. Needed for
 *     PCM (with its stream_audio_format: channels, samples_per_sec,
 *     bits_per_sample; without the block the run fails), optional for
 *     video and data (the bytes are probed).
 *     A declared type that the profile does not take fails the run.
 *   AUXID_SAMPLE_INFO (sample_info), _32, _16: "size bytes are ready": the
 *     library pulls exactly that many through copybytes before the call
 *     returns, parses them and may write output on this thread (each
 *     input may be pushed from its own thread). A time
 *     stamp, when given, is in 27 MHz ticks. The call
 *     waits while the input's queue is full, until the engine has taken
 *     units, which it does as the other inputs keep up.
 *   AUXID_END_OF_STREAM: the input has ended (no payload); the last input to
 *     end ends every stream in the engine. For an input not yet detected
 *     the call first waits a second for the other inputs. mxfMuxDone ends
 *     inputs not yet ended.
 *   AUXID_QUEUE_STATE: fills a queue_state.
 * ---------------------------------------------------------------------- */
/* Toward an input. */
#define AUXID_STREAM_FORMAT     0xf0000000u /* qd_stream_format_t, declared format */
#define AUXID_SAMPLE_INFO       0x0f001000u /* 96-byte sample info (72 toward an output) */
#define AUXID_SAMPLE_INFO_32    0x000f0001u /* 32-byte sample info */
#define AUXID_SAMPLE_INFO_16    0x000f0002u /* 16-byte sample info */
#define AUXID_END_OF_STREAM     0x000f0080u
#define AUXID_QUEUE_STATE       0x0f001003u /* 36-byte queue state query */
/* Toward an output: sent by the library after each appended sample, and for
 * each in-place rewrite (positioned_write). */
#define AUXID_SAMPLE_END        0x000f0020u /* after each appended sample */
#define AUXID_POSITIONED_WRITE  0x000c0011u /* 20 bytes: i64 offset, pointer, u32 size */
/* Answered by the library's own file bufstreams; a host input bufstream of
 * mxfMuxAddInputFileBS answers AUXID_TOTAL_SIZE (u64 byte count, answer 0). */
#define AUXID_POSITION          0x000f0010u /* u64 position */
#define AUXID_TOTAL_SIZE        0x00f00008u /* u64 total size */
#define AUXID_BYTE_SWAP         0x00f00004u /* reader: 16-bit byte swapping */
#define AUXID_SEEK              0x00f00010u /* writer: seek (arg = origin) */
#define AUXID_WRITE_MODE        0x00f00020u /* writer: switch to write mode */
#define AUXID_READ_MODE         0x00f00040u /* writer: switch to read mode */

/* Payload of AUXID_POSITIONED_WRITE (20 bytes): write size bytes from data
   at the absolute file offset, then return to the append position; answer
   0 when done. The bytes are valid during the call only. Sent while
   mxfMuxDone finishes the files (and after mxfMuxUpdateMetadata). */
#pragma pack(push, 1)
typedef struct positioned_write {
    int64_t offset;
    uint8_t* data;
    uint32_t size;
} positioned_write;
#pragma pack(pop)

/* ========================================================================
 * Settings: profile families, multiplex types, operational patterns, flags
 *
 * The field profile of mxf_m_settings is a profile family, mplex_type a
 * multiplex type; mxfMuxChkSettings lists the pairs that go together (the
 * presets give valid ones).
 * ===================================================================== */
enum mxf_profile_family {
    MXF_PROF_SONY_XDCAM = 0,
    MXF_PROF_PANASONIC_P2 = 3,
    MXF_PROF_DCI_2K = 6,
    MXF_PROF_DCI_4K = 7,
    MXF_PROF_DEFAULT = 8,
    MXF_PROF_AS11_DPP = 9,
    MXF_PROF_XAVC = 10 /* with XAVC_SXS or XAVC_MEL */
};

/* mplex_type of mxf_m_settings: the file layout within the profile family. */
enum mxf_mplex_type {
    MXF_MUX_TYPE_XDCAM_IMX = 28,
    MXF_MUX_TYPE_XDCAM_HD = 32,
    MXF_MUX_TYPE_XDCAM_SXS_HD = 50,
    MXF_MUX_TYPE_XDCAM_SXS_IMX = 51,
    MXF_MUX_TYPE_XDCAM_SXS_DV = 52,
    MXF_MUX_TYPE_XAVC_SXS = 53,
    MXF_MUX_TYPE_XAVC_MEL = 54,
    MXF_MUX_TYPE_XDCAM_DV = 99,
    MXF_MUX_TYPE_P2_DVCPRO = 100,
    MXF_MUX_TYPE_P2_AVCI = 101,
    MXF_MUX_TYPE_P2_AVC_ULTRA = 102,
    MXF_MUX_TYPE_J2K_DCI_2K = 201,
    MXF_MUX_TYPE_J2K_DCI_4K = 202,
    MXF_MUX_TYPE_AS11_DPP_SD = 250,  /* D-10 video; long-GOP MPEG-2 is refused */
    MXF_MUX_TYPE_AS11_DPP_HD = 251,  /* AVC-Intra video; long-GOP H.264 is refused */
    MXF_MUX_TYPE_DEFAULT = 300
};

/* operation_pattern of mxf_m_settings; 0 takes the profile's own. Only the
 * default profile family follows the field (0 or 2 OP1a, 1 OP-Atom, 3
 * OP1b); every other family has its fixed pattern (P2 DVCPRO / AVC-Intra
 * and DCI: OP-Atom, P2 AVC Ultra: OP1b, the others OP1a).
 * OP-Atom writes one file per track on outputs 0, 1, 2 ... in input order,
 * each audio channel a file of its own where audio is split (the XDCAM,
 * XAVC and P2 profiles, MXF_MUX_FLAG_SPLIT_AUDIO): the host adds an output
 * for every such file. With fewer, the run fails at its first write, before
 * any byte is written, with an error naming the first input left without
 * an output. OP1a and OP1b write one file, output 0. */
enum mxf_operational_pattern {
    OPERATIONAL_PATTERN_OPATOM = 1,
    OPERATIONAL_PATTERN_OP1A = 2,
    OPERATIONAL_PATTERN_OP1B = 3
};

/* Bits of mxf_m_settings.flags (other bits are not read). */
#define MXF_MUX_FLAG_DROP_FRAME          0x00001u /* drop-frame timecode */
#define MXF_MUX_FLAG_MPEG2_LABEL_V1      0x00002u /* version-1 MPEG-2 essence container label */
#define MXF_MUX_FLAG_EU_SIZE_1           0x00004u /* constant D-10/DV edit-unit size choices */
#define MXF_MUX_FLAG_EU_SIZE_2           0x00008u
#define MXF_MUX_FLAG_EU_SIZE_3           0x00010u
#define MXF_MUX_FLAG_EU_SIZE_4           0x00020u
#define MXF_MUX_FLAG_EU_SIZE_5           0x00040u
#define MXF_MUX_FLAG_SPLIT_AUDIO         0x00080u /* one sound track per channel */
#define MXF_MUX_FLAG_PCM_AES3_382M       0x00100u /* default profile: AES3 (382M) PCM instead of BWF */
#define MXF_MUX_FLAG_CONTAINER_CONSTRAINT 0x00200u /* AVC container-constraint flag */
#define MXF_MUX_FLAG_XAVC_MULTI_ESSENCE  0x01000u /* XAVC multi essence location (not with XAVC_MEL) */
#define MXF_MUX_FLAG_AVCI_CLASS_101      0x02000u
#define MXF_MUX_FLAG_AVCI_CLASS_300      0x04000u
#define MXF_MUX_FLAG_AVCI_CLASS_480      0x08000u
#define MXF_MUX_FLAG_ANC_TRACK_600       0x20000u /* ANC track numbers from 600 */

/* Bits of mxf_input_options.stream_flags. FIELD_BASED doubles the edit rate
 * of JPEG 2000 video and of every audio stream of the instance. */
#define MXF_STREAM_FLAG_FIELD_BASED      0x1u
#define MXF_STREAM_FLAG_FIELD_BASED_2    0x2u /* only together with MXF_STREAM_FLAG_FIELD_BASED */
#define MXF_STREAM_FLAG_FIXED_SIZE_DATA  0x4u /* ANC or VBI with a fixed element size */

/* Reason codes of mxfMuxChkMediatypeSupport: 1 for a media type the
 * multiplex type does not take (without a message); the others come with
 * a message naming the value that does not fit: 12 picture size, 13 frame
 * rate, 14 DV format of a P2 profile (no message), 18 channel count (and
 * any media type the AS-11 profiles refuse), 19 bits per sample, 20
 * variable-size ANC elements. */
#define MXF_MEDIA_SUPPORTED         0
#define MXF_MEDIA_NOT_SUPPORTED     1
#define MXF_MEDIA_BAD_SIZE          12
#define MXF_MEDIA_BAD_FRAME_RATE    13
#define MXF_MEDIA_BAD_DV_FORMAT     14
#define MXF_MEDIA_BAD_CHANNELS      18
#define MXF_MEDIA_BAD_BITS          19
#define MXF_MEDIA_VARIABLE_ANC      20

#pragma pack(push, 1)

/* ------------------------------------------------------------------------
 * mxf_product_info (100 bytes): identification of the writing product, as
 * the files' Identification set names it. Copied by mxfMuxNew.
 * ---------------------------------------------------------------------- */
typedef struct mxf_product_info {
    uint32_t product_info_size; /* 0 or 100 */
    char company_name[32];      /* NUL-terminated, at most 31 characters */
    char product_name[32];      /* NUL-terminated, at most 31 characters */
    char product_version[16];   /* NUL-terminated, at most 15 characters */
    uint8_t productUID[16];
} mxf_product_info;

/* ------------------------------------------------------------------------
 * mxf_m_settings (126 bytes): the settings of one muxer. Fill it with
 * mxfMuxDefaults (which zeroes it first) or mxfMuxSetSettings, then change
 * fields; mxfMuxNew copies it (and the 32 UMID bytes, the clip name and the
 * product information it points to), so the host may release it then.
 * Reserved bytes are not read.
 * ---------------------------------------------------------------------- */
typedef struct mxf_m_settings {
    uint32_t profile;               /* mxf_profile_family */
    uint8_t reserved_4[24];
    uint32_t framerate;             /* mxf_frame_rate, 0 when not given */
    mxf_product_info* product_info; /* may be null */
    uint32_t operation_pattern;     /* 0 or mxf_operational_pattern */
    uint8_t reserved_44[4];
    uint32_t mplex_type;            /* mxf_mplex_type */
    uint8_t reserved_52[20];
    uint32_t gop;                   /* GOP length */
    uint32_t user_duration;         /* preset duration in video frames, 0 when not given */
    uint32_t flags;                 /* MXF_MUX_FLAG_* */
    uint32_t start_timecode;        /* stream start time in frames */
    uint32_t start_v_duration;      /* video frames of previously linked clips */
    uint64_t start_a_duration;      /* audio frames of previously linked clips */
    const uint8_t* package_umid;    /* null, or 32 bytes of a basic UMID */
    const char* p2_clip_name;       /* null, or the P2 clip name */
    uint32_t file_number;           /* P2 file number 0..999 */
    uint8_t disable_update_partitions; /* non-zero: partition packs are not rewritten at the end */
    uint32_t partition_limit;       /* maximum partition duration in edit units (OP1a only) */
    uint8_t disable_segmentation;   /* no further body partitions (OP1a only) */
} mxf_m_settings;

/* ------------------------------------------------------------------------
 * qd_callbacks_t (224 bytes): the host's allocator slots and message hooks,
 * copied by mxfMuxNew (a null record or a null hook: that hook does
 * nothing). Every slot receives `context` first. Hooks receive a
 * printf-style format and its arguments (format them with vsnprintf; the
 * texts are valid during the call only). The library allocates from the C
 * runtime and never calls the allocator slots; they must be all set or all
 * null, else mxfMuxNew complains once through error_hook and goes on.
 * Hooks are called on whichever thread runs library code: the thread of an
 * exported call, or a host thread inside a pushed input's auxinfo call;
 * with several pushing threads they may be called from several threads at
 * once, and must accept that. A hook may not call mxfMuxDone or mxfMuxFree.
 * progress_hook receives (context, 0, "Multiplexing access unit %d", n) for
 * every sample appended to an output, n counting them from 1 across the
 * instance's outputs, on whichever thread wrote it (mxfMux, a pushing
 * thread, mxfMuxDone); the calls of one instance never overlap.
 * ---------------------------------------------------------------------- */
typedef void (*qd_message_hook)(void* context, const char* format, ...);
typedef void (*qd_progress_hook)(void* context, int value, const char* format, ...);

typedef struct qd_callbacks_t {
    void* context;
    void* (*malloc)(void* context, size_t size);
    void (*free)(void* context, void* block);
    void* (*realloc)(void* context, void* block, size_t size);
    uint8_t reserved_32[16];
    qd_message_hook error_hook;
    qd_progress_hook progress_hook;
    qd_message_hook warning_hook;
    qd_message_hook info_hook;
    qd_message_hook spare_hook; /* never called */
    uint8_t reserved_88[136];
} qd_callbacks_t;

/* mux_ext_callbacks (128 bytes): optional second argument of mxfMuxNew,
 * copied. abort_poll (null: never aborts) is called by mxfMux after each
 * input's piece and each written sample, with the callback context; a
 * non-zero result stops the run: mxfMux returns 1 and the run counts as
 * failed (mxfMuxDone then only releases; pass abort 1 to it). */
typedef struct mux_ext_callbacks {
    int (*abort_poll)(void* context);
    uint8_t reserved_8[120];
} mux_ext_callbacks;

/* ------------------------------------------------------------------------
 * Stream formats: qd_stream_format_t (64 bytes) with its video (384 bytes)
 * or audio (52 bytes) format block: the payload of AUXID_STREAM_FORMAT and
 * the argument of mxfMuxChkMediatypeSupport. The library copies what it
 * needs during the call.
 * ---------------------------------------------------------------------- */
/* Video format block: optional when declaring video (the stream's headers
 * give it); read by mxfMuxChkMediatypeSupport for size and frame rate. */
typedef struct stream_video_format {
    uint8_t reserved_0[16];
    int64_t frame_duration;  /* 100 ns units */
    uint32_t width;
    uint32_t height;
    uint16_t aspect_num;
    uint8_t reserved_34[2];
    uint16_t aspect_den;
    uint8_t reserved_38[6];
    uint32_t flags;          /* bit 0: interlaced */
    uint8_t reserved_48[12];
    uint32_t dv_format;      /* DV format code */
    uint8_t reserved_64[320];
} stream_video_format;

/* For PCM: interleaved little-endian samples of channels x bits_per_sample
 * (a multiple of 8) at samples_per_sec. */
typedef struct stream_audio_format {
    uint16_t format_tag;     /* set by the library in its copy to the output packing */
    uint16_t channels;
    uint32_t samples_per_sec;
    uint8_t reserved_8[4];
    uint32_t bits_per_sample;
    uint8_t reserved_16[36];
} stream_audio_format;

/* The declared or judged format: media_type, and pbFormat pointing at a
 * stream_video_format or stream_audio_format (needed for PCM). */
typedef struct qd_stream_format_t {
    uint32_t major_type;     /* 0: elementary stream */
    uint32_t media_type;     /* mxf_media_type */
    void* pbFormat;          /* stream_video_format, stream_audio_format or null */
    uint8_t reserved_16[32];
    uint16_t cbExtraBytes;
    uint8_t reserved_50[6];
    uint8_t* pbExtraData;    /* cbExtraBytes bytes of codec configuration, or null */
} qd_stream_format_t;

/* ------------------------------------------------------------------------
 * mxf_input_options (38 bytes): optional per-input options (null: all 0),
 * copied by the add functions. A colour code no label covers makes the
 * add function refuse ("Value %d of ... is not supported", 1).
 * ---------------------------------------------------------------------- */
typedef struct mxf_input_options {
    uint32_t stream_flags;            /* MXF_STREAM_FLAG_* */
    int64_t origin;                   /* edit units before the track's zero point */
    uint8_t active_format_descriptor;
    uint32_t transfer_characteristics; /* 0: from the stream */
    uint32_t color_primaries;          /* 0: from the stream */
    uint32_t matrix_coefficients;      /* 0: from the stream */
    uint8_t use_custom_values;         /* non-zero: the three levels below apply */
    uint32_t black_ref_level;
    uint32_t white_ref_level;
    uint32_t color_range;
} mxf_input_options;

/* ------------------------------------------------------------------------
 * Payloads of the auxinfo messages toward inputs and outputs.
 * ---------------------------------------------------------------------- */
/* AUXID_SAMPLE_INFO toward an input (96 bytes; a shorter payload is not
 * read). */
typedef struct sample_info {
    int64_t timestamp;        /* 27 MHz */
    uint8_t reserved_8[8];
    uint32_t size;            /* bytes of the sample */
    uint8_t reserved_20;
    uint8_t timestamp_valid;  /* non-zero: timestamp holds */
    uint8_t reserved_22[10];
    uint64_t position;        /* stream position (filled by mxfMux) */
    uint8_t reserved_40[56];
} sample_info;

/* AUXID_SAMPLE_INFO_32 (32 bytes); the time stamp holds below INT64_MAX. */
typedef struct sample_info_32 {
    uint32_t size;
    uint8_t reserved_4[20];
    int64_t timestamp;
} sample_info_32;

/* AUXID_SAMPLE_INFO_16 (16 bytes); the time stamp holds below INT64_MAX. */
typedef struct sample_info_16 {
    uint32_t size;
    uint8_t reserved_4[4];
    int64_t timestamp;
} sample_info_16;

/* AUXID_SAMPLE_INFO toward an output (72 bytes): the size just appended. */
typedef struct output_sample_info {
    uint8_t reserved_0[16];
    uint32_t size;
    uint8_t reserved_20[52];
} output_sample_info;

/* AUXID_QUEUE_STATE, answered by the library (36 bytes). */
typedef struct queue_state {
    uint32_t put_count;     /* access units handed to the muxer */
    uint32_t parsed_count;  /* access units parsed */
    uint8_t reserved_8[28];
} queue_state;

/* ------------------------------------------------------------------------
 * mxf_stream_settings (170 bytes): one stream section of a configuration
 * text, as returned by mxfMuxSetSettings: the name of the stream's file,
 * the format to declare for it and its input options. Owned by the array;
 * released by mxfMuxFreeSettings.
 * ---------------------------------------------------------------------- */
typedef struct mxf_stream_settings {
    char* stream_name;
    qd_stream_format_t format;
    mxf_input_options options;
    uint8_t reserved_110[60];
} mxf_stream_settings;

/* ------------------------------------------------------------------------
 * Metadata reservation and update.
 *
 * Reservations are accepted from mxfMuxNew until every input has received
 * its first data; the library copies every payload during the call, so the
 * host may release its records as soon as the call returns. Types 1 and 2
 * go into the header metadata of the output whose index is the reservation's
 * `reserved` word. Types 6 to 8 need the AS-11 UK DPP profile family; types
 * 4 and 5 are refused by the P2 DVCPRO and AVC-Intra (OP-Atom) multiplex
 * types.
 *
 * An update names the track_id of a reservation of type 1, 2, 4 or 5. For
 * types 1 and 2 its data points at an mxf_meta_bytes pair; for types 4 and
 * 5 at a descriptive_meta_info of the same kind, and its size is 96.
 * ---------------------------------------------------------------------- */
/* Reservation types. */
#define MXF_META_DARK_KLV        1 /* bytes under the host's key */
#define MXF_META_DARK            2 /* bytes under the library's key (XML text) */
#define MXF_META_P2_DESCRIPTIVE  4 /* descriptive_meta_info, size 96 */
#define MXF_META_P2_DESCRIPTIVE2 5 /* descriptive_meta_info, size 96 */
#define MXF_META_AS11_CORE       6 /* as11_core_meta_info */
#define MXF_META_AS11_SEGMENTS   7 /* descriptive_meta_info of as11_segment, size 96 */
#define MXF_META_UKDPP           8 /* ukdpp_meta_info */

/* Argument of mxfMuxReserveMetadata: track_id names the reservation for
 * later updates; data points at size bytes (types 1, 2) or at the record
 * of its type (4 to 8). */
typedef struct mxf_reserve_meta_info {
    uint32_t track_id;
    uint32_t reserved;
    uint32_t type;             /* MXF_META_* */
    const uint8_t* klv_key;    /* 16 bytes, type 1 only */
    uint32_t size;
    void* data;
} mxf_reserve_meta_info;

/* Argument of mxfMuxUpdateMetadata: the reservation's track_id and its new
 * content (see above). */
typedef struct mxf_update_meta_info {
    uint32_t track_id;
    uint32_t reserved;
    void* data;
    int32_t size;
} mxf_update_meta_info;

/* New content of a type-1 or type-2 reservation (12 bytes); the byte count
 * is taken from here, not from the update's size. */
typedef struct mxf_meta_bytes {
    const uint8_t* data;
    uint32_t size;
} mxf_meta_bytes;

/* Types 4 and 5: one entry expected (more are taken, with a warning), each
 * at least 34 bytes: u32 id at 0, u32 payload size at 4 (at most 65,535),
 * payload pointer at 8, u32 duration at 16, u32 event start at 20, then
 * the u8, u16 and u16 values at 24, 28 and 32. Type 7: entries are
 * as11_segment, entry_size 20; no entries reserve nothing. */
typedef struct descriptive_meta_info {
    uint32_t type;
    uint8_t engine_data[36];   /* filled by the library; leave zero */
    int32_t entry_count;
    uint32_t entry_size;
    void* entries;
    uint8_t reserved_56[40];
} descriptive_meta_info;

/* One AS-11 programme part (type 7): part number of part total, start and
 * duration; parts must not overlap and start at or after start_timecode. */
typedef struct as11_segment {
    uint16_t as11_part_number;
    uint16_t as11_part_total;
    uint64_t as11_part_som;       /* edit units */
    uint64_t as11_part_duration;  /* edit units */
} as11_segment;

/* AS-11 core framework (type 6). Texts are UTF-8, null for none; the
 * library copies them during the call. mxfMuxReserveMetadata returns 2
 * with one complaint per line for each value that is missing or outside
 * its allowed values. */
typedef struct as11_core_meta_info {
    const char* as11_series_title;
    const char* as11_programme_title;
    const char* as11_episode_title_number;
    const char* as11_shim_name;
    uint8_t as11_audio_track_layout;
    const char* as11_primary_audio_language;
    uint8_t as11_closed_captions_present;
    uint8_t as11_closed_captions_type;
    const char* as11_closed_captions_language;
    uint8_t as11_shim_version_minor;
    uint8_t as11_shim_version_major;
} as11_core_meta_info;

/* UK DPP completion date; quarter_ms in units of 4 ms. */
typedef struct ukdpp_date_time {
    int16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t quarter_ms;
} ukdpp_date_time;

/* UK DPP framework (type 8), checked and copied like the AS-11 core. */
typedef struct ukdpp_meta_info {
    const char* ukdpp_production_number;
    const char* ukdpp_synopsis;
    const char* ukdpp_originator;
    uint16_t ukdpp_copyright_year;
    const char* ukdpp_other_identifier;
    const char* ukdpp_other_identifier_type;
    const char* ukdpp_genre;
    const char* ukdpp_distributor;
    uint32_t ukdpp_picture_ratio_num;
    uint32_t ukdpp_picture_ratio_den;
    uint8_t ukdpp_3d;
    uint8_t ukdpp_3d_type;
    uint8_t ukdpp_product_placement;   /* 0xFF: not given */
    uint8_t ukdpp_pse_pass;
    const char* ukdpp_pse_manufacturer;
    const char* ukdpp_pse_version;
    const char* ukdpp_video_comments;
    const char* ukdpp_secondary_audio_language;
    const char* ukdpp_tertiary_audio_language;
    uint8_t ukdpp_audio_loudness_standard;
    const char* ukdpp_audio_comments;
    int64_t ukdpp_line_up_start;
    int64_t ukdpp_ident_clock_start;
    uint16_t ukdpp_total_number_of_parts;
    int64_t ukdpp_total_programme_duration;
    uint8_t ukdpp_audio_description_present;
    uint8_t ukdpp_audio_description_type;
    uint8_t ukdpp_open_captions_present;
    uint8_t ukdpp_open_captions_type;
    const char* ukdpp_open_captions_language;
    uint8_t ukdpp_signing_present;
    uint8_t ukdpp_sign_language;
    ukdpp_date_time ukdpp_completion_date;
    uint8_t ukdpp_textless_elements_exist; /* 0xFF: not given */
    uint8_t ukdpp_programme_has_text;      /* 0xFF: not given */
    const char* ukdpp_programme_text_language;
    const char* ukdpp_contact_email;
    const char* ukdpp_contact_telephone_number;
} ukdpp_meta_info;

#pragma pack(pop)

/* ========================================================================
 * Exported functions
 * ===================================================================== */
/* The muxer instance; opaque to the host. The exports of one instance may
 * be called from any thread, but not at the same time, with one exception:
 * several host threads may push stream inputs at once (each input from one
 * thread at a time), also while another thread calls mxfMuxDone. Instances
 * are independent of one another. */
typedef struct mux_instance mux_instance;

/* Query function of mxfMuxGetAPIExt(1): identifier 3 writes the u32 1,
 * 4 the 12 characters of the version, 5 the 14 characters of the platform
 * name (no terminator; pass a zeroed buffer of at least 14 bytes). 0 when
 * answered, 1 otherwise. */
typedef int (*mxf_api_query_fn)(uint32_t id, void* out);

/* Preset numbers of mxfMuxDefaults, with the fields each preset sets (all
 * others stay 0). Every number not listed gives the default preset. */
/* "Default, MXF Muxer": profile 8, mplex_type 300, operation_pattern 2 */
#define MXF_PRESET_DEFAULT                0x0
/* "Sony XDCAM IMX, MXF Muxer": profile 0, mplex_type 28, operation_pattern 2 */
#define MXF_PRESET_XDCAM_IMX_1D           0x1D
#define MXF_PRESET_XDCAM_IMX_1E           0x1E
#define MXF_PRESET_XDCAM_IMX_1F           0x1F
/* "Sony XDCAM HD, MXF Muxer": profile 0, mplex_type 32, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XDCAM_HD_20            0x20
#define MXF_PRESET_XDCAM_HD_21            0x21
#define MXF_PRESET_XDCAM_HD_22            0x22
#define MXF_PRESET_XDCAM_HD_23            0x23
#define MXF_PRESET_XDCAM_HD_24            0x24
#define MXF_PRESET_XDCAM_HD_25            0x25
#define MXF_PRESET_XDCAM_HD_26            0x26
#define MXF_PRESET_XDCAM_HD_27            0x27
#define MXF_PRESET_XDCAM_HD_28            0x28
/* "AS-11 DPP": profile 9, mplex_type 250, operation_pattern 2 */
#define MXF_PRESET_AS11_DPP_SD            0x1045
/* "AS-11 DPP": profile 9, mplex_type 251, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_AS11_DPP_HD            0x1046
/* "Panasonic P2 AVC-I, MXF Muxer": profile 3, mplex_type 101, operation_pattern 1, flags 0x80 */
#define MXF_PRESET_P2_AVCI_2802           0x2802
#define MXF_PRESET_P2_AVCI_2803           0x2803
#define MXF_PRESET_P2_AVCI_2810           0x2810
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XAVC_SEL_2807          0x2807
#define MXF_PRESET_XAVC_SEL_2809          0x2809
#define MXF_PRESET_XAVC_SEL_280B          0x280B
#define MXF_PRESET_XAVC_SEL_280C          0x280C
#define MXF_PRESET_XAVC_SEL_280F          0x280F
/* "Panasonic P2 AVC Ultra, MXF Muxer": profile 3, mplex_type 102, operation_pattern 3, flags 0x280 */
#define MXF_PRESET_P2_AVC_ULTRA_2811      0x2811
#define MXF_PRESET_P2_AVC_ULTRA_2812      0x2812
#define MXF_PRESET_P2_AVC_ULTRA_2813      0x2813
#define MXF_PRESET_P2_AVC_ULTRA_2900      0x2900
#define MXF_PRESET_P2_AVC_ULTRA_2901      0x2901
#define MXF_PRESET_P2_AVC_ULTRA_2902      0x2902
#define MXF_PRESET_P2_AVC_ULTRA_2903      0x2903
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x3080 */
#define MXF_PRESET_XAVC_SEL_2820          0x2820
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x5080 */
#define MXF_PRESET_XAVC_SEL_2821          0x2821
#define MXF_PRESET_XAVC_SEL_2823          0x2823
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x9080 */
#define MXF_PRESET_XAVC_SEL_2822          0x2822
#define MXF_PRESET_XAVC_SEL_2824          0x2824
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x2080 */
#define MXF_PRESET_XAVC_SEL_2830          0x2830
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x4080 */
#define MXF_PRESET_XAVC_SEL_2831          0x2831
#define MXF_PRESET_XAVC_SEL_2833          0x2833
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x8080 */
#define MXF_PRESET_XAVC_SEL_2832          0x2832
#define MXF_PRESET_XAVC_SEL_2834          0x2834
/* "ARD_ZDF_XDF, MXF Muxer": profile 10, mplex_type 54, operation_pattern 2 */
#define MXF_PRESET_ARD_ZDF_XDF            0x2880
/* "DCI 2K, MXF Muxer": profile 6, mplex_type 201, operation_pattern 1, framerate 2 */
#define MXF_PRESET_DCI_2K                 0x7100
/* "DCI 4K, MXF Muxer": profile 7, mplex_type 202, operation_pattern 1, framerate 2 */
#define MXF_PRESET_DCI_4K                 0x7101
/* "Sony XDCAM IMX, MXF Muxer": profile 0, mplex_type 28, operation_pattern 2 */
#define MXF_PRESET_XDCAM_IMX_10001        0x10001
#define MXF_PRESET_XDCAM_IMX_10002        0x10002
#define MXF_PRESET_XDCAM_IMX_10003        0x10003
/* "Sony XDCAM DV, MXF Muxer": profile 0, mplex_type 99, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XDCAM_DV               0x10050
/* "Sony XDCAM HD, MXF Muxer": profile 0, mplex_type 32, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XDCAM_HD_10100         0x10100
#define MXF_PRESET_XDCAM_HD_10101         0x10101
#define MXF_PRESET_XDCAM_HD_10102         0x10102
#define MXF_PRESET_XDCAM_HD_10103         0x10103
#define MXF_PRESET_XDCAM_HD_10104         0x10104
#define MXF_PRESET_XDCAM_HD_10105         0x10105
#define MXF_PRESET_XDCAM_HD_10110         0x10110
#define MXF_PRESET_XDCAM_HD_10111         0x10111
#define MXF_PRESET_XDCAM_HD_10112         0x10112
#define MXF_PRESET_XDCAM_HD_10113         0x10113
#define MXF_PRESET_XDCAM_HD_10114         0x10114
#define MXF_PRESET_XDCAM_HD_10115         0x10115
#define MXF_PRESET_XDCAM_HD_10116         0x10116
#define MXF_PRESET_XDCAM_HD_10117         0x10117
#define MXF_PRESET_XDCAM_HD_10118         0x10118
/* "Sony XDCAM HD SxS, MXF Muxer": profile 0, mplex_type 50, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XDCAM_HD_SXS           0x10300
/* "Sony XDCAM IMX SxS, MXF Muxer": profile 0, mplex_type 51, operation_pattern 2 */
#define MXF_PRESET_XDCAM_IMX_SXS          0x10330
/* "Sony XDCAM DV SxS, MXF Muxer": profile 0, mplex_type 52, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XDCAM_DV_SXS           0x10360
/* "SONY XAVC Single Essence Location, MXF Muxer": profile 0, mplex_type 53, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XAVC_SEL_10390         0x10390
/* "SONY XAVC Multiple Essence Location, MXF Muxer": profile 0, mplex_type 54, operation_pattern 2, flags 0x80 */
#define MXF_PRESET_XAVC_MEL               0x10391
/* "Panasonic P2 DVCPRO, MXF Muxer": profile 3, mplex_type 100, operation_pattern 1, flags 0x80 */
#define MXF_PRESET_P2_DVCPRO_11000        0x11000
#define MXF_PRESET_P2_DVCPRO_11001        0x11001

/* mxfMuxDefaults: sets all 126 bytes of the settings to 0, then the fields
 * of the preset (MXF_PRESET_*); returns the preset's display name, a static
 * text the host does not free. A null settings pointer returns null and
 * writes nothing. Never fails otherwise, keeps no state, any thread. Every
 * preset passes mxfMuxChkSettings but MXF_PRESET_XDCAM_HD_SXS, which needs
 * user_duration set. */
QD_MUX_API const char* mxfMuxDefaults(mxf_m_settings* settings, int preset);
/* mxfMuxChkSettings: the check mxfMuxNew runs. 0 valid, 1 refused with one
 * message through error_hook naming the first fault (profile family, mplex
 * type, their pair, operational pattern, product_info_size other than 0 or
 * 100, frame-rate code, a missing user_duration for XDCAM SxS HD, a
 * partition setting without OP1a); a null settings pointer gives
 * "M428:Invalid mxf_m_settings parameter". XAVC_SXS without user_duration
 * passes with a warning. callbacks may be null; the last argument is not
 * read. Keeps no state, any thread. */
QD_MUX_API int mxfMuxChkSettings(const qd_callbacks_t* callbacks, const mxf_m_settings* settings,
                                 int unused);
/* mxfMuxChkMediatypeSupport: whether a stream of this format can go into a
 * file of these settings, judging the media type and, when pbFormat is set,
 * picture size, frame rate, channels and bits: a reason code
 * (MXF_MEDIA_*), 0 supported. Null settings ("M428:Invalid mxf_m_settings
 * parameter") or format ("M429:Invalid qd_stream_format_t parameter") give
 * 1. PCM (201) is refused everywhere: ask with BWF (214) for PCM inputs
 * (see the media types). The stream set-up runs the same check on every
 * input, so an input it refuses fails the run. Keeps no state, any
 * thread. */
QD_MUX_API int mxfMuxChkMediatypeSupport(const qd_callbacks_t* callbacks,
                                         const mxf_m_settings* settings,
                                         const qd_stream_format_t* format);

/* Configuration text: fills the settings, the product information and an
 * array of stream records, released with mxfMuxFreeSettings (which frees the
 * array and everything its records point to: the host must not free the
 * records' names or format blocks itself). 0 on success, 1 otherwise.
 *
 * The text holds one key=value per line (values with blanks in quotes,
 * comment lines starting with # or ;): top-level keys set fields of the
 * settings and of the product information (the fifth argument); each line
 * [stream] opens a section that yields one record. Keys not given leave
 * their fields as they were; keys that match no option are ignored. A null
 * text gives an empty array and count 0.
 *
 * A failed parse PRINTS its error and the help text to standard output
 * (the only function that prints) and leaves streams and count unwritten;
 * a host that writes MXF to standard output must not call it there. Null
 * settings, streams or count give 1 without output; a product key with a
 * null product fails the parse. */
QD_MUX_API uint32_t mxfMuxSetSettings(const char* text, mxf_m_settings* settings,
                                      mxf_stream_settings** streams, uint32_t* count,
                                      mxf_product_info* product);
/* mxfMuxFreeSettings: releases the array mxfMuxSetSettings filled (pass the
 * address of the array pointer) with its names and format blocks; does not
 * clear the pointer. A null argument or array does nothing. */
QD_MUX_API void mxfMuxFreeSettings(mxf_stream_settings** streams);

/* mxfMuxNew: checks the settings (as mxfMuxChkSettings, its messages go to
 * this callback record) and creates an instance; callbacks and
 * ext_callbacks may be null. Null for null settings (no message), refused
 * settings, no memory, "M402:Unable to create an mxf muxer object", "Use
 * XAVC Multi Essence Location type only for VBR video." (flag
 * MXF_MUX_FLAG_XAVC_MULTI_ESSENCE with XAVC_MEL), "M403:set_settings failed,
 * code %d" or "M404:init failed, code %d". The three records are copied. */
QD_MUX_API mux_instance* mxfMuxNew(const qd_callbacks_t* callbacks,
                                   const mux_ext_callbacks* ext_callbacks,
                                   const mxf_m_settings* settings);
/* mxfMuxDone with abort 0 finishes every output, whichever function added
 * it: it ends the inputs still open, writes the edit units the engine still
 * holds, the footer partition, the last index segments and the random index
 * pack, and rewrites the partition packs in place (AUXID_POSITIONED_WRITE).
 * With abort set nothing is finished. It then releases every input and
 * output; the abort value goes to the done slot of the bufstreams the
 * library opened itself. Result: 1 for a null instance, and 1 when an output
 * could not be completed (a refused rewrite, M431; a failed finish, M432;
 * last bytes of a file not written, M433; the error hook has the message),
 * after everything has been released; else 0, also when there was nothing
 * to finish (abort set, or a run that had failed already). A host bufstream
 * of mxfMuxAddOutputFileBS refusing the rewrites is not such a failure.
 * Host bufstreams get their auxinfo slot and user_data back and may be
 * released once it has returned.
 * Host threads may still be pushing when mxfMuxDone is called from another
 * thread: it first closes the inputs to every further message, wakes the
 * threads that wait inside a push and waits until none is left inside the
 * library; only then does it end and release the inputs. A push cut short
 * this way, and every message sent to an input from then on (also through
 * an auxinfo pointer taken before the slot was given back, until
 * mxfMuxFree), answers 0xFFFFFFFF and touches nothing. mxfMuxDone must not
 * be called from inside a hook, nor while mxfMux runs. A second call
 * releases nothing and returns 0; then mxfMuxFree. */
QD_MUX_API int mxfMuxDone(mux_instance* instance, int abort);
/* mxfMuxFree: destroys the instance (after mxfMuxDone, which releases the
 * inputs and outputs; a null instance does nothing). No other call may run
 * on it then or later. */
QD_MUX_API void mxfMuxFree(mux_instance* instance);
/* mxfMuxGetAPIExt: the query function for identifier 1, else null. */
QD_MUX_API mxf_api_query_fn mxfMuxGetAPIExt(int id);
/* mxfMuxWriteIndexIntoFile: after mxfMuxDone and before mxfMuxFree, writes
 * the index entries recorded for every stream (the generic profile records
 * them) through the writer's copybytes slot, as little-endian records, and
 * hands them over (a second call writes none). 0, or a negative code: -89
 * when the writer took fewer bytes than given. Prints nothing. The writer
 * stays the host's. */
QD_MUX_API int mxfMuxWriteIndexIntoFile(mux_instance* instance, bufstream* writer);

/* Metadata. mxfMuxReserveMetadata: 0 reserved (or nothing to reserve), 1
 * refused, 2 AS-11 or UK DPP content that fails its checks (the complaints,
 * one line each, go to the error hook). Texts are UTF-8; each must fit
 * 65,535 bytes as UTF-16. Called on the thread that drives the instance,
 * between mxfMuxNew and the first data of every input (a reservation after
 * that is refused).
 * mxfMuxUpdateMetadata: 0 updated, 1 refused ("Unsupported Metadata type",
 * "Error updating metadata, code = %d"); pending output is written at once,
 * on the calling thread. */
QD_MUX_API int mxfMuxReserveMetadata(mux_instance* instance, const mxf_reserve_meta_info* info);
QD_MUX_API int mxfMuxUpdateMetadata(mux_instance* instance, const mxf_update_meta_info* info);

/* Inputs and outputs. All six take the instance first and return 0 when
 * added, 1 for a null instance, a refused argument ("M405:...", "M406:...",
 * "M413:Invalid input stream parameter" / "...output stream parameter")
 * or a full table (32 inputs, 32 outputs: "M423: Maximum input streams have
 * been added"), and 65535 when mxfMuxAddInputFile cannot open its file
 * ("M425: Unable to open input file", then the file name and the system's
 * reason). A refusal leaves the instance usable. Call them after mxfMuxNew
 * and before the first byte of any input. Inputs are numbered 0, 1, 2 ...
 * and outputs 0, 1, 2 ... in the order they were added; messages name them
 * by these numbers, and with OP-Atom input order decides which output gets
 * which track.
 *
 * Three kinds of input, each needing a declared format for PCM (see
 * AUXID_STREAM_FORMAT), sent before its first byte:
 *   mxfMuxAddInputFile: the library opens and reads the file; mxfMux pulls
 *     it. A PCM file input cannot be declared (the host has no bufstream to
 *     send the format through): use a bufstream input for PCM.
 *   mxfMuxAddInputFileBS: the host's bufstream (request, copybytes,
 *     chunk_size not 0, auxinfo answering AUXID_TOTAL_SIZE); mxfMux pulls
 *     exactly the total size. Declare the format after the call, through
 *     bs->auxinfo.
 *   mxfMuxAddInputStream: the host's bufstream (copybytes and chunk_size
 *     needed); the host pushes: for each piece it has ready it sends
 *     AUXID_SAMPLE_INFO with the size, and the library takes the bytes
 *     through copybytes during that call; at the end AUXID_END_OF_STREAM.
 *     Pushes run the whole pipeline on the pushing thread; a host pushing
 *     several inputs from one thread sends them in turn, a piece of each,
 *     not one input whole before the next (a push waits while its input is
 *     ahead of the others). mxfMux is not called for an instance with a
 *     pushed input: it refuses (1, an error naming the input).
 *
 * Three kinds of output, all finished alike by mxfMuxDone:
 *   mxfMuxAddOutputFile: the library writes the file (created or
 *     truncated) and closes it in mxfMuxDone; the second argument is not
 *     read (as for the other two). A failed open: "M425: Unable to open
 *     output file", then the file name and the system's reason, result 1.
 *   mxfMuxAddOutputStream: the host's bufstream (copybytes, auxinfo), which
 *     must carry out the in-place rewrites (AUXID_POSITIONED_WRITE): a
 *     refused one is an error (M431) and mxfMuxDone returns 1. Its file
 *     gets byte for byte what a file of mxfMuxAddOutputFile gets.
 *   mxfMuxAddOutputFileBS: the host's bufstream as above, which may refuse
 *     the rewrites: it keeps every appended byte, the footer partition and
 *     the random index pack, its header partition stays as first written
 *     (open), one warning says so, it is asked no further, and the run
 *     succeeds.
 * Output bufstreams are called on the thread that writes: mxfMux, a pushing
 * thread, mxfMuxUpdateMetadata or mxfMuxDone, never two at once. */
QD_MUX_API int mxfMuxAddInputFile(mux_instance* instance, const mxf_input_options* options,
                                  const char* file_name);
QD_MUX_API int mxfMuxAddInputFileBS(mux_instance* instance, const mxf_input_options* options,
                                    bufstream* bs);
QD_MUX_API int mxfMuxAddInputStream(mux_instance* instance, const mxf_input_options* options,
                                    bufstream* bs);
QD_MUX_API int mxfMuxAddOutputFile(mux_instance* instance, const void* unused,
                                   const char* file_name);
QD_MUX_API int mxfMuxAddOutputFileBS(mux_instance* instance, const void* unused, bufstream* bs);
QD_MUX_API int mxfMuxAddOutputStream(mux_instance* instance, const void* unused, bufstream* bs);

/* mxfMux: the run loop over pulled inputs, on the calling thread. It pulls
 * every input piece by piece, parses, interleaves and writes output as it
 * goes, until every input has ended; the files are completed by mxfMuxDone
 * afterwards. 0 when every input has ended; 1 for a null instance, no input
 * ("M410:No input streams were specified"), a pushed input (an error naming
 * it; nothing is pulled and the instance stays usable), or a failed run:
 * an error message says what failed (an input not detected, a refused
 * output write, an OP-Atom file without its output), or the abort poll
 * answered non-zero. After a failure every later call returns 1. Each
 * sample written calls progress_hook. */
QD_MUX_API int mxfMux(mux_instance* instance);

#ifdef __cplusplus
}
#endif

#endif /* QD_MUX_MXF_H */
