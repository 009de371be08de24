/*
 * Tests the undo history, a list of events in which check points divide the changes into steps.
 * "position" is the number of entries that are done; those behind it are undone and wait for redo.
 * The Value double records its changes in the history, which calls back into undo() to reverse or
 * repeat them and into finalize() when it drops an event. The order of these calls, kept in
 * "calls", is what many of the tests compare.
 */
#include "support/LogCapture.h"
#include "support/LogStreamCapture.h"

#include "core/Undo.h"
#include "core/UndoEv.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// A document value whose changes are recorded as (old, new) events. It notes
// every undo, redo and finalize and can be told to fail one event code.
class Value : public UndoTarget {
public:
    using Event = UndoEv2<int, int>;

    int value = 0;
    QStringList calls;
    // -1 matches none of the codes used in these tests, so nothing fails until a test sets it.
    int failUndo = -1;
    int failRedo = -1;

    UndoEvent* set(Undo& history, int v, int code = 10)
    {
        // The event must be built before the assignment, because it takes the old value from the
        // member. The history then owns it; the returned pointer is good for as long as the
        // history keeps the event.
        auto* event = new Event(this, code, value, v);
        value = v;
        history.add(event, true);
        return event;
    }

    bool undo(UndoEvent* e, bool redo) override
    {
        // The cast relies on events that name a Value as their target being of type Event, so a
        // test must not record another kind for it.
        auto* event = static_cast<Event*>(e);
        // Failing before the value and the call list are touched means that a refused event leaves
        // no trace in "calls".
        if (event->code == (redo ? failRedo : failUndo))
            return false;
        value = redo ? event->value2 : event->value1;
        calls << QStringLiteral("%1 %2").arg(redo ? "redo" : "undo").arg(event->code);
        return true;
    }

    void finalize(UndoEvent* e, bool undone) override
    {
        calls << QStringLiteral("final %1 %2").arg(e->code).arg(undone ? "undone" : "done");
    }
};

QString label(const UndoEvent* event)
{
    // Check points carry their text in an event of this type. For another type, or a null pointer,
    // the cast gives null and the placeholder text is returned.
    auto* cp = dynamic_cast<const UndoEv1<QString>*>(event);
    return cp ? cp->value1 : QStringLiteral("<not a check point>");
}

} // namespace

TEST(Undo, CheckPointLimitKeepsNewestSteps)
{
    struct Case {
        int limit;
        int kept;
    };
    // A limit of 0 still keeps one step. With limit 2 there are 7 steps, of which 2 stay: 4
    // entries, a check point and a change for each. Two undos then take the value from 7 to 5, and
    // the loop ends when undo() returns false.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{20, 20}}) {
        Undo history(c.limit);
        Value v;
        const int steps = c.kept + 5;
        for (int i = 0; i < steps; ++i) {
            history.checkPoint(QStringLiteral("step %1").arg(i));
            v.set(history, i + 1);
        }
        EXPECT_EQ(history.checkPointCount, c.kept) << c.limit;
        EXPECT_EQ(history.events.size(), 2 * c.kept) << c.limit;
        int undone = 0;
        while (history.undo(nullptr, false))
            ++undone;
        EXPECT_EQ(undone, c.kept) << c.limit;
        EXPECT_EQ(v.value, steps - c.kept) << c.limit;
    }
}

TEST(Undo, LimitOneTrimsTheOlderStep)
{
    Undo history(1);
    Value v;
    history.checkPoint("A");
    v.set(history, 1, 11);
    history.checkPoint("B");
    v.set(history, 2, 12);

    ASSERT_EQ(history.events.size(), 2);
    EXPECT_EQ(label(history.events[0]), "B");
    EXPECT_EQ(history.events[1]->code, 12);
    // The trimmed change is finalized as done, since it stays in effect for good. Undoing B
    // therefore stops at 1 and not at 0.
    EXPECT_EQ(v.calls, QStringList{"final 11 done"});
    EXPECT_EQ(v.eventCount, 1);

    EXPECT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(v.value, 1);
    EXPECT_EQ(history.position, 1);
}

TEST(Undo, CheckPointMergesAndBookmarks)
{
    Undo history(5);
    UndoEvent* first = history.checkPoint("");
    ASSERT_EQ(history.events.size(), 1); // an empty history gets a real check point
    EXPECT_TRUE(history.isCheckPoint(first));
    EXPECT_EQ(label(first), "");

    EXPECT_EQ(history.checkPoint("Move"), first); // never two check points side by side
    // With no change since the last check point, the existing one is renamed and returned.
    EXPECT_EQ(history.checkPoint("Rotate"), first);
    EXPECT_EQ(history.events.size(), 1);
    EXPECT_EQ(label(first), "Rotate");

    Value v;
    UndoEvent* change = v.set(history, 5);
    EXPECT_EQ(history.checkPoint(""), change); // a bookmark adds nothing
    EXPECT_EQ(history.events.size(), 2);
    UndoEvent* next = history.checkPoint("Scale");
    EXPECT_NE(next, change);
    EXPECT_EQ(history.events.size(), 3);
    EXPECT_EQ(history.checkPointCount, 2);
}

