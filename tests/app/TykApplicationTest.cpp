/*
 * Exercises the application object through Qt's own event delivery: file-open events sent to qApp,
 * and exceptions thrown out of an event handler. The file tests share the m_filesToOpen list and
 * the AppWindow instance: without an instance a path waits in the list, with one it opens at once.
 * The fixture clears both around each test. The exception tests judge the outcome by what
 * sendEvent returns, which boxes were shown and whether an open window stays visible.
 */
#include "app/AppWindow.h"
#include "app/TykApplication.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class RecordingWindow : public AppWindow {
public:
    QWidget* widget() override { return &shown; }
    void cleanup() override {}
    bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double w, double h) override
    {
        opened << path;
        // Checked inside the fake, so a path that reaches the window with other arguments fails
        // the test that sent it.
        EXPECT_TRUE(rememberFolder);
        EXPECT_FALSE(asTemplate);
        EXPECT_EQ(w, 0.0);
        EXPECT_EQ(h, 0.0);
        return true;
    }
    void processIpcOpenRequest(IpcRequestMode, QList<QString>&) override {}
    void userNotify() override {}

    QWidget shown;
    QStringList opened;
};

void sendFileOpen(const QString& path)
{
    QFileOpenEvent event(path);
    QCoreApplication::sendEvent(qApp, &event);
}

class Thrower : public QObject {
public:
    std::function<void()> action;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            action();
        return QObject::event(e);
    }
};

// Accepts every message box that shows, remembering their titles.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        // The timer keeps firing in the event loop a box runs, so the box is accepted and its
        // title noted while deliver is still on the stack. The tests can therefore read the titles
        // as soon as deliver returns.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    titles << box->windowTitle();
                    box->accept();
                }
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList titles;
};

bool deliver(Thrower& t)
{
    QEvent event(QEvent::User);
    return QCoreApplication::sendEvent(&t, &event);
}

class TykApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_filesToOpen.clear();
        AppWindow::setInstance(nullptr);
    }
    void TearDown() override
    {
        AppWindow::setInstance(nullptr);
        m_filesToOpen.clear();
    }
};

} // namespace

TEST_F(TykApplicationTest, ApplicationObjectIsOurs)
{
    EXPECT_NE(dynamic_cast<TykApplication*>(qApp), nullptr);
}

TEST_F(TykApplicationTest, FilesBeforeTheWindowWaitAfterTheCommandLineInOrder)
{
    m_filesToOpen << "/cmd/line.hbp";
    sendFileOpen("/desk/one.hbp");
    openFile("/desk/two.hbp");
    EXPECT_EQ(m_filesToOpen, (QList<QString>{"/cmd/line.hbp", "/desk/one.hbp", "/desk/two.hbp"}));
}

TEST_F(TykApplicationTest, FilesAfterTheWindowOpenAtOnce)
{
    RecordingWindow window;
    // The instance points at a local of this test; TearDown sets it back to null so that no later
    // test finds it.
    AppWindow::setInstance(&window);
    sendFileOpen("/desk/later.hbp");
    EXPECT_EQ(window.opened, QStringList{"/desk/later.hbp"});
    EXPECT_TRUE(m_filesToOpen.isEmpty());
}

TEST_F(TykApplicationTest, ThrownTextShowsOneExceptionBoxEachAndRunsOn)
{
    BoxAnswerer answers;
    QWidget open;
    open.show();
    Thrower t;
    t.action = [] { throw QString("bad value"); };
    EXPECT_FALSE(deliver(t));
    // The second delivery shows that the first exception left the application able to deliver
    // events and show a box again.
    EXPECT_FALSE(deliver(t));
    EXPECT_EQ(answers.titles, (QStringList{"Exception", "Exception"}));
    EXPECT_TRUE(open.isVisible());
}

TEST_F(TykApplicationTest, ThrownTextPointerIsFatalAndClosesAllWindows)
{
    BoxAnswerer answers;
    QWidget open;
    open.show();
    // Static, so that the lambda can use it without a capture and the thrown pointer still points
    // at a living string when it is caught.
    static QString text("broken");
    Thrower t;
    t.action = [] { throw &text; };
    EXPECT_FALSE(deliver(t));
    EXPECT_EQ(answers.titles, QStringList{"Fatal Error"});
    EXPECT_FALSE(open.isVisible());
}

TEST_F(TykApplicationTest, StandardExceptionIsLoggedWithoutABox)
{
    BoxAnswerer answers;
    Thrower t;
    t.action = [] { throw std::runtime_error("out of range"); };
    EXPECT_TRUE(deliver(t));
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.titles.isEmpty());
}
