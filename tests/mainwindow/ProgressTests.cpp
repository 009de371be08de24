// The status label, the progress bar and the poll of tracked background tasks,
// driven tick by tick through the status line's timer handler.
#include "MainFormFixture.h"
#include "mainwindow/StatusController.h"

#include "core/OfflineTask.h"
#include "mainwindow/MyProgressBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimerEvent>

namespace {

// A task that is never submitted: the test decides when it has ended and
// what it reports.
class FakeTask : public OfflineTask {
public:
    explicit FakeTask(QString text = QString()) : m_text(std::move(text)) {}
    bool run() override { return true; }
    void progress(unsigned* done, unsigned* total, QString* text) const override
    {
        OfflineTask::progress(done, total, text);
        *text = m_text;
    }
    void end() { state = OK; }

private:
    QString m_text;
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

class Progress : public MainFormTest {
protected:
    MainForm& form() { return m_form ? *m_form : build(); }
    MyProgressBar* bar() { return form().status().progressBar(); }
    void tick()
    {
        ASSERT_NE(form().status().taskTimerId(), 0);
        QTimerEvent event(form().status().taskTimerId());
        QCoreApplication::sendEvent(&form().status(), &event);
    }
    void expectIdle()
    {
        EXPECT_EQ(bar()->value(), 0);
        EXPECT_TRUE(bar()->ownText().isEmpty());
        EXPECT_TRUE(form().status().trackedTasks().isEmpty());
        EXPECT_EQ(form().status().taskTimerId(), 0);
    }
};

} // namespace

TEST_F(Progress, OneTaskShowsWorkingUntilTheTickAfterItEnds)
{
    FakeTask task;
    form().status().trackTask(&task);
    tick();
    EXPECT_EQ(bar()->maximum(), 1);
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(bar()->ownText(), QStringLiteral("Working..."));

    task.end();
    tick();
    expectIdle();
}

TEST_F(Progress, TrackingATaskTwiceKeepsOneEntryAndOneTimer)
{
    FakeTask task;
    form().status().trackTask(&task);
    const int timer = form().status().taskTimerId();
    form().status().trackTask(&task);
    EXPECT_EQ(form().status().trackedTasks().size(), 1);
    EXPECT_EQ(form().status().taskTimerId(), timer);
    tick();
    EXPECT_EQ(bar()->maximum(), 1);
}

TEST_F(Progress, UntrackingTheOnlyTaskResetsAtTheNextTick)
{
    FakeTask task;
    form().status().trackTask(&task);
    tick();
    ASSERT_FALSE(bar()->ownText().isEmpty());
    form().status().untrackTask(&task);
    EXPECT_NE(form().status().taskTimerId(), 0);
    tick();
    expectIdle();
}

TEST_F(Progress, TheLastTextWinsAndEndedTasksStayCounted)
{
    FakeTask plain;
    FakeTask rendering(QStringLiteral("Rendering"));
    form().status().trackTask(&plain);
    form().status().trackTask(&rendering);
    tick();
    EXPECT_EQ(bar()->ownText(), QStringLiteral("Rendering..."));
    EXPECT_EQ(bar()->maximum(), 2);
    EXPECT_EQ(bar()->value(), 0);

    plain.end();
    tick();
    EXPECT_EQ(bar()->maximum(), 2);
    EXPECT_EQ(bar()->value(), 1);
    EXPECT_EQ(form().status().trackedTasks().size(), 2);

    rendering.end();
    tick();
    expectIdle();
}

TEST_F(Progress, ATaskFreedWhileTrackedIsDropped)
{
    FakeTask survivor;
    auto* deleted = new FakeTask;
    auto* released = new FakeTask;
    form().status().trackTask(deleted);
    form().status().trackTask(&survivor);
    form().status().trackTask(released);
    // An owner that forgot to untrack, and a task released unheld (it
    // deletes itself at once).
    delete deleted;
    released->remove();
    tick();
    ASSERT_EQ(form().status().trackedTasks().size(), 1);
    EXPECT_EQ(form().status().trackedTasks().first(), &survivor);
    EXPECT_EQ(bar()->maximum(), 1);
    EXPECT_EQ(bar()->ownText(), QStringLiteral("Working..."));
}

TEST_F(Progress, TheSameTextCostsNoRepaint)
{
    // The bar on a window of its own, so that its paints are counted as
    // they happen.
    MyProgressBar own(nullptr, 100);
    own.resize(200, 20);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QCoreApplication::processEvents();
    PaintCounter counter(&own);
    own.setOwnText(QStringLiteral("Rendering..."));
    EXPECT_EQ(counter.paints, 1); // at once, not queued
    own.setOwnText(QStringLiteral("Rendering..."));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);

    form().status().setProgressText(QStringLiteral("Rendering..."));
    EXPECT_EQ(bar()->ownText(), QStringLiteral("Rendering..."));
}

TEST_F(Progress, SetProgressSetsTheRangeThenTheValue)
{
    form().status().setProgress(30, 40);
    EXPECT_EQ(bar()->maximum(), 40);
    EXPECT_EQ(bar()->value(), 30);
    // A value above the old maximum still lands once the range allows it.
    form().status().setProgress(70, 80);
    EXPECT_EQ(bar()->value(), 70);
}

TEST_F(Progress, ClearStatusShowsReadyAndDropsTheTemporaryMessage)
{
    form().status().setStatus(QStringLiteral("Rendering face 2"));
    form().statusBar()->showMessage(QStringLiteral("Saved"));
    form().status().clearStatus();
    EXPECT_EQ(form().status().statusLabel()->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(form().statusBar()->currentMessage().isEmpty());
}

TEST_F(Progress, OtherTimersOfTheWindowKeepRunning)
{
    // A timer the window does not know (the base window's or the ribbon's)
    // must survive an event the window hands on.
    class TimerCounter : public QObject {
    public:
        int id = 0;
        int fired = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == id)
                ++fired;
            return false;
        }
    } counter;
    form().installEventFilter(&counter);
    counter.id = form().startTimer(5);
    QTimerEvent event(counter.id);
    QCoreApplication::sendEvent(&form().status(), &event);
    counter.fired = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.fired >= 2; }, 2000));
    form().killTimer(counter.id);
    form().removeEventFilter(&counter);
}
