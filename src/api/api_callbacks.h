// Default slots of the host's callback records and the working copy that
// every export takes of them: null hooks do nothing, allocations come from
// the C runtime whatever the host supplied.
#pragma once

#include "qd_mux_mxf.h"

void NoOpMessageHook(void* context, const char* format, ...);
void NoOpProgressHook(void* context, int value, const char* format, ...);
void* RuntimeMalloc(void* context, size_t size);
void RuntimeFree(void* context, void* block);
void* RuntimeRealloc(void* context, void* block, size_t size);
int NoAbortPoll(void* context);

// The host's record (all zero for null) with every null hook replaced by
// its do-nothing default. The allocator slots are left as given.
qd_callbacks_t CallbacksWithDefaultHooks(const qd_callbacks_t* host);

// True when the three allocator slots are all set or all null.
bool AllocatorSlotsConsistent(const qd_callbacks_t& callbacks);
