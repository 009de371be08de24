// The workspace history: the state rule, whole steps back and forward, and the redo tail a
// new edit drops.
#include "dxf/DXFUndo.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFDummyEvent.h"
#include "dxf/DXFEditEvents.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFShape.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Writes what happens to it into a shared log.
class LogEvent : public DXFUndoEvent {
public:
    // The log must outlive the event, because the destructor writes to it as well. The tests
    // therefore declare the log before the DXFUndo that owns the events.
    LogEvent(std::string* log, char name, bool stepEnd) : DXFUndoEvent(stepEnd), _log(log), _name(name) {}
    ~LogEvent() override { *_log += std::string("~") + _name; }
    void execUndo() override { *_log += std::string("u") + _name; }
    void execRedo() override { *_log += std::string("r") + _name; }
    // These events are never written to a file, so both directions just report failure.
    bool save(Fio*) const override { return false; }
    bool load(Fio*) override { return false; }

private:
    std::string* _log;
    char _name;
};

TEST(DXFUndo, StateRule)
{
    struct Case {
        int events;
        int undos;
        DXFUndo::UndoState state;
        const char* label;
    };
    // Each event ends its own step, so one undo moves back by one event. The state depends on what
    // lies before and after the position: with two events and one undo there is one on each side.
    // A second undo at position 0 changes nothing and leaves CanRedo.
    const Case cases[] = {
        {0, 0, DXFUndo::NothingToUndo, "empty"},        {0, 1, DXFUndo::NothingToUndo, "undo of nothing"},
        {1, 0, DXFUndo::CanUndo, "one step"},           {1, 1, DXFUndo::CanRedo, "one step undone"},
        {1, 2, DXFUndo::CanRedo, "undo at position 0"}, {2, 1, DXFUndo::CanUndoRedo, "two steps, one undone"},
    };
    for (const Case& c : cases) {
        std::string log;
        DXFUndo undo;
        QSignalSpy spy(&undo, &DXFUndo::stateChanged);
        for (int i = 0; i < c.events; ++i)
            undo.push(new LogEvent(&log, char('a' + i), true));
        for (int i = 0; i < c.undos; ++i)
            undo.undo();
        EXPECT_EQ(undo.state(), c.state) << c.label;
        // Without a push or an undo no signal is due. The row with an undo on an empty history
        // expects one, so the signal comes even when there is nothing to take back.
        if (c.events + c.undos > 0) {
            ASSERT_FALSE(spy.isEmpty()) << c.label;
            EXPECT_EQ(spy.last().at(0).value<DXFUndo::UndoState>(), c.state) << c.label;
        }
    }
}

TEST(DXFUndo, StepsGoBackNewestFirstAndForwardOldestFirst)
{
    std::string log;
    DXFUndo undo;
    // This earlier step marks where the undo has to stop. The flag sits on the last event of a
    // step, so going back runs d, c, b and a and halts on meeting p's flag.
    undo.push(new LogEvent(&log, 'p', true));
    for (char n : {'a', 'b', 'c'})
        undo.push(new LogEvent(&log, n, false));
    undo.push(new LogEvent(&log, 'd', true));
    undo.undo();
    EXPECT_EQ(log, "uducubua");
    // The position counts the applied events, and here only p is left.
    EXPECT_EQ(undo.position(), 1u);
    log.clear();
    undo.redo();
    // Going forward ends after the event that carries the flag, so d itself is still run.
    EXPECT_EQ(log, "rarbrcrd");
    EXPECT_EQ(undo.position(), 5u);
    EXPECT_EQ(undo.state(), DXFUndo::CanUndo);
}

TEST(DXFUndo, RedoStopsAtATailWithoutStepEnd)
{
    std::string log;
    DXFUndo undo;
    // Neither event ends a step, so only the two ends of the history stop the undo and the redo.
    undo.push(new LogEvent(&log, 'a', false));
    undo.push(new LogEvent(&log, 'b', false));
    undo.undo();
    EXPECT_EQ(undo.position(), 0u);
    undo.redo();
    EXPECT_EQ(undo.position(), 2u);
    EXPECT_EQ(undo.state(), DXFUndo::CanUndo);
}

