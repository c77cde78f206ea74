/*
 * Wraps a critical section; Lock and Unlock test the same flag, set at construction, so a pair
 * either both act or both skip.
 */
#include "common/base_lock.h"

BaseLock::BaseLock(bool no_lock) : block_(new LockBlock)
{
    block_->no_lock = no_lock ? 1 : 0;
    // The critical section exists whatever the flag says.
    OsLockInit(&block_->cs);
}

BaseLock::~BaseLock()
{
    OsLockDelete(&block_->cs);
    delete block_;
}

void BaseLock::Lock()
{
    if (!block_->no_lock)
        OsLockEnter(&block_->cs);
}

void BaseLock::Unlock()
{
    if (!block_->no_lock)
        OsLockLeave(&block_->cs);
}
