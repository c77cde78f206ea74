// Lookups in the table of named labels.
#ifndef QD_MXF_KLV_KEY_DICTIONARY_H
#define QD_MXF_KLV_KEY_DICTIONARY_H

#include <cstdint>

#include "mxf/klv/identifier.h"

class KeyDictionary {
public:
    // Name of the first entry whose label matches the first 15 bytes of key
    // (the last byte, an element or version number, is not compared); null
    // when none matches or key is null.
    static const char* GetNameByKey(const UL* key);
    static const char* GetNameByKey(const uint8_t* key);
    // The 16 label bytes of the first entry named exactly name; null when
    // none is.
    static const uint8_t* GetKeyByName(const char* name);
};

#endif
