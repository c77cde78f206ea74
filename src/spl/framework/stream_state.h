#pragma once

#include <cstdint>
#include <list>

#include "spl/framework/base_event.h"

namespace SPL {

class StreamStateHelper;

// Listener interface. Notify reads the source's current event (GetEvent) and
// tells its kind by dynamic type.
class BaseNotify {
public:
    virtual ~BaseNotify() = default;
    virtual void Notify(StreamStateHelper* source) = 0;
};

// A list of listeners, in subscription order, and the event they are told
// about. The listeners are not owned.
class StreamStateHelper {
public:
    StreamStateHelper() = default;
    StreamStateHelper(const StreamStateHelper&) = delete;
    StreamStateHelper& operator=(const StreamStateHelper&) = delete;
    virtual ~StreamStateHelper() = default;

    // Appends the listener unless it is already subscribed.
    virtual void Subscribe(BaseNotify* listener);
    // Removes the listener if it is subscribed.
    virtual void Unsubscribe(BaseNotify* listener);

    // Calls Notify(this) on every listener in subscription order. A Notify
    // must not subscribe or unsubscribe listeners of this object.
    void NotifyAll();

    BaseEvent* GetEvent() const { return m_event; }
    void SetEvent(BaseEvent* event) { m_event = event; }
    std::uint64_t GetListenerCount() const { return m_listeners.size(); }

private:
    std::list<BaseNotify*> m_listeners;
    BaseEvent* m_event = nullptr;
};

// A listener list whose current event has a kind, a value of the owner's
// state enumeration.
template <typename E>
class StreamState : public StreamStateHelper {
public:
    ~StreamState() override = default;

    E GetState() const { return m_state; }
    void SetState(E state) { m_state = state; }

    // What a stream's handler does for each event: record its kind, make it
    // current and tell every listener.
    void NotifyEvent(E state, BaseEvent* event)
    {
        m_state = state;
        SetEvent(event);
        NotifyAll();
    }

private:
    E m_state{};
};

}  // namespace SPL