TEST(DXFUndo, PushAfterUndoDropsTheTailLastFirst)
{
    std::string log;
    {
        // The inner scope destroys the history while the log is still there to be read.
        DXFUndo undo;
        undo.push(new LogEvent(&log, 'a', true));
        undo.push(new LogEvent(&log, 'b', false));
        undo.push(new LogEvent(&log, 'c', true));
        undo.undo();
        log.clear();
        undo.push(new LogEvent(&log, 'd', true));
        // The undo took back b and c as one step. The push then deletes these two, newest first,
        // before d takes their place.
        EXPECT_EQ(log, "~c~b");
        EXPECT_EQ(undo.events().size(), 2);
        log.clear();
    }
    // The destructor deletes in the order of the list, the opposite of the way a tail is dropped.
    EXPECT_EQ(log, "~a~d");
}

TEST(DXFUndo, MoveAndSelectionEventsReselect)
{
    DXFGroup group(nullptr, QString());
    auto* shape = new DXFShape(new DXFLine(DxfLineData{0, 0, 0, 1, 0, 0}), &group);
    DXFUndo undo;
    // A push only records an event and does not run it, so the shape has to be moved by hand
    // first.
    shape->moveBy(2, 3);
    undo.push(new DXFMoveEvent(shape, 2, 3, false));
    // Records a change from not selected to selected. It does not end the step; the dummy event
    // after it does, and has no other effect.
    undo.push(new DXFSelectionEvent(shape, false, true, false));
    undo.push(new DXFDummyEvent);
    shape->setSelected(true);
    undo.undo();
    // Undone newest first: the selection goes back to false, then the move selects again.
    EXPECT_TRUE(shape->isSelected());
    // The box returns from 2 to 0 in x, and the redo takes it to 0 + 3 in y.
    EXPECT_DOUBLE_EQ(shape->getBoundingBox().minX, 0);
    undo.redo();
    EXPECT_DOUBLE_EQ(shape->getBoundingBox().minY, 3);
    EXPECT_TRUE(shape->isSelected());
}

// Each geometric event applied, undone and redone: the box comes back each time.
TEST(DXFUndo, GeometricEventsReturnTheBox)
{
    struct Case {
        // Changes the shape and returns the event that matches the change, which ends its step.
        std::function<DXFUndoEvent*(DXFShape*)> apply;
        const char* label;
    };
    const Case cases[] = {
        {[](DXFShape* s) {
             s->flip(4, DoublePoint::X);
             return new DXFFlipEvent(s, 4, DoublePoint::X, true);
         },
         "flip about x = 4"},
        {[](DXFShape* s) {
             s->rotate(DoublePoint(1, 1), 0.5);
             return new DXFRotateEvent(s, DoublePoint(1, 1), 0.5, true);
         },
         "rotate about (1, 1)"},
    };
    for (const Case& c : cases) {
        DXFGroup group(nullptr, QString());
        auto* shape = new DXFShape(new DXFLine(DxfLineData{0, 0, 0, 2, 1, 0}), &group);
        DXFUndo undo;
        undo.push(c.apply(shape));
        // The box after the change is remembered instead of worked out, so the test covers the way
        // back and forth, not the place the shape moves to.
        const DoubleRect moved = shape->getBoundingBox();
        undo.undo();
        DoubleRect box = shape->getBoundingBox();
        EXPECT_NEAR(box.minX, 0, 1e-9) << c.label;
        EXPECT_NEAR(box.maxX, 2, 1e-9) << c.label;
        EXPECT_NEAR(box.maxY, 1, 1e-9) << c.label;
        // No line here selects the shape; the undo itself does.
        EXPECT_TRUE(shape->isSelected()) << c.label;
        undo.redo();
        box = shape->getBoundingBox();
        EXPECT_NEAR(box.minX, moved.minX, 1e-9) << c.label;
        EXPECT_NEAR(box.maxY, moved.maxY, 1e-9) << c.label;
    }
}

TEST(DXFUndo, BoardResizeUndone)
{
    DXFBoard board(nullptr, QString(), DoubleRect{1, 1, 3, 4}, 0, 0);
    DXFUndo undo;
    // A resize sets width and height and keeps the lower corner, so the upper one goes to 1 + 10 =
    // 11. The event gets both boxes, the old one for the undo and the new one for the redo.
    board.resize(10, 10);
    undo.push(new DXFResizeBoardEvent(&board, DoubleRect{1, 1, 3, 4}, DoubleRect{1, 1, 11, 11}, true));
    undo.undo();
    EXPECT_DOUBLE_EQ(board.getBoundingBox().maxX, 3);
    EXPECT_DOUBLE_EQ(board.getBoundingBox().maxY, 4);
    undo.redo();
    EXPECT_DOUBLE_EQ(board.getBoundingBox().maxX, 11);
}

} // namespace
