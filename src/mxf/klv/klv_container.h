// An ordered group of KLV objects written one after another (a partition, the
// header metadata, a content package). The container owns its children.
#ifndef QD_MXF_KLV_KLV_CONTAINER_H
#define QD_MXF_KLV_KLV_CONTAINER_H

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "mxf/klv/klv_object.h"

class CKLVObjectsContainer : public CKLVObject {
public:
    // Keyless container: no key, empty name.
    explicit CKLVObjectsContainer(CKLVObject* owner);
    // Keyed container, named from the key dictionary.
    CKLVObjectsContainer(const uint8_t* key, CKLVObject* owner);
    ~CKLVObjectsContainer() override;

    // Every child in order; the first negative result ends the write.
    int Write(CBaseStream* stream) override;
    // Measures every child afresh and sums their total lengths (added to the
    // previous total unless reset is set).
    uint64_t CalcTotalLength(bool reset) override;
    // Takes a copy of settings and hands that copy to every child.
    void SetSettings(const mxf_layout_settings* settings) override;
    // Walks the children in order. With recurse set, the first child that is
    // itself a container ends the walk with that child's own search. A child
    // with a key matches a given key; otherwise names are compared.
    CKLVObject* FindChild(const uint8_t* key, const char* name, bool recurse) override;

    // First direct child with the same 16 key bytes; null when none.
    virtual CKLVObject* FindChildByUL(const UL* ul);
    // Names separated by "." (at most 255 characters, names at most 99),
    // each looked up among the children of the previous one.
    virtual CKLVObject* FindByPath(const char* path);
    // Dictionary key of the name and the name, searched recursively.
    virtual CKLVObject* FindByName(const char* name);

    // Links child at the front or the back; the container owns it then.
    // MUX_E_BAD_PARAMETER for a null child.
    int AddChild(CKLVObject* child, bool atFront = false);
    // Links child directly after the child reached from the first child
    // named name by skip further steps (stopping at the last child). When no
    // child has that name, the result is MUX_E_NOT_FOUND and the child stays
    // with the caller.
    int InsertChildAfter(CKLVObject* child, const char* name, int32_t skip);
    // Unlinks the first entry holding child without destroying it; the
    // caller owns it again. Null does nothing.
    void RemoveChild(CKLVObject* child);
    // Appends every direct child whose key has the 16 bytes of key.
    void FindChildrenByKey(const uint8_t* key, std::list<CKLVObject*>* out);

    uint32_t GetChildCount() const { return static_cast<uint32_t>(children_.size()); }
    CKLVObject* GetChild(uint32_t index) const
    {
        return index < children_.size() ? children_[index].get() : nullptr;
    }

protected:
    std::vector<std::unique_ptr<CKLVObject>> children_;
};

#endif
