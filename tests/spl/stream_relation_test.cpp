/*
 * Checks the order in which listeners are told of events, how a graph of relations comes apart,
 * and how a stream treats an event kind it does not know. The two helper classes append their own
 * name to a log shared by a whole test, so call order can be compared as a plain list of strings.
 * They hold only a raw pointer to that log, which is why each test declares it before the objects
 * that write to it.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "toy_format.h"

namespace {

class NamedListener : public SPL::BaseNotify {
public:
    NamedListener(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void Notify(SPL::StreamStateHelper* source) override
    {
        m_log->push_back(m_name);
        lastSource = source;
    }
    SPL::StreamStateHelper* lastSource = nullptr;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class LoggedRelation : public SPL::BaseRelation {
public:
    LoggedRelation(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void DetachAll() override
    {
        // Logging comes before the base call for two reasons: the log then lists a parent ahead of
        // its children, and the base call may free this object, after which no member may be
        // touched.
        m_log->push_back(m_name);
        BaseRelation::DetachAll();
    }
    void AddBackRef(SPL::BaseRelation* parent) override
    {
        // Counts the calls that arrive from a parent's AddRelation, so a repeated add that
        // registers the parent twice would show as 2.
        ++backRefs;
        BaseRelation::AddBackRef(parent);
    }
    int backRefs = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

}  // namespace

TEST(StreamStateHelper, SubscriptionsAndOrder)
{
    std::vector<std::string> log;
    NamedListener a("a", &log), b("b", &log), c("c", &log);
    SPL::StreamState<toy::ToyState> state;
    EXPECT_EQ(state.GetEvent(), nullptr);
    state.NotifyAll();  // no listeners: nothing happens
    EXPECT_TRUE(log.empty());

    state.Subscribe(&b);
    state.Subscribe(&a);
    // A repeated subscription keeps the first position, so b still comes before a in the log and
    // the count ends at 3, not 4.
    state.Subscribe(&b);  // already there
    state.Subscribe(&c);
    EXPECT_EQ(state.GetListenerCount(), 3u);
    state.Unsubscribe(nullptr);  // not subscribed: nothing changes
    EXPECT_EQ(state.GetListenerCount(), 3u);

    SPL::BaseEvent ev;
    // One call stores the state and the event pointer and then notifies; the event is kept by
    // address, not copied.
    state.NotifyEvent(toy::ToyState::Frame, &ev);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(a.lastSource, &state);
    EXPECT_EQ(state.GetEvent(), &ev);
    EXPECT_EQ(state.GetState(), toy::ToyState::Frame);

    log.clear();
    state.Unsubscribe(&a);
    state.Subscribe(&a);  // comes back at the end
    state.NotifyAll();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(BaseRelation, AddAndDetach)
{
    std::vector<std::string> log;
    LoggedRelation parent1("p1", &log), parent2("p2", &log), node("n", &log);
    LoggedRelation a("a", &log), b("b", &log), a1("a1", &log), b1("b1", &log);
    // Two parents are used so that the detach below must remove node from both child lists.
    parent1.AddRelation(&node);
    parent2.AddRelation(&node);
    node.AddRelation(&a);
    node.AddRelation(&b);
    node.AddRelation(&a);  // already a child: no second back reference
    EXPECT_EQ(a.backRefs, 1);
    a.AddRelation(&a1);
    b.AddRelation(&b1);
    EXPECT_EQ(node.GetChildren().size(), 2u);

    node.DetachAll();
    // Last-added child first, each with its own subtree.
    EXPECT_EQ(log, (std::vector<std::string>{"n", "b", "b1", "a", "a1"}));
    EXPECT_TRUE(node.GetChildren().empty());
    EXPECT_TRUE(parent1.GetChildren().empty());
    EXPECT_TRUE(parent2.GetChildren().empty());
    EXPECT_EQ(node.GetParents().size(), 2u);  // its own parent list stays
    EXPECT_FALSE(node.DeletesItself());

    parent1.RemoveRelation(&a);  // not a child: nothing happens
    EXPECT_TRUE(parent1.GetChildren().empty());
}

TEST(BaseRelation, RegisteredAddressDeletesItself)
{
    // Raw storage makes the address known before the object exists: it has to be registered first,
    // because the constructor looks it up and uses up the entry.
    void* storage = ::operator new(sizeof(LoggedRelation));
    SPL::RegisterSelfDeletingRelation(storage);
    std::vector<std::string> log;
    auto* self = new (storage) LoggedRelation("s", &log);
    EXPECT_TRUE(self->DeletesItself());
    self->DetachAll();  // frees the object; the sanitizer reports a leak otherwise

    // The entry was taken out by that construction.
    LoggedRelation plain("p", &log);
    EXPECT_FALSE(plain.DeletesItself());
}

TEST(BaseStream, UnknownEventKindIsRefused)
{
    toy::ToyStream stream;
    std::vector<std::string> log;
    NamedListener l("l", &log);
    stream.Subscribe(&l);
    SPL::BaseEventParser<SPL::BaseHeader> other;
    SPL::SkipBlock skip;
    // A nonzero start value reveals any write to the block, even one that merely clears it.
    skip.skip = 77;
    EXPECT_FALSE(stream.ReceiveEvent(&other, &skip));
    EXPECT_EQ(skip.skip, 77u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stream.GetEvent(), nullptr);

    // Deleting through any of the three bases is sound.
    SPL::BaseEventConsumer* asConsumer = new toy::ToyStream;
    // With several bases, a base pointer need not equal the object's start address, so these
    // deletes depend on virtual destructors to reach the whole object.
    delete asConsumer;
    SPL::StreamStateHelper* asState = new toy::ToyStream;
    delete asState;
    SPL::BaseStream* asStream = new toy::ToyStream;
    EXPECT_EQ(asStream->QueryStream(), 0u);
    delete asStream;
}
