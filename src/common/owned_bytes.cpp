#include "common/owned_bytes.h"

#include <cstdlib>

void ReleaseNothing(void*) noexcept {}

void ReleaseWithFree(void* bytes) noexcept { std::free(bytes); }
