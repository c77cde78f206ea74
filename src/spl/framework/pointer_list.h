#pragma once

#include <algorithm>
#include <list>
#include <stdexcept>

namespace SPL {

// Appends item unless the list already holds it; true when it was appended.
template <typename T>
bool AppendUnique(std::list<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) != list.end())
        return false;
    if (list.size() >= list.max_size())
        throw std::length_error("list too long");
    list.push_back(item);
    return true;
}

// Removes the first node that holds item, if any.
template <typename T>
void RemoveFirst(std::list<T*>& list, T* item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

}  // namespace SPL