TEST(Undo, UndoToTheOnlyCheckPoint)
{
    Undo history(2);
    Value v;
    history.checkPoint("Edit");
    v.set(history, 1, 11);
    v.set(history, 2, 12);
    EXPECT_TRUE(history.canUndo(nullptr));

    EXPECT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(v.value, 0);
    // Events are undone newest first, as each old value is right only after the later changes have
    // been reversed.
    EXPECT_EQ(v.calls, (QStringList{"undo 12", "undo 11"}));
    EXPECT_EQ(history.position, 1);
    // The check point itself stays done, so position remains 1. A check point with nothing behind
    // it does not count as something to undo.
    EXPECT_FALSE(history.undo(nullptr, false));
    EXPECT_FALSE(history.canUndo(nullptr));
    EXPECT_FALSE(history.canUndoState);
    EXPECT_TRUE(history.canRedo(nullptr));
}

TEST(Undo, EmptyStepIsPassedOver)
{
    Undo history(5);
    Value v;
    history.checkPoint("A");
    v.set(history, 1);
    history.checkPoint("B"); // nothing recorded after it
    // B has no change behind it, so it is neither offered as the last step nor does it cost the
    // user an extra undo.
    EXPECT_EQ(history.lastCheckPoint(), "A");
    EXPECT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(history.position, 1);
    EXPECT_EQ(history.lastCheckPoint(), "");
}

TEST(Undo, RedoReappliesStepAndNextCheckPoint)
{
    Undo history(5);
    Value v;
    history.checkPoint("A");
    v.set(history, 1, 11);
    history.checkPoint("B");
    v.set(history, 2, 12);
    ASSERT_TRUE(history.undo(nullptr, false));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(history.position, 1);
    EXPECT_EQ(v.value, 0);

    EXPECT_TRUE(history.redo(nullptr));
    // Redo also passes the check point that follows the step. Position then stands behind B, where
    // the next step begins.
    EXPECT_EQ(history.position, 3); // a and check point B
    EXPECT_EQ(v.value, 1);
    EXPECT_TRUE(history.redo(nullptr));
    EXPECT_EQ(history.position, 4);
    EXPECT_EQ(v.value, 2);
    EXPECT_FALSE(history.redo(nullptr));
    EXPECT_FALSE(history.canRedo(nullptr));
}

TEST(Undo, RedoWithoutCheckPointRedoesEverything)
{
    Undo history(5);
    Value v;
    history.checkPoint("A");
    for (int i = 1; i <= 3; ++i)
        v.set(history, i, 10 + i);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_TRUE(history.redo(nullptr));
    // With no later check point to stop at, redo runs to the end: the check point and three
    // changes make 4.
    EXPECT_EQ(history.position, 4);
    EXPECT_EQ(v.value, 3);
}

TEST(Undo, RedoToAnEventStopsAfterIt)
{
    Undo history(5);
    Value v;
    history.checkPoint("A");
    v.set(history, 1, 11);
    UndoEvent* second = v.set(history, 2, 12);
    v.set(history, 3, 13);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_TRUE(history.canRedo(second));
    EXPECT_TRUE(history.redo(second));
    EXPECT_EQ(v.value, 2);
    // The check point, 11 and 12 are done. 13 is still undone and can be redone later.
    EXPECT_EQ(history.position, 3);
    EXPECT_FALSE(history.redo(second)); // no longer undone
}

TEST(Undo, FailedUndoRollsBackAndLogs)
{
    LogStreamCapture log;
    Undo history(5);
    Value v;
    history.checkPoint("A");
    v.set(history, 1, 11);
    v.set(history, 2, 12);
    v.set(history, 3, 13);
    v.calls.clear();
    v.failUndo = 12;

    EXPECT_FALSE(history.undo(nullptr, false));
    EXPECT_EQ(log.text(), "Undo 12 failed\n");
    EXPECT_EQ(history.position, 4);
    EXPECT_EQ(v.value, 3);
    // 13 had been undone when 12 refused, so it is redone. The step is undone as a whole or not at
    // all, and value and position are as before.
    EXPECT_EQ(v.calls, (QStringList{"undo 13", "redo 13"}));
}

