/*
 * Implements a tree node that owns an ordered list of child objects and passes writing, measuring
 * and settings down to them. Child order is the order in the output, so the insertion position
 * matters. Searches return borrowed pointers that stay owned by the container; name searches first
 * ask the key dictionary for a key and keep the name as a fallback.
 */
#include "mxf/klv/klv_container.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/error_codes.h"
#include "mxf/klv/key_dictionary.h"

namespace {

constexpr size_t kMaxPathLength = 255;
constexpr size_t kMaxPathNameLength = 99;

bool SameKey(const UL* key, const uint8_t* bytes)
{
    return key && key->Equals(bytes);
}

}  // namespace

CKLVObjectsContainer::CKLVObjectsContainer(CKLVObject* owner) : CKLVObject(KeylessTag{}, owner)
{
    isContainer_ = true;
}

CKLVObjectsContainer::CKLVObjectsContainer(const uint8_t* key, CKLVObject* owner) : CKLVObject(key, owner)
{
    isContainer_ = true;
}

CKLVObjectsContainer::~CKLVObjectsContainer() = default;

int CKLVObjectsContainer::Write(CBaseStream* stream)
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    // An empty container returns 0; otherwise the result is that of the last child written, not a
    // sum.
    int result = 0;
    for (const auto& child : children_) {
        result = child->Write(stream);
        if (result < 0)
            return result;
    }
    return result;
}

uint64_t CKLVObjectsContainer::CalcTotalLength(bool reset)
{
    if (reset)
        totalLength_ = 0;
    for (const auto& child : children_) {
        // Children restart from zero even when reset is false, so only this container's sum
        // accumulates: children of 20 and 30 give 50 after a reset, and 100 if called again
        // without one.
        child->CalcTotalLength(true);
        totalLength_ += child->GetTotalLength();
    }
    return totalLength_;
}

void CKLVObjectsContainer::SetSettings(const mxf_layout_settings* settings)
{
    // The base call comes first because the children are handed settings_, the container's own
    // copy, not the caller's structure.
    CKLVObject::SetSettings(settings);
    for (const auto& child : children_)
        child->SetSettings(&settings_);
}

CKLVObject* CKLVObjectsContainer::FindChild(const uint8_t* key, const char* name, bool recurse)
{
    for (const auto& child : children_) {
        if (recurse && child->IsContainer())
            return child->FindChild(key, name, recurse);
        const UL* childKey = child->GetKey();
        // When both keys exist they alone decide, so a child with the right name but a different
        // key is passed over.
        if (childKey && key) {
            if (childKey->Equals(key))
                return child.get();
        } else if (name && std::strcmp(child->GetName(), name) == 0) {
            return child.get();
        }
    }
    return nullptr;
}

CKLVObject* CKLVObjectsContainer::FindChildByUL(const UL* ul)
{
    if (!ul)
        return nullptr;
    for (const auto& child : children_) {
        if (SameKey(child->GetKey(), ul->Data()))
            return child.get();
    }
    return nullptr;
}

CKLVObject* CKLVObjectsContainer::FindByPath(const char* path)
{
    if (!path)
        return nullptr;
    const std::string text(path);
    if (text.size() > kMaxPathLength)
        return nullptr;
    CKLVObject* current = this;
    size_t start = 0;
    // Empty parts are skipped, so "A..B" resolves like "A.B". At the last part end equals the text
    // size, and start then moves one past it, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            if (end - start > kMaxPathNameLength)
                return nullptr;
            const std::string name = text.substr(start, end - start);
            current = current->FindChild(KeyDictionary::GetKeyByName(name.c_str()), name.c_str(), false);
            if (!current)
                return nullptr;
        }
        start = end + 1;
    }
    // A path without any name, such as "" or ".", never leaves this container and gives null.
    return current == this ? nullptr : current;
}

CKLVObject* CKLVObjectsContainer::FindByName(const char* name)
{
    return FindChild(KeyDictionary::GetKeyByName(name), name, true);
}

int CKLVObjectsContainer::AddChild(CKLVObject* child, bool atFront)
{
    if (!child)
        return MUX_E_BAD_PARAMETER;
    // Ownership is taken before the vector grows, so the child is freed if the insertion throws.
    std::unique_ptr<CKLVObject> owned(child);
    if (atFront)
        children_.insert(children_.begin(), std::move(owned));
    else
        children_.push_back(std::move(owned));
    return 0;
}

int CKLVObjectsContainer::InsertChildAfter(CKLVObject* child, const char* name, int32_t skip)
{
    if (!child || !name)
        return MUX_E_BAD_PARAMETER;
    auto named = std::find_if(children_.begin(), children_.end(),
                              [name](const auto& c) { return std::strcmp(c->GetName(), name) == 0; });
    if (named == children_.end())
        return MUX_E_NOT_FOUND;
    const size_t first = static_cast<size_t>(named - children_.begin());
    const size_t steps = skip > 0 ? static_cast<size_t>(skip) : 0;
    // For children A, B, C and name A, skip 1 reaches index 1 and inserts between B and C; skip 5
    // is capped at index 2 and appends. A negative skip counts as 0.
    const size_t reached = std::min(first + steps, children_.size() - 1);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(reached + 1),
                     std::unique_ptr<CKLVObject>(child));
    return 0;
}

void CKLVObjectsContainer::RemoveChild(CKLVObject* child)
{
    if (!child)
        return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it != children_.end()) {
        // The pointer must be released before the erase, which would otherwise destroy the child
        // the caller is taking back.
        it->release();
        children_.erase(it);
    }
}

void CKLVObjectsContainer::FindChildrenByKey(const uint8_t* key, std::list<CKLVObject*>* out)
{
    if (!out || !key)
        return;
    // Matches are borrowed pointers added in child order; entries already in the list are kept.
    for (const auto& child : children_) {
        if (SameKey(child->GetKey(), key))
            out->push_back(child.get());
    }
}
