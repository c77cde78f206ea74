#include "spl/framework/base_relation.h"

#include <algorithm>

#include "common/os_sync.h"
#include "spl/framework/pointer_list.h"

namespace SPL {

namespace {

// Process-wide registry of addresses whose relation objects delete themselves
// in DetachAll, with the lock that guards it. The lock is initialised during
// static initialisation, before the list and before any relation exists, and
// deleted last at unload.
struct RelationRegistry {
    OsCriticalSection lockStorage;
    OsCriticalSection* lock;
    std::list<const void*> addresses;

    RelationRegistry() : lock(InitStaticLock(&lockStorage)) {}
    ~RelationRegistry() { DeleteStaticLock(lock); }
};

RelationRegistry& Registry()
{
    static RelationRegistry registry;
    return registry;
}

// Forces the registry into existence at load time.
[[maybe_unused]] const RelationRegistry& g_registryAtLoad = Registry();

}  // namespace

BaseRelation::BaseRelation()
{
    RelationRegistry& registry = Registry();
    ScopedLock guard(registry.lock);
    const auto it = std::find(registry.addresses.begin(), registry.addresses.end(),
                              static_cast<const void*>(this));
    if (it != registry.addresses.end()) {
        registry.addresses.erase(it);
        m_selfDelete = 1;
    }
}

void RegisterSelfDeletingRelation(const void* address)
{
    RelationRegistry& registry = Registry();
    ScopedLock guard(registry.lock);
    registry.addresses.push_back(address);
}

void BaseRelation::AddRelation(BaseRelation* child)
{
    if (AppendUnique(m_children, child))
        child->AddBackRef(this);
}

void BaseRelation::AddBackRef(BaseRelation* parent)
{
    AppendUnique(m_parents, parent);
}

void BaseRelation::RemoveRelation(BaseRelation* child)
{
    RemoveFirst(m_children, child);
}

void BaseRelation::DetachAll()
{
    // Children last-added first, each with its own subtree.
    while (!m_children.empty()) {
        BaseRelation* child = m_children.back();
        m_children.pop_back();
        child->DetachAll();
    }
    // The parent list itself stays as it is.
    for (BaseRelation* parent : m_parents)
        parent->RemoveRelation(this);
    if (m_selfDelete)
        delete this;
}

}  // namespace SPL