TEST(Undo, FailedRedoRollsBackAndLogs)
{
    LogStreamCapture log;
    Undo history(5);
    Value v;
    history.checkPoint("A");
    v.set(history, 1, 11);
    v.set(history, 2, 12);
    v.set(history, 3, 13);
    ASSERT_TRUE(history.undo(nullptr, false));
    v.calls.clear();
    v.failRedo = 13;

    EXPECT_FALSE(history.redo(nullptr));
    EXPECT_EQ(log.text(), "Redo 13 failed\n");
    EXPECT_EQ(history.position, 1);
    EXPECT_EQ(v.value, 0);
    // The same rule in the other direction: 11 and 12 were redone before 13 refused, and are
    // undone again in reverse order.
    EXPECT_EQ(v.calls, (QStringList{"redo 11", "redo 12", "undo 12", "undo 11"}));
}

TEST(Undo, FailedEditRollsBackToBookmark)
{
    Undo history(5);
    Value v;
    history.checkPoint("Edit");
    v.set(history, 1, 11);
    // The empty name gives back the last done event, here 11, as a mark to return to without
    // starting a new step.
    UndoEvent* bookmark = history.checkPoint("");
    v.set(history, 2, 12);
    v.set(history, 3, 13);
    v.calls.clear();

    EXPECT_TRUE(history.undo(bookmark, true));
    EXPECT_EQ(v.value, 1);
    EXPECT_EQ(history.events.size(), 2);
    EXPECT_EQ(history.position, 2);
    // With true as second argument the undone events are dropped instead of kept for redo. Both
    // are undone before the first of them is finalized.
    EXPECT_EQ(v.calls, (QStringList{"undo 13", "undo 12", "final 13 undone", "final 12 undone"}));
    EXPECT_TRUE(history.undo(bookmark, true)); // already the last done event
}

TEST(Undo, UndoToAPositionPassesCheckPointsAndReachesAnEmptyStart)
{
    Undo history(5);
    Value v;
    v.set(history, 1, 11);
    history.checkPoint("B");
    v.set(history, 2, 12);
    v.calls.clear();

    // From the very start: every event and the check point between them.
    EXPECT_TRUE(history.undoTo(0, true));
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(history.position, 0);
    EXPECT_TRUE(history.events.isEmpty());
    EXPECT_EQ(v.calls, (QStringList{"undo 12", "undo 11", "final 12 undone", "final 11 undone"}));
    // Nothing past the position: nothing to do.
    EXPECT_FALSE(history.undoTo(0, true));

    v.set(history, 3, 13);
    // The history was emptied, so this is 1: the entry for 13 alone.
    const int at = history.position;
    v.set(history, 4, 14);
    v.failUndo = 14;
    LogStreamCapture log;
    EXPECT_FALSE(history.undoTo(at, true));
    // The refused event stays done, so 14 is still in effect and the position has not moved.
    EXPECT_EQ(history.position, at + 1);
    EXPECT_EQ(v.value, 4);
    v.failUndo = -1;
    EXPECT_FALSE(history.undoTo(-1, true));
    EXPECT_TRUE(history.undoTo(at, false));
    EXPECT_EQ(v.value, 3);
    EXPECT_EQ(history.events.size(), at + 1) << "the undone event kept for redo";
}

TEST(Undo, AddAfterUndoDisposesUndoneNewestFirst)
{
    Undo history(5);
    Value v;
    history.checkPoint("A");
    v.set(history, 1, 11);
    history.checkPoint("B");
    v.set(history, 2, 12);
    v.set(history, 3, 13);
    ASSERT_TRUE(history.undo(nullptr, false));
    v.calls.clear();

    v.set(history, 4, 14);
    // A new change makes the undone ones unreachable. They are dropped from the newest to the
    // oldest, leaving A, 11, B and 14.
    EXPECT_EQ(v.calls, (QStringList{"final 13 undone", "final 12 undone"}));
    EXPECT_EQ(history.events.size(), 4);
    EXPECT_EQ(history.position, 4);
    EXPECT_FALSE(history.canRedo(nullptr));
}

TEST(Undo, InsertJoinsThePreviousStep)
{
    Undo history(5);
    Value v;
    history.checkPoint("A");
    v.set(history, 1, 11);
    history.checkPoint("B");
    auto* extra = new Value::Event(&v, 15, 1, 7);
    // set() would add its event behind B. The value is changed by hand here so that the event can
    // go through insert() instead.
    v.value = 7;
    history.insert(extra, true);

    ASSERT_EQ(history.events.size(), 4);
    EXPECT_EQ(history.events[2], extra);
    EXPECT_EQ(label(history.events[3]), "B");
    // The order is now A, 11, 15, B. B has nothing behind it and is passed over, so one undo
    // reverses 15 and 11 and takes the value from 7 through 1 to 0.
    EXPECT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(history.position, 1);
}

