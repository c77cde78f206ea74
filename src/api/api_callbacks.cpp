#include "api/api_callbacks.h"

#include <cstdlib>
#include <cstring>

void NoOpMessageHook(void*, const char*, ...) {}

void NoOpProgressHook(void*, int, const char*, ...) {}

void* RuntimeMalloc(void*, size_t size)
{
    return std::malloc(size);
}

void RuntimeFree(void*, void* block)
{
    std::free(block);
}

void* RuntimeRealloc(void*, void* block, size_t size)
{
    return std::realloc(block, size);
}

int NoAbortPoll(void*)
{
    return 0;
}

qd_callbacks_t CallbacksWithDefaultHooks(const qd_callbacks_t* host)
{
    qd_callbacks_t cb;
    if (host)
        std::memcpy(&cb, host, sizeof cb);
    else
        std::memset(&cb, 0, sizeof cb);
    if (!cb.progress_hook)
        cb.progress_hook = NoOpProgressHook;
    if (!cb.error_hook)
        cb.error_hook = NoOpMessageHook;
    if (!cb.warning_hook)
        cb.warning_hook = NoOpMessageHook;
    if (!cb.info_hook)
        cb.info_hook = NoOpMessageHook;
    if (!cb.spare_hook)
        cb.spare_hook = NoOpMessageHook;
    return cb;
}

bool AllocatorSlotsConsistent(const qd_callbacks_t& cb)
{
    const bool any = cb.malloc || cb.free || cb.realloc;
    const bool all = cb.malloc && cb.free && cb.realloc;
    return all || !any;
}
