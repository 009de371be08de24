// The relief the face render draws: scaling to the extent, the rotary
// flattening and its refusal (shown once, on the GUI thread, undoable), the
// tilt's rise set without events on a worker thread, and the phase log.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingHost.h"
#include "carving/Cut.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

namespace transformedrelieftest {

namespace {

// Every cell holds the same value, so the tests depend on the pattern's size and settings and not
// on its shape. The cast to size_t comes before the multiplication, which keeps the product out of
// int range limits.
Pattern flatPattern(int w, int h)
{
    std::vector<float> cells(size_t(w) * h, 524288.0f);
    Pattern p(QStringLiteral("Relief"), w, h, cells.data(), 1048576, 0, 0, 0, 0);
    p.body->rise = 0.25f;
    return p;
}

// Records the catalogue messages shown and the thread they were shown on.
class HostRecorder : public CarvingHost {
public:
    int currentTool() const override { return NoTool; }
    QImage actionIcon(const QString&, int, int) const override { return QImage(); }
    void information(int id) override
    {
        shown.append(id);
        // Appended in step with the id above, so entry i of both lists describes the same call. It
        // needs a live QCoreApplication, whose thread counts as the GUI thread.
        onGui.append(QThread::currentThread() == QCoreApplication::instance()->thread());
    }
    void editText() override {}
    bool scaleCarvings(const QList<Carving*>&, double, Undo*) override { return false; }
    void refreshCarvingList() override {}

    QList<int> shown;
    QList<bool> onGui;
};

class TransformedRelief : public ::testing::Test {
protected:
    void SetUp() override { CarvingHost::setInstance(&host); }
    void TearDown() override
    {
        // The host is withdrawn before the carvings are destroyed, and the instance pointer never
        // outlives the fixture's host.
        CarvingHost::setInstance(nullptr);
        owned.clear();
    }
    Carving* relief(double x, double y, double w, double h, const Pattern& p)
    {
        auto* c = new Carving(&board, 0, p, x, y, w, h, 0);
        // The fixture owns the carving from here on, so a test must not delete it.
        owned.emplace_back(c);
        return c;
    }
    int events(int code) const
    {
        int n = 0;
        for (const UndoEvent* e : board.history->events)
            n += e->code == code;
        return n;
    }

    HostRecorder host;
    TestBoard board; // 1536 x 1024
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(TransformedRelief, ScaledToTheExtent)
{
    // 40 x 20 cells grow three times in both directions to 120 x 60.
    Carving* c = relief(10, 10, 120, 60, flatPattern(40, 20));
    const Pattern w = c->transformed();
    EXPECT_EQ(w.width(), 120);
    EXPECT_EQ(w.height(), 60);
    // A carving with an empty pattern must come back without a body.
    Carving* none = relief(10, 10, 120, 60, Pattern());
    EXPECT_EQ(none->transformed().body, nullptr);
}

TEST_F(TransformedRelief, TooWideToFlattenIsRefusedOnceOnTheGuiThread)
{
    board.rotary = true;
    Carving* c = relief(0, 0, 800, 100, flatPattern(80, 10)); // more than half of 1536
    c->flattened = true;
    board.history->checkPoint(QStringLiteral("Placed"));
    // Counted after the check point, so only what transformed() adds would show as a difference.
    const qsizetype before = board.history->events.size();
    // Two refusals in a row on the worker must lead to a single message.
    std::thread worker([&] {
        c->transformed();
        c->transformed();
    });
    // Joining first means the checks below read the carving and the history without racing the
    // worker.
    worker.join();
    EXPECT_TRUE(c->flattened) << "nothing changes off the GUI thread";
    EXPECT_EQ(board.history->events.size(), before);
    EXPECT_TRUE(host.shown.isEmpty());

    // Runs what the worker left queued for this thread; until then neither the message nor the
    // cleared flag may appear.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.shown, QList<int>{5});
    EXPECT_EQ(host.onGui, QList<bool>{true});
    EXPECT_FALSE(c->flattened);
    EXPECT_EQ(events(Carving::FlattenedEvent), 1);
    // Closes the step that holds the flattening event, so the undo below reverts it and the flag
    // is set again.
    board.history->checkPoint(QStringLiteral("Render"));
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_TRUE(c->flattened);
}

TEST_F(TransformedRelief, FlatteningWrapsOntoTheCylinder)
{
    board.rotary = true;
    // 200 is below the limit of 768, half the board's width, so flattening goes ahead with no
    // message. The changed name shows that this path was taken.
    Carving* c = relief(0, 0, 200, 50, flatPattern(200, 50));
    c->flattened = true;
    const Pattern w = c->transformed();
    EXPECT_EQ(w.name, QStringLiteral("Flattened"));
    EXPECT_EQ(w.width(), 200);
    EXPECT_EQ(c->renderSurfaceHeight, 32) << "the cut depth";
    EXPECT_TRUE(host.shown.isEmpty());
}

TEST_F(TransformedRelief, TiltRiseIsSetWithoutEventsOnAWorker)
{
    Carving* c = relief(10, 10, 100, 100, flatPattern(100, 100));
    c->hTiltAngle = 10;
    // A one-shot request: transformed() clears it even on a worker thread.
    c->setRiseOnce = true;
    const qsizetype before = board.history->events.size();
    std::thread worker([&] { c->transformed(); });
    worker.join();
    // Delivers anything the worker might have queued, so a late event would also be caught by the
    // count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(board.history->events.size(), before);
    EXPECT_FALSE(c->setRiseOnce);
}

TEST_F(TransformedRelief, PhasesLoggedOnlyWhenAsked)
{
    Carving* c = relief(10, 10, 100, 50, flatPattern(40, 20));
    // Cleared first, so a value inherited from the environment cannot spoil the silent case.
    qunsetenv("HB_TRANSFORM_PHASES");
    {
        LogCapture log;
        c->transformed();
        EXPECT_FALSE(log.contains(QStringLiteral("  TF "))) << log.lines().join('\n').toStdString();
    }
    // Set between two calls in one process, so transformed() has to notice the change and not keep
    // an earlier answer.
    qputenv("HB_TRANSFORM_PHASES", "1");
    {
        LogCapture log;
        c->transformed();
        EXPECT_TRUE(log.contains(QStringLiteral("  TF Relief"))) << log.lines().join('\n').toStdString();
    }
    // The environment belongs to the whole process, so it is cleared again for the tests that
    // follow.
    qunsetenv("HB_TRANSFORM_PHASES");
}

} // namespace transformedrelieftest
