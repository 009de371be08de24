#include "app/AppWindow.h"
#include "app/Startup.h"
#include "core/Version.h"

#include "support/LogCapture.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class CleanupWindow : public AppWindow {
public:
    QWidget* widget() override { return &shown; }
    void cleanup() override { cleaned = true; qDebug("test window: cleanup"); }
    bool fileOpen(const QString&, bool, bool, double, double) override { return true; }
    void processIpcOpenRequest(IpcRequestMode, QList<QString>&) override {}
    void userNotify() override {}
    QWidget shown;
    bool cleaned = false;
};

// Gives the first line that begins with the text, or -1 when none does.
qsizetype indexOf(const QStringList& lines, const QString& start)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(start))
            return i;
    }
    return -1;
}

} // namespace

TEST(Shutdown, LinesInTheirOrder)
{
    CleanupWindow window;
    LogCapture log;
    Startup::shutdown(7, &window, false);
    EXPECT_TRUE(window.cleaned);
    const QStringList lines = log.lines();
    const QStringList order{
        "shutdown: event loop returned rc=7, listener down",
        "test window: cleanup",
        "shutdown: cleanup done",
        "shutdown: still running: pixmapCleanup=0 fontGenerator=0 threadPool=0",
        "shutdown: exiting (static teardown next)",
    };
    // Starting at -1 lets a first match at 0 pass, while a missing line, also -1, fails the
    // greater-than check below, as does a line logged before its predecessor.
    qsizetype last = -1;
    for (const QString& line : order) {
        const qsizetype at = indexOf(lines, line);
        EXPECT_GT(at, last) << line.toStdString() << "\n" << lines.join('\n').toStdString();
        last = at;
    }
    EXPECT_EQ(lines.last(), "shutdown: exiting (static teardown next)");
}

TEST(Startup, VersionBanner)
{
    const QString banner = Startup::versionBanner(true);
    EXPECT_TRUE(banner.startsWith(QStringLiteral("Hobbelstane Version %1 Beta Build %2\n")
                                      .arg(Version::s_version)
                                      .arg(Version::s_buildNum)));
    EXPECT_TRUE(banner.contains("\nBuild stamp: "));
    EXPECT_FALSE(Startup::versionBanner(false).contains("Beta"));
}
