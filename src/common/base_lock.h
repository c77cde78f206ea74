// A lock object whose locking can be switched off when it is built: a ring
// buffer that only one thread touches skips the critical section.
#ifndef QD_COMMON_BASE_LOCK_H
#define QD_COMMON_BASE_LOCK_H

#include "common/os_sync.h"

class BaseLock {
public:
    explicit BaseLock(bool no_lock = false);
    virtual ~BaseLock();
    BaseLock(const BaseLock&) = delete;
    BaseLock& operator=(const BaseLock&) = delete;

    void Lock();
    void Unlock();
    bool NoLock() const { return block_->no_lock != 0; }

private:
    struct LockBlock {
        uint8_t no_lock;
        OsCriticalSection cs;
    };
    LockBlock* block_;
};

#endif