TEST(Undo, FindStopsAtCheckPointWhenAsked)
{
    Undo history(5);
    Value v, other;
    history.checkPoint("A");
    UndoEvent* move = v.set(history, 1, 20);
    history.checkPoint("B");
    // The same code on another target, and newer than "move": a search that compared codes alone
    // would return this event.
    other.set(history, 1, 20);
    UndoEvent* again = v.set(history, 2, 21);

    EXPECT_EQ(history.find(&v, 21, true), again);
    // The third argument ends the search at the nearest check point, here B, so the 20 recorded
    // before it is not found.
    EXPECT_EQ(history.find(&v, 20, true), nullptr);
    EXPECT_EQ(history.find(&v, 20, false), move);
    EXPECT_EQ(history.find(&v, 99, false), nullptr);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(history.find(&v, 21, false), nullptr); // undone events are not searched
}

TEST(Undo, FinalizeAfterKeepsTheEarlierEvents)
{
    Undo history(5);
    Value v;
    history.checkPoint("Preview");
    UndoEvent* keep = v.set(history, 1, 11);
    v.set(history, 2, 12);
    v.set(history, 3, 13);
    v.calls.clear();

    history.finalizeAfter(keep);
    // These changes are accepted, not reversed: they are finalized as done, oldest first, and can
    // no longer be undone.
    EXPECT_EQ(v.calls, (QStringList{"final 12 done", "final 13 done"}));
    EXPECT_EQ(history.events.size(), 2);
    EXPECT_EQ(history.position, 2);

    int dummy = 0;
    // The event is looked up by address, so a pointer to something unrelated is simply not found.
    history.finalizeAfter(&dummy); // not in the history: everything stays
    EXPECT_EQ(history.events.size(), 2);
}

