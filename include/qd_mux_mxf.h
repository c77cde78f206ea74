/*
 * qd_mux_mxf - MXF multiplexing library, public C interface.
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

#define QD_MUX_MXF_VERSION_STRING "15.4.1.23691"

/* ------------------------------------------------------------------------
 * Media types: video 1..128, compressed audio 130..199, PCM 200..259,
 * private and data types 260..512.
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
 * 0 means "not set".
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
 * ---------------------------------------------------------------------- */
/* Toward an input. */
#define AUXID_STREAM_FORMAT     0xf0000000u /* qd_stream_format_t, declared format */
#define AUXID_SAMPLE_INFO       0x0f001000u /* 96-byte sample info (72 toward an output) */
#define AUXID_SAMPLE_INFO_32    0x000f0001u /* 32-byte sample info */
#define AUXID_SAMPLE_INFO_16    0x000f0002u /* 16-byte sample info */
#define AUXID_END_OF_STREAM     0x000f0080u
#define AUXID_QUEUE_STATE       0x0f001003u /* 36-byte queue state query */
/* Toward an output. */
#define AUXID_SAMPLE_END        0x000f0020u /* after each appended sample */
#define AUXID_POSITIONED_WRITE  0x000c0011u /* 20 bytes: i64 offset, pointer, u32 size */
/* Answered by the file-backed bufstream. */
#define AUXID_POSITION          0x000f0010u /* u64 position */
#define AUXID_TOTAL_SIZE        0x00f00008u /* u64 total size */
#define AUXID_BYTE_SWAP         0x00f00004u /* reader: 16-bit byte swapping */
#define AUXID_SEEK              0x00f00010u /* writer: seek (arg = origin) */
#define AUXID_WRITE_MODE        0x00f00020u /* writer: switch to write mode */
#define AUXID_READ_MODE         0x00f00040u /* writer: switch to read mode */

/* Payload of AUXID_POSITIONED_WRITE (20 bytes): write size bytes from data
   at the absolute file offset, then return to the append position. */
#pragma pack(push, 1)
typedef struct positioned_write {
    int64_t offset;
    uint8_t* data;
    uint32_t size;
} positioned_write;
#pragma pack(pop)

/* ========================================================================
 * Settings: profile families, multiplex types, operational patterns, flags
 * ===================================================================== */
enum mxf_profile_family {
    MXF_PROF_SONY_XDCAM = 0,
    MXF_PROF_PANASONIC_P2 = 3,
    MXF_PROF_DCI_2K = 6,
    MXF_PROF_DCI_4K = 7,
    MXF_PROF_DEFAULT = 8,
    MXF_PROF_AS11_DPP = 9,
    MXF_PROF_XAVC = 10
};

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
    MXF_MUX_TYPE_AS11_DPP_SD = 250,
    MXF_MUX_TYPE_AS11_DPP_HD = 251,
    MXF_MUX_TYPE_DEFAULT = 300
};

/* operation_pattern of mxf_m_settings; 0 takes the profile's own. */
enum mxf_operational_pattern {
    OPERATIONAL_PATTERN_OPATOM = 1,
    OPERATIONAL_PATTERN_OP1A = 2,
    OPERATIONAL_PATTERN_OP1B = 3
};

/* Bits of mxf_m_settings.flags. */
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

/* Bits of mxf_input_options.stream_flags. */
#define MXF_STREAM_FLAG_FIELD_BASED      0x1u
#define MXF_STREAM_FLAG_FIELD_BASED_2    0x2u /* only together with MXF_STREAM_FLAG_FIELD_BASED */
#define MXF_STREAM_FLAG_FIXED_SIZE_DATA  0x4u /* ANC or VBI with a fixed element size */

/* Reason codes of mxfMuxChkMediatypeSupport. */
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
 * mxf_product_info (100 bytes): identification of the writing product.
 * ---------------------------------------------------------------------- */
typedef struct mxf_product_info {
    uint32_t product_info_size; /* 0 or 100 */
    char company_name[32];      /* NUL-terminated, at most 31 characters */
    char product_name[32];      /* NUL-terminated, at most 31 characters */
    char product_version[16];   /* NUL-terminated, at most 15 characters */
    uint8_t productUID[16];
} mxf_product_info;

/* ------------------------------------------------------------------------
 * mxf_m_settings (126 bytes): the settings of one muxer.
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
    uint8_t disable_update_partitions;
    uint32_t partition_limit;       /* maximum partition duration in edit units (OP1a) */
    uint8_t disable_segmentation;   /* no further body partitions (OP1a) */
} mxf_m_settings;

/* ------------------------------------------------------------------------
 * qd_callbacks_t (224 bytes): the host's allocator slots and message hooks.
 * Every slot receives `context` first. Hooks receive a printf-style format
 * and its arguments. The library allocates from the C runtime and never
 * calls the allocator slots; they must be all set or all null.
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

/* mux_ext_callbacks (128 bytes): optional second argument of mxfMuxNew. A
 * non-zero result of abort_poll stops the run. */
