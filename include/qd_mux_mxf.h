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

#ifdef __cplusplus
}
#endif

#endif /* QD_MUX_MXF_H */
