/*
 * Translates between labels and names by scanning one static table in order, so the first match
 * wins and results stay valid for the program's lifetime.
 */
#include "mxf/klv/key_dictionary.h"

#include <cstring>

#include "mxf/klv/key_dictionary_table.h"

const char* KeyDictionary::GetNameByKey(const UL* key)
{
    return key ? GetNameByKey(key->Data()) : nullptr;
}

const char* KeyDictionary::GetNameByKey(const uint8_t* key)
{
    if (!key)
        return nullptr;
    for (const KeyDictionaryEntry& entry : kKeyDictionaryTable) {
        // Labels differing only in byte 16 share the name of the earliest entry.
        if (std::memcmp(entry.label, key, 15) == 0)
            return entry.name;
    }
    return nullptr;
}

const uint8_t* KeyDictionary::GetKeyByName(const char* name)
{
    if (!name)
        return nullptr;
    for (const KeyDictionaryEntry& entry : kKeyDictionaryTable) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.label;
    }
    return nullptr;
}
