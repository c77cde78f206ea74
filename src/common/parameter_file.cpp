#include "common/parameter_file.h"

#include "common/error_codes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <sys/types.h>

namespace {

constexpr long kMaxFileSize = 60000;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsComment(char c) { return c == '#' || c == ';' || c == '|' || c == '>'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool NamesEqual(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    }
    return *a == *b;
}

// Loads the whole file into a NUL-terminated buffer owned by `text`.
bool LoadText(const char* path, std::vector<char>& text)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    bool ok = false;
    if (fseeko(file, 0, SEEK_END) == 0) {
        off_t size = ftello(file);
        if (size >= 0 && size <= kMaxFileSize && fseeko(file, 0, SEEK_SET) == 0) {
            text.assign(static_cast<size_t>(size) + 1, '\0');
            size_t got = std::fread(text.data(), 1, static_cast<size_t>(size), file);
            text[got] = '\0';
            ok = true;
        }
    }
    std::fclose(file);
    return ok;
}

// Cuts the text in place into NUL-terminated tokens.
void Tokenise(char* text, std::vector<char*>& tokens)
{
    bool in_token = false;
    bool in_quotes = false;
    for (char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (IsSeparator(c) && !in_quotes) {
            *p = '\0';
            in_token = false;
        } else if (IsLineEnd(c)) {
            // A quote left open ends with its line.
            *p = '\0';
            in_token = false;
            in_quotes = false;
        } else if (IsComment(c)) {
            *p = '\0';
            in_token = false;
            while (p[1] != '\0' && !IsLineEnd(p[1]))
                ++p;
        } else if (c == '"') {
            *p = '\0';
            if (!in_quotes)
                tokens.push_back(p + 1);
            in_token = !in_quotes;
            in_quotes = !in_quotes;
        } else if (!in_token) {
            tokens.push_back(p);
            in_token = true;
        }
    }
}

void CopyText(char* target, const char* value)
{
    size_t n = std::strlen(value);
    if (n > kParameterTextSize - 1)
        n = kParameterTextSize - 1;
    std::memcpy(target, value, n);
    target[n] = '\0';
}

const parameter_row* FindRow(const parameter_row table[], const char* name)
{
    for (const parameter_row* row = table; row->name != nullptr; ++row) {
        if (NamesEqual(row->name, name))
            return row;
    }
    return nullptr;
}

bool StoreInt(void* target, const char* value)
{
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(value, &end, 10);
    if (end == value || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    *static_cast<int32_t*>(target) = static_cast<int32_t>(v);
    return true;
}

bool StoreFloat(void* target, const char* value)
{
    char* end = nullptr;
    float v = std::strtof(value, &end);
    if (end == value)
        return false;
    *static_cast<float*>(target) = v;
    return true;
}

int32_t MatchTokens(const std::vector<char*>& tokens, const parameter_row table[])
{
    const parameter_row* last_row = nullptr;
    uint32_t slot = 0;
    size_t i = 0;
    while (i + 1 < tokens.size()) {
        const parameter_row* row = FindRow(table, tokens[i]);
        if (row == nullptr) {
            ++i;
            continue;
        }
        if (std::strcmp(tokens[i + 1], "=") != 0 || i + 2 >= tokens.size())
            return MUX_E_BAD_VALUE;
        const char* value = tokens[i + 2];
        if (row != last_row) {
            last_row = row;
            slot = 0;
        }
        switch (row->type) {
        case kParameterInt:
            if (!StoreInt(row->target, value))
                return MUX_E_BAD_VALUE;
            break;
        case kParameterFloat:
            if (!StoreFloat(row->target, value))
                return MUX_E_BAD_VALUE;
            break;
        case kParameterText:
            CopyText(static_cast<char*>(row->target), value);
            break;
        case kParameterTextList:
            if (slot < row->slots) {
                CopyText(static_cast<char*>(row->target) + size_t{slot} * kParameterTextSize, value);
                ++slot;
            }
            break;
        default:
            break;
        }
        i += 3;
    }
    return 0;
}

}  // namespace

int32_t ReadParameterFile(const char* path, const parameter_row table[])
{
    if (path == nullptr || table == nullptr)
        return MUX_E_BAD_VALUE;
    try {
        std::vector<char> text;
        if (!LoadText(path, text))
            return MUX_E_BAD_VALUE;
        std::vector<char*> tokens;
        // A token takes one character at least, so this never reallocates.
        tokens.reserve(text.size());
        Tokenise(text.data(), tokens);
        return MatchTokens(tokens, table);
    } catch (const std::bad_alloc&) {
        return MUX_E_BAD_VALUE;
    }
}
