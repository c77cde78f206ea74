/*
 * Checks the status base class of parsed headers and the event objects that carry them. The status
 * calls are made one after another on a single ToyHeader, and ExpectStatus reads back all five
 * queries each time, so that a leftover from an earlier call shows up. The events are filled by
 * hand and then told apart with dynamic_cast.
 */
#include <gtest/gtest.h>

#include "spl/framework/base_event.h"
#include "spl/framework/base_header.h"

namespace {

struct ToyHeader : SPL::BaseHeaderSimple {
    int field = 0;
    void Reset() override
    {
        // The derived field is cleared here and the status by the base; without the second call
        // the status would survive a reset.
        field = 0;
        BaseHeaderSimple::Reset();
    }
};

struct Status {
    bool valid, more, spare, invalid, skip;
};

Status Read(const SPL::BaseHeaderSimple& h)
{
    // Filled by position, so the order has to match the members of Status.
    return {h.IsValid(), h.NeedsMoreData(), h.GetSpareStatus(), h.IsInvalid(), h.ShouldSkip()};
}

void ExpectStatus(const SPL::BaseHeaderSimple& h, Status e, const char* what)
{
    const Status s = Read(h);
    EXPECT_EQ(s.valid, e.valid) << what;
    EXPECT_EQ(s.more, e.more) << what;
    EXPECT_EQ(s.spare, e.spare) << what;
    EXPECT_EQ(s.invalid, e.invalid) << what;
    EXPECT_EQ(s.skip, e.skip) << what;
}

}  // namespace

TEST(BaseHeaderSimple, OutcomesRewriteEveryStatusByte)
{
    ToyHeader h;
    ExpectStatus(h, {false, false, false, false, false}, "constructed");
    h.SetStatusInvalid(true);
    ExpectStatus(h, {false, false, false, true, true}, "invalid+skip");
    h.SetStatusValid();
    ExpectStatus(h, {true, false, false, false, false}, "valid after invalid");
    h.SetStatusNeedMoreData();
    ExpectStatus(h, {false, true, false, false, false}, "more after valid");
    h.SetStatusInvalid();
    ExpectStatus(h, {false, false, false, true, false}, "invalid");

    // Reset through the root interface reaches the derived fields too.
    h.field = 7;
    h.SetStatusValid();
    SPL::BaseHeader& root = h;
    root.Reset();
    EXPECT_EQ(h.field, 0);
    ExpectStatus(h, {false, false, false, false, false}, "reset");

    // Copies keep the status and the fields (listeners copy headers).
    h.field = 3;
    h.SetStatusValid();
    ToyHeader copy = h;
    EXPECT_EQ(copy.field, 3);
    EXPECT_TRUE(copy.IsValid());
}

TEST(BaseEvent, SetAndTypedHeader)
{
    const std::uint8_t buf[16] = {};
    ToyHeader h;
    SPL::BaseEventParser<ToyHeader> ev;
    EXPECT_EQ(ev.GetPosition(), 0u);
    EXPECT_EQ(ev.GetData(), nullptr);
    EXPECT_EQ(ev.GetHeader(), nullptr);

    ev.Set(100, buf + 2, 14, 1, 1);
    EXPECT_TRUE(ev.GetDiscontinuity());
    EXPECT_TRUE(ev.GetSecondFlag());
    // Fill replaces position, data and size, attaches the header and clears both flags that Set
    // turned on.
    ev.Fill(200, buf + 4, 12, &h);
    EXPECT_EQ(ev.GetPosition(), 200u);
    EXPECT_EQ(ev.GetData(), buf + 4);
    EXPECT_EQ(ev.GetSize(), 12u);
    EXPECT_FALSE(ev.GetDiscontinuity());
    EXPECT_FALSE(ev.GetSecondFlag());
    // The event holds the caller's pointer, not a copy, so the header has to live as long as it is
    // read through the event.
    EXPECT_EQ(ev.GetHeader(), &h);

    // Kinds are told apart by dynamic type.
    SPL::NeedMoreDataEvent more;
    SPL::SkipInvalidPacketEvent skip;
    EXPECT_EQ(skip.GetPacketLength(), 0);
    SPL::BaseEvent* events[] = {&ev, &more, &skip};
    EXPECT_NE(dynamic_cast<SPL::BaseEventParser<ToyHeader>*>(events[0]), nullptr);
    EXPECT_EQ(dynamic_cast<SPL::BaseEventParser<ToyHeader>*>(events[1]), nullptr);
    // Template instances are unrelated types even when their arguments are base and derived, so a
    // listener has to ask for the exact header type.
    EXPECT_EQ(dynamic_cast<SPL::BaseEventParser<SPL::BaseHeader>*>(events[0]), nullptr);
    EXPECT_NE(dynamic_cast<SPL::SkipInvalidPacketEvent*>(events[2]), nullptr);
}