TEST(Undo, ClearDisposesUndoneThenDone)
{
    Undo history(5);
    Value v;
    int changes = 0;
    QObject::connect(&history, &Undo::stateChanged, [&](Undo* h) {
        EXPECT_EQ(h, &history);
        ++changes;
    });
    history.checkPoint("A");
    v.set(history, 1, 11);
    v.set(history, 2, 12);
    history.checkPoint("B");
    v.set(history, 3, 13);
    v.set(history, 4, 14);
    ASSERT_TRUE(history.undo(nullptr, false));
    v.calls.clear();
    changes = 0;

    history.clear();
    // Undone events go first, newest to oldest, then the done ones from oldest to newest. A
    // finalize that destroys something depends on this order.
    EXPECT_EQ(v.calls, (QStringList{"final 14 undone", "final 13 undone", "final 11 done", "final 12 done"}));
    EXPECT_TRUE(history.events.isEmpty());
    EXPECT_EQ(history.position, 0);
    EXPECT_EQ(history.checkPointCount, 0);
    EXPECT_EQ(history.eventCount, 0);
    EXPECT_EQ(v.eventCount, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(history.modified); // only saving clears it
}

TEST(Undo, StateFollowsEditsUndoRedoAndSave)
{
    Undo history(5);
    Value v;
    int changes = 0;
    QObject::connect(&history, &Undo::stateChanged, [&] { ++changes; });
    auto state = [&] {
        return QStringLiteral("%1%2%3")
            .arg(history.canUndoState ? 'U' : '-')
            .arg(history.canRedoState ? 'R' : '-')
            .arg(history.modified ? 'M' : '-');
    };

    history.checkPoint("A"); // no signal
    EXPECT_EQ(changes, 0);
    v.set(history, 1);
    EXPECT_EQ(state(), "U-M");
    EXPECT_EQ(changes, 1);
    v.set(history, 2);
    // The signal reports a change of the three flags, not of the event list, so a second edit
    // stays silent.
    EXPECT_EQ(changes, 1); // nothing changed

    // Saving clears the modified flag and leaves the other two as they are.
    history.setState(history.canUndoState, history.canRedoState, false); // saved
    EXPECT_EQ(state(), "U--");
    EXPECT_EQ(changes, 2);

    ASSERT_TRUE(history.undo(nullptr, false));
    // Undoing past the saved state is a modification again.
    EXPECT_EQ(state(), "-RM");
    EXPECT_EQ(changes, 3);
    ASSERT_TRUE(history.redo(nullptr));
    EXPECT_EQ(state(), "U-M");
    EXPECT_EQ(changes, 4);

    ASSERT_TRUE(history.undo(nullptr, true));
    // The undone event is dropped at once, so there is nothing left to undo or redo, but the
    // document still counts as modified.
    EXPECT_EQ(state(), "--M");
    EXPECT_EQ(history.events.size(), 1);
    history.clearUndone();
    EXPECT_EQ(changes, 5);

    history.insert(new Value::Event(&v, 30, 0, 0), false);
    EXPECT_EQ(changes, 5);
}

TEST(Undo, DestroyedTargetIsForgottenByEveryHistory)
{
    Undo first(5), second(5);
    Value kept;
    auto doomed = std::make_unique<Value>();
    first.checkPoint("A");
    kept.set(first, 1, 11);
    doomed->set(first, 1, 12);
    second.checkPoint("A");
    doomed->set(second, 1, 13);
    kept.set(second, 2, 14);
    // The count belongs to the target and covers its events in both histories.
    EXPECT_EQ(doomed->eventCount, 2);

    doomed.reset();
    ASSERT_EQ(first.events.size(), 3);
    // The event keeps its place in the list so that positions stay valid. With its target set to
    // null, undo and redo pass over it.
    EXPECT_EQ(first.events[2]->target, nullptr);
    EXPECT_EQ(second.events[1]->target, nullptr);

    EXPECT_TRUE(first.undo(nullptr, false));
    EXPECT_EQ(kept.value, 0);
    EXPECT_TRUE(first.redo(nullptr));
    EXPECT_EQ(kept.value, 1);
    EXPECT_TRUE(second.undo(nullptr, false));
    EXPECT_EQ(kept.value, 1);
    kept.calls.clear();
    first.clear();
    second.clear();
    // In the first history the change was redone and is dropped as done; in the second it was left
    // undone. The events of the destroyed target cause no call.
    EXPECT_EQ(kept.calls, (QStringList{"final 11 done", "final 14 undone"}));
    EXPECT_EQ(kept.eventCount, 0);
}

namespace {

// A node that, like a removed carving, is kept alive by the event that removed
// it and deleted when that event is dropped in its done state.
class Owner : public UndoTarget {
public:
    bool undo(UndoEvent*, bool) override { return true; }
    void finalize(UndoEvent* event, bool undone) override
    {
        // An undone removal means the node is back in use, so it is not deleted then.
        if (!undone)
            delete static_cast<UndoEv1<Value*>*>(event)->value1;
    }
};

} // namespace

TEST(Undo, FinalizeMayDestroyATargetWithLaterEvents)
{
    // Declared outside the block because the history still calls finalize() on it while being
    // destroyed. The node needs no delete here: dropping the removal event deletes it.
    Owner owner;
    Value* node = new Value;
    {
        Undo history(5);
        history.checkPoint("A");
        history.add(new UndoEv1<Value*>(&owner, 40, node), true); // "removed" node
        node->set(history, 1, 41);                                // recorded after it
        // The history is destroyed: the first event's finalize deletes the
        // node, whose later event must then have lost its target.
    }
    EXPECT_EQ(owner.eventCount, 0);
}

TEST(Undo, FinalizeEventsReleasesOneCodeInEveryHistory)
{
    Undo first(5), second(5);
    Value v;
    first.checkPoint("A");
    v.set(first, 1, 20);
    v.set(first, 2, 21);
    first.checkPoint("B");
    v.set(first, 3, 20);
    second.checkPoint("A");
    v.set(second, 4, 20);
    ASSERT_TRUE(first.undo(nullptr, false)); // the second 20 of first is undone
    EXPECT_EQ(v.eventCount, 4);

    v.calls.clear();
    Undo::finalizeEvents(&v, 20);
    // The order follows the histories, then the place in the list. Whether an event is reported as
    // done or undone depends on its own state.
    EXPECT_EQ(v.calls, (QStringList{"final 20 done", "final 20 undone", "final 20 done"}));
    EXPECT_EQ(v.eventCount, 1);

    // The detached events are passed over; the other code still undoes.
    v.calls.clear();
    // One undo passes over check point B, which has nothing done behind it, then reverses 21 and
    // skips the detached 20.
    EXPECT_TRUE(first.undo(nullptr, false));
    EXPECT_EQ(v.calls, QStringList{"undo 21"});
    first.clear();
    second.clear();
    // A detached event is not finalized a second time when its history is cleared, so 21 is the
    // last one reported.
    EXPECT_EQ(v.calls, (QStringList{"undo 21", "final 21 undone"}));
    EXPECT_EQ(v.eventCount, 0);
}
