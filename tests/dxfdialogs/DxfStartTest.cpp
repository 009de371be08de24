// The DXF start screen offscreen: the samples it copies into the library, what each button
// hands over, and the sample drawing the build writes, opened, joined and split in the dialog.
#include "ScriptedPrompts.h"

#include "core/TykSettings.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"
#include "dxf/dialogs/DXFWinDialog.h"
#include "dxf/dialogs/DxfStart.h"
#include "widgets/Cursors.h"
#include "widgets/Help.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the browser: Qt calls the slot with each URL of a scheme it is registered for, and
// the URL is kept for the test to look at.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // Qt finds this slot at run time by the name given to setUrlHandler, so a rename here still
    // compiles but catches nothing.
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// Replaces any earlier content. The folder must exist beforehand, as QFile creates the file but
// not its directories.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A file that is missing or cannot be read gives an empty array, the same as an empty file, so
// compare against text that is not empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points the start screen at a temporary sample folder and answers its prompts. The folder setting
// is static and outlives a test, so TearDown resets it; that runs before the members, and with
// them the folder, are destroyed.
class StartScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        TykSettings().clear();
        DxfStart::setSampleSourceDir(source.path());
    }
    void TearDown() override { DxfStart::setSampleSourceDir(QString()); }

    QTemporaryDir source;
    ScriptedPrompts prompts;
};

TEST_F(StartScreen, OnlyLowerCaseDxfFilesAreSamplesAndAnExistingOneIsKept)
{
    put(source.filePath(QStringLiteral("Plan.DXF")), "capitals");
    put(source.filePath(QStringLiteral("notes.txt")), "text");
    put(source.filePath(QStringLiteral("sign.dxf")), "shipped");
    const QString library = TykSettings::libraryDir() + QStringLiteral("/samples");
    QDir().mkpath(library);
    // Written before the screen is built, because building it is what copies the samples; a copy
    // that overwrote would turn "mine" into "shipped".
    put(library + QStringLiteral("/sign.dxf"), "mine");
    auto* screen = new DxfStart;
    EXPECT_EQ(screen->samplePath(), library + QStringLiteral("/sign.dxf"));
    EXPECT_EQ(contents(screen->samplePath()), QByteArray("mine")) << "an existing sample stays";
    EXPECT_FALSE(QFileInfo::exists(library + QStringLiteral("/Plan.DXF")));
    QSignalSpy chosen(screen, &DxfStart::fileChosen);
    screen->action(DxfStart::Sample);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toString(), screen->samplePath());
    delete screen;
}

TEST_F(StartScreen, ButtonsHandOverTheChosenFileAndACancelNothing)
{
    put(source.filePath(QStringLiteral("sign.dxf")), "shipped");
    {
        QPointer<DxfStart> screen = new DxfStart;
        QSignalSpy chosen(screen.data(), &DxfStart::fileChosen);
        // No name is queued, so the scripted file dialog returns an empty string, which is how a
        // cancel looks to the screen.
        screen->action(DxfStart::Import);
        EXPECT_EQ(prompts.captions.last(), QStringLiteral("Import DXF File"));
        EXPECT_TRUE(chosen.isEmpty());
        // Runs pending deleteLater calls without an event loop, which lets the QPointer show that
        // the screen has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(screen.isNull()) << "every button ends the screen";
    }
    {
        auto* screen = new DxfStart;
        QSignalSpy chosen(screen, &DxfStart::fileChosen);
        prompts.names = {QStringLiteral("/plans/kept.dws")};
        screen->action(DxfStart::Resume);
        EXPECT_EQ(prompts.captions.last(), QStringLiteral("Load DXF Work Space"));
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("/plans/kept.dws"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        UrlCatcher catcher;
        // Both schemes are caught so that no real browser opens, and both are released before the
        // catcher leaves scope, since Qt would otherwise keep a pointer to it.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        auto* screen = new DxfStart;
        screen->action(DxfStart::Tutorials);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls.first().path(), QStringLiteral("/learning_guide"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the whole path on the sample: open, join, add a board, split. The count covers selected
// items only, and it is 2 straight after opening, so the items arrive selected. Joining adds three
// closed outlines to those two, which makes 5.
TEST(SampleDrawing, OpensJoinsAndSplitsOntoBoards)
{
    initCursors();
    ScriptedPrompts prompts;
    DXFWinDialog dialog;
    ASSERT_TRUE(dialog.open(QStringLiteral(HB_SAMPLE_DXF)));
    DXFModel* m = dialog.model();
    ASSERT_GE(m->unassignedList()->childItems().size(), 20);
    EXPECT_EQ(m->getNumClosedSelectedItems(), 2) << "the circle and the ellipse";
    m->selectAll(true);
    dialog.on_autoConnectButton_clicked();
    // Selects again after the join, so that the newly joined outlines are included in the count.
    m->selectAll(true);
    EXPECT_EQ(m->getNumClosedSelectedItems(), 5) << "the frame, the star and the rail joined";
    // A 12 x 9 in board over the left of the sign: the frame and rail are cut at its edge.
    m->selectAll(false);
    dialog.addBoard(DoublePoint(12, 12), 0, 0, false);
    DXFBoard* board = m->boards().first();
    board->moveTo(-0.5, -0.5);
    // The board was added with nothing selected; the split works on the selection, so everything
    // is selected again before it.
    m->selectAll(true);
    dialog.on_splitButton_clicked();
    EXPECT_FALSE(board->childItems().isEmpty());
    EXPECT_TRUE(dialog.okButton->isEnabled());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

} // namespace

#include "DxfStartTest.moc"
