#pragma once

#include <cstdint>
#include <list>

namespace SPL {

// A node of a relation tree: a stream and whatever hangs from it. DetachAll
// takes the node out of the tree, its children first. Related objects are not
// owned; a node deletes itself in DetachAll only when its address was listed
// in the process-wide relation registry when it was constructed.
class BaseRelation {
public:
    BaseRelation();
    BaseRelation(const BaseRelation&) = delete;
    BaseRelation& operator=(const BaseRelation&) = delete;
    virtual ~BaseRelation() = default;

    virtual void DetachAll();
    virtual void RemoveRelation(BaseRelation* child);
    virtual void AddRelation(BaseRelation* child);
    virtual void AddBackRef(BaseRelation* parent);

    const std::list<BaseRelation*>& GetChildren() const { return m_children; }
    const std::list<BaseRelation*>& GetParents() const { return m_parents; }
    bool DeletesItself() const { return m_selfDelete != 0; }

private:
    std::list<BaseRelation*> m_children;
    std::list<BaseRelation*> m_parents;
    std::uint8_t m_selfDelete = 0;
};

// Lists an address in the relation registry: a relation object constructed
// at that address deletes itself at the end of its DetachAll. The entry is
// taken out by that construction.
void RegisterSelfDeletingRelation(const void* address);

}  // namespace SPL