typedef struct mux_ext_callbacks {
    int (*abort_poll)(void* context);
    uint8_t reserved_8[120];
} mux_ext_callbacks;

/* ------------------------------------------------------------------------
 * Stream formats: qd_stream_format_t (64 bytes) with its video (384 bytes)
 * or audio (52 bytes) format block.
 * ---------------------------------------------------------------------- */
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

typedef struct stream_audio_format {
    uint16_t format_tag;     /* set by the library to the output packing */
    uint16_t channels;
    uint32_t samples_per_sec;
    uint8_t reserved_8[4];
    uint32_t bits_per_sample;
    uint8_t reserved_16[36];
} stream_audio_format;

typedef struct qd_stream_format_t {
    uint32_t major_type;     /* 0: elementary stream */
    uint32_t media_type;     /* mxf_media_type */
    void* pbFormat;          /* stream_video_format, stream_audio_format or null */
    uint8_t reserved_16[32];
    uint16_t cbExtraBytes;
    uint8_t reserved_50[6];
    uint8_t* pbExtraData;
} qd_stream_format_t;

/* ------------------------------------------------------------------------
 * mxf_input_options (38 bytes): optional per-input options.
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
/* AUXID_SAMPLE_INFO toward an input (96 bytes). */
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
 * text, as returned by mxfMuxSetSettings.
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

typedef struct mxf_reserve_meta_info {
    uint32_t track_id;
    uint32_t reserved;
    uint32_t type;             /* MXF_META_* */
    const uint8_t* klv_key;    /* 16 bytes, type 1 only */
    uint32_t size;
    void* data;
} mxf_reserve_meta_info;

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

typedef struct as11_segment {
    uint16_t as11_part_number;
    uint16_t as11_part_total;
    uint64_t as11_part_som;       /* edit units */
    uint64_t as11_part_duration;  /* edit units */
} as11_segment;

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

typedef struct ukdpp_date_time {
    int16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t quarter_ms;
} ukdpp_date_time;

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
/* The muxer instance; opaque to the host. */
typedef struct mux_instance mux_instance;

/* Query function of mxfMuxGetAPIExt(1): identifier 3 writes the u32 1,
 * 4 the 12 characters of the version, 5 the 14 characters of the platform
 * name (no terminator; pass a zeroed buffer of at least 14 bytes). 0 when
 * answered, 1 otherwise. */
typedef int (*mxf_api_query_fn)(uint32_t id, void* out);

/* Presets and checks. */
QD_MUX_API const char* mxfMuxDefaults(mxf_m_settings* settings, int preset);
QD_MUX_API int mxfMuxChkSettings(const qd_callbacks_t* callbacks, const mxf_m_settings* settings,
                                 int unused);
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
QD_MUX_API void mxfMuxFreeSettings(mxf_stream_settings** streams);

/* Life cycle. */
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
 * of mxfMuxAddOutputFileBS refusing the rewrites is not such a failure. */
QD_MUX_API int mxfMuxDone(mux_instance* instance, int abort);
QD_MUX_API void mxfMuxFree(mux_instance* instance);
QD_MUX_API mxf_api_query_fn mxfMuxGetAPIExt(int id);
QD_MUX_API int mxfMuxWriteIndexIntoFile(mux_instance* instance, bufstream* writer);

/* Metadata. mxfMuxReserveMetadata: 0 reserved (or nothing to reserve), 1
 * refused, 2 AS-11 or UK DPP content that fails its checks (the complaints,
 * one line each, go to the error hook). Texts are UTF-8; each must fit
 * 65,535 bytes as UTF-16. mxfMuxUpdateMetadata: 0 or 1; pending output is
 * written at once. */
QD_MUX_API int mxfMuxReserveMetadata(mux_instance* instance, const mxf_reserve_meta_info* info);
QD_MUX_API int mxfMuxUpdateMetadata(mux_instance* instance, const mxf_update_meta_info* info);

/* Inputs and outputs. The second argument of the output functions is not
 * read. Every output is finished alike by mxfMuxDone: a file of
 * mxfMuxAddOutputFile receives byte for byte what a stream of
 * mxfMuxAddOutputStream receives, and both must carry out the in-place
 * rewrites (a refused one is an error). A host bufstream of
 * mxfMuxAddOutputFileBS is asked for the rewrites too, but may refuse them:
 * it keeps every appended byte, the footer partition and the random index
 * pack, its header partition stays as first written (open), one warning
 * says so, it is asked no further, and the run succeeds. A pushed input's sample message waits while its queue or buffer is
 * full, until the engine has taken its units, and the engine takes them only
 * as the other inputs keep up: a host that pushes several inputs from one
 * thread sends them in turn, a piece of each, and not one input whole
 * before the next. */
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

/* The run loop over pulled inputs. */
QD_MUX_API int mxfMux(mux_instance* instance);

#ifdef __cplusplus
}
#endif

#endif /* QD_MUX_MXF_H */
