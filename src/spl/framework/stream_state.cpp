/*
 * Keeps a list of listener pointers without duplicates and, when notified, walks it in order,
 * passing this object to each one.
 */
#include "spl/framework/stream_state.h"

#include "spl/framework/pointer_list.h"

namespace SPL {

void StreamStateHelper::Subscribe(BaseNotify* listener)
{
    AppendUnique(m_listeners, listener);
}

void StreamStateHelper::Unsubscribe(BaseNotify* listener)
{
    RemoveFirst(m_listeners, listener);
}

void StreamStateHelper::NotifyAll()
{
    for (BaseNotify* listener : m_listeners)
        listener->Notify(this);
}

}  // namespace SPL
