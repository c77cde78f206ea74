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

#ifdef __cplusplus
}
#endif

#endif /* QD_MUX_MXF_H */
