// Anchor translation unit of the shared library. The exported mxfMux*
// functions live in src/api/ and reach the shared object through the
// whole-archive link of the internal library; the version script keeps
// every other symbol local.
#include "qd_mux_mxf.h"
