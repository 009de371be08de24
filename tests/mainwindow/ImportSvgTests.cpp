// Import SVG and the SVG import against a recording reader and "My SVGs":
// the new project first, the preview, where the drawing lands and on which
// face, the warnings and errors, and what is kept in "My SVGs".
#include "MainFormFixture.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/providers/SvgImportProviders.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <functional>
#include <memory>

namespace importsvgtests {
namespace {

// Registered from construction to destruction. Each import leaves one entry in every one of the
// argument lists, so the same index, or last(), describes one call. No carvings are made: the
// tests look at what was asked for, not at a drawing.
class RecordingReader : public SvgImportProvider {
public:
    RecordingReader() { setInstance(this); }
    ~RecordingReader() override { setInstance(nullptr); }
    bool importSvg(Board* board, int face, Undo*, const Request& request, QString& messages,
                   QList<Carving*>&) override
    {
        boards << board;
        faces << face;
        paths << request.path;
        fills << request.fillResolving;
        // An import without a point is noted as (-1, -1), which keeps this list in step with the
        // others.
        atPoints << (request.at ? QPointF(request.at->x, request.at->y) : QPointF(-1, -1));
        // Set before during runs, so that a scripted read can replace the text, for instance with
        // its word about a cancel.
        messages = answer;
        if (during && !during(request, messages))
            return false;
        return succeed;
    }
    // Draws only "sized.svg"; the rules of what draws are the preview's own.
    QImage previewSvg(const QString& path, const QSize& size) override
    {
        // Noted before the name is looked at, so the list holds the files that were passed to the
        // reader, including those it draws nothing for.
        previewed << path;
        // The slash matters: "unsized.svg" ends in "sized.svg" as well and would otherwise get a
        // picture.
        if (!path.endsWith(QLatin1String("/sized.svg")))
            return {};
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return picture;
    }
    QStringList previewed;
    QList<Board*> boards;
    QList<int> faces;
    QStringList paths;
    QList<bool> fills;
    QList<QPointF> atPoints;
    QString answer;
    bool succeed = true;
    // The read itself, as a long one runs (none: it ends at once); false
    // fails the import with what it left in the messages.
    std::function<bool(const Request&, QString&)> during;
};

class RecordingMine : public UserSvgProvider {
public:
    RecordingMine() { setInstance(this); }
    ~RecordingMine() override { setInstance(nullptr); }
    // The answer is made up from the file name, "my:Rose.svg" for Rose.svg; an empty string says
    // that the file was not kept.
    QString addUserSvg(const QString& path) override
    {
        added << path;
        return keep ? QStringLiteral("my:") + QFileInfo(path).fileName() : QString();
    }
    void refreshMine() override { ++refreshed; }
    QStringList added;
    int refreshed = 0;
    bool keep = true;
};

class ImportSvg : public MainFormTest {
protected:
    // With a board open an import goes straight on instead of asking for a new project first. The
    // ASSERT ends just this helper and not the test that called it.
    void openBoard(MainForm& form)
    {
        form.documentTabs().createWin(form.imports().makeTracingBoard(12, 8, 0.75, QLatin1String(MachineTargets::_tarvishName)), nullptr, true);
        ASSERT_TRUE(form.activeWin() && form.activeWin()->board());
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        // The file is a local, so it is flushed and closed on return and the caller's path names a
        // complete file.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Answers the file dialog with `path`, noting the preview's state for
    // each file of `previews` first.
    void chooseFile(const QString& path, const QStringList& previews = {})
    {
        // Path and previews are captured by value: the callback runs later, when the dialog comes
        // up, and chooseFile has returned by then.
        prompts.answer(QDialog::Accepted, [this, path, previews](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_TRUE(files);
            title = files->windowTitle();
            filters = files->nameFilters();
            auto* preview = files->findChild<QLabel*>(QStringLiteral("svgPreview"));
            ASSERT_TRUE(preview);
            previewSize = preview->minimumSize();
            for (const QString& each : previews) {
                // Sends the signal that a change of selection would send, so the preview can be
                // tried on a folder or a missing file without clicking in the dialog. Its state is
                // noted at once, as its text or as "picture".
                emit files->currentChanged(each);
                shown << (preview->pixmap().isNull() ? preview->text() : QStringLiteral("picture"));
            }
            files->selectFile(path);
        });
    }

    // Reader and "My SVGs" are members and so are registered before a test builds its window. The
    // folder lives as long as the fixture and is removed with the files in it.
    QTemporaryDir files;
    ScriptedPrompts prompts;
    RecordingReader reader;
    RecordingMine mine;
    QString title;
    QStringList filters;
    QSize previewSize;
    QStringList shown;
};

const QByteArray Sized = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                         "<rect width=\"20\" height=\"10\" fill=\"black\"/></svg>";
const QByteArray Unsized = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"20\" height=\"10\"/></svg>";

TEST_F(ImportSvg, ActionAndPageButtonFollowTheReader)
{
    MainForm& form = build();
    EXPECT_TRUE(form.commands().action(QStringLiteral("Import SVG"))->isEnabled());
    auto* button = form.findChild<QToolButton*>(QStringLiteral("Import SVG"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    // The first window goes before the reader is taken out, and the second is built without one.
    m_form.reset();
    SvgImportProvider::setInstance(nullptr);
    MainForm& without = build();
    EXPECT_FALSE(without.commands().action(QStringLiteral("Import SVG"))->isEnabled());
    QString messages;
    // A board is opened so that the refusal below can only be about the reader; without one the
    // import would ask for a new project.
    openBoard(without);
    EXPECT_FALSE(without.imports().importSvgFromPath("x.svg", messages, false, nullptr, -1, false, QString()));
    EXPECT_EQ(messages, "This build cannot import SVG files.");
    // Puts the fixture's own reader back for the rest of the fixture's life.
    SvgImportProvider::setInstance(&reader);
}

TEST_F(ImportSvg, WithoutABoardANewProjectComesFirstAndItsCancelEndsTheCommand)
{
    MainForm& form = build();
    prompts.answer(QDialog::Rejected); // the new-board form
    form.imports().importSvgFile();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, "NewDialog");
    EXPECT_TRUE(reader.paths.isEmpty());

    QString messages;
    prompts.answer(QDialog::Rejected);
    EXPECT_FALSE(
        form.imports().importSvgFromPath(write("a.svg", Sized), messages, false, nullptr, -1, false, QString()));
    EXPECT_EQ(messages, "No board is open.");
    // One new-board form for each of the two attempts; neither goes on to a file dialog or an
    // error box.
    EXPECT_EQ(prompts.asked.size(), 2);
}

TEST_F(ImportSvg, PreviewShowsTheReadersPictureOfFilesOnly)
{
    MainForm& form = build();
    openBoard(form);
    const QString sized = write("sized.svg", Sized);
    chooseFile(sized, {files.path(), write("notes.svg", "plain words"), write("unsized.svg", Unsized), sized,
                       files.filePath("missing.svg")});
    form.imports().importSvgFile();
    EXPECT_EQ(title, "Import SVG File");
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters[0], "SVG Files (*.svg)");
    EXPECT_EQ(previewSize, QSize(240, 240));
    // In the order of the files given: the folder, plain text, a drawing without a size, the sized
    // drawing and the missing file. Three of the five got as far as the reader.
    EXPECT_EQ(shown, QStringList({"No preview", "No preview", "No preview", "picture", "No preview"}));
    // Neither the folder nor the missing file reached the reader.
    EXPECT_EQ(reader.previewed.size(), 3);
    ASSERT_EQ(reader.paths, QStringList({sized}));
    // The folder of the chosen file is remembered for the next SVG dialog.
    EXPECT_EQ(TykSettings().getLastDir(TykSettings::Svg), files.path());
}

TEST_F(ImportSvg, WarningsStillLandOnTheBoardAndInMySvgs)
{
    MainForm& form = build();
    openBoard(form);
    const QString path = write("Rose.svg", Sized);
    reader.answer = "2 shapes skipped";
    chooseFile(path);
    form.imports().importSvgFile();
    ASSERT_EQ(reader.paths, QStringList({path}));
    EXPECT_EQ(reader.boards[0], form.activeWin()->board());
    EXPECT_FALSE(reader.fills[0]);
    EXPECT_EQ(reader.atPoints[0], QPointF(-1, -1));
    EXPECT_EQ(mine.added, QStringList({path}));
    // The list of "My SVGs" is refreshed once, after the file was added.
    EXPECT_EQ(mine.refreshed, 1);
    // The file dialog is the first prompt and the warning the second, so a success with messages
    // still shows them.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].title, "Import Warnings");
    EXPECT_EQ(prompts.asked[1].text, "2 shapes skipped");

    // Not kept in "My SVGs": only the log line, no box of its own.
    mine.keep = false;
    reader.answer.clear();
    chooseFile(path);
    form.imports().importSvgFile();
    // The count stands still, as a file that was not kept gives the list nothing new to show.
    EXPECT_EQ(mine.refreshed, 1);
    // The third prompt is the second file dialog.
    EXPECT_EQ(prompts.asked.size(), 3);
}

TEST_F(ImportSvg, AFailureShowsTheReadersTextAndKeepsNothing)
{
    MainForm& form = build();
    openBoard(form);
    reader.succeed = false;
    reader.answer = "Not an SVG file";
    chooseFile(write("bad.svg", "garbage"));
    form.imports().importSvgFile();
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].title, "Import Error");
    EXPECT_EQ(prompts.asked[1].text, "Not an SVG file");
    EXPECT_TRUE(mine.added.isEmpty());

    // A cancelled file dialog asks nothing more.
    prompts.answer(QDialog::Rejected);
    form.imports().importSvgFile();
    // Three in all: the first file dialog, its error box and the cancelled dialog.
    EXPECT_EQ(prompts.asked.size(), 3);
    EXPECT_EQ(reader.paths.size(), 1);
}

TEST_F(ImportSvg, TheFaceShownIsTakenForANegativeOrMissingFace)
{
    MainForm& form = build();
    openBoard(form);
    const QString path = write("a.svg", Sized);
    // In each row the face shown, the face asked for and the one expected. Asking for 5 is
    // honoured while the board shows 3, but 6 is no face and gives way to the 2 that is shown. If
    // the shown face is itself out of range, as 7 is, face 0 is taken. Asking for 0 means face 0
    // and is not read as "none".
    struct Row {
        int shown;
        int asked;
        int expected;
    } rows[] = {{3, -1, 3}, {3, 5, 5}, {7, -1, 0}, {2, 6, 2}, {4, 0, 0}};
    for (const Row& r : rows) {
        form.activeWin()->selFaceIndex = r.shown;
        QString messages;
        const TykMath::Point2d at(30, 40);
        ASSERT_TRUE(form.imports().importSvgFromPath(path, messages, true, &at, r.asked, false, QString()));
        EXPECT_EQ(reader.faces.last(), r.expected) << r.shown << " " << r.asked;
        EXPECT_TRUE(reader.fills.last());
        EXPECT_EQ(reader.atPoints.last(), QPointF(30, 40));
    }
}

// The progress dialog shown over the window, if any.
QProgressDialog* shownProgress()
{
    // A dialog with a parent is still a window of its own and so is found here. Hidden ones are
    // passed over, since a progress dialog can exist for a while before it shows itself.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Either reader's read: one that ends quickly shows no dialog; a long one
// shows a window-modal dialog over the window, whose Cancel the read sees;
// the cancelled import fails with the reader's "Import canceled", and Import
// SVG shows no box for it.
TEST_F(ImportSvg, ALongReadShowsItsProgressAndItsCancelEndsTheImport)
{
    MainForm& form = build();
    openBoard(form);
    const QString path = write("long.svg", Sized);
    bool slow = false, seen = false, modal = false, canceled = false;
    QString shownTitle;
    // The script holds references to this test's locals while the reader belongs to the fixture
    // and outlives them, so it is taken out again on the last line.
    reader.during = [&](const SvgImportProvider::Request& request, QString& messages) {
        if (!request.progress)
            return true;
        // A slow read takes up to a hundred steps of 20 ms, about two seconds, unless it is
        // cancelled; a quick one runs through without a pause and should be over before a dialog
        // shows.
        for (int percent = 0; percent < 100 && !request.progress->wasCanceled(); ++percent) {
            request.progress->setValue(percent);
            // The dialog is examined and its Cancel clicked just the first time it is seen. The
            // loop's own condition then has to notice the cancel.
            if (QProgressDialog* d = shownProgress(); d && !seen) {
                seen = true;
                modal = d->windowModality() == Qt::WindowModal && d->parentWidget() == &form;
                shownTitle = d->windowTitle();
                if (auto* cancel = d->findChild<QPushButton*>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
            if (slow)
                QThread::msleep(20);
        }
        canceled = request.progress->wasCanceled();
        if (canceled)
            messages = QStringLiteral("Import canceled");
        return !canceled;
    };
    for (const bool fillResolving : {false, true}) {
        for (const bool long_ : {false, true}) {
            slow = long_;
            seen = modal = canceled = false;
            shownTitle.clear();
            QString messages;
            EXPECT_EQ(
                form.imports().importSvgFromPath(path, messages, fillResolving, nullptr, -1, false, QString()),
                !long_)
                << fillResolving << long_;
            EXPECT_EQ(seen, long_) << fillResolving << long_;
            EXPECT_EQ(canceled, long_) << fillResolving << long_;
            if (long_) {
                EXPECT_TRUE(modal) << fillResolving;
                EXPECT_EQ(shownTitle, "Import SVG");
                EXPECT_EQ(messages, "Import canceled");
            }
            // Once the import has returned no progress dialog may be left over the window, whether
            // the read ended or was cancelled.
            EXPECT_EQ(shownProgress(), nullptr) << fillResolving << long_ << ": the dialog stayed";
        }
    }
    // Through the command: the user's own cancel needs no word.
    seen = canceled = false;
    chooseFile(path);
    form.imports().importSvgFile();
    EXPECT_TRUE(canceled);
    // Just the file dialog: although the import fails, no error box follows a cancel.
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(mine.added.isEmpty());
    reader.during = {};
}

} // namespace
} // namespace importsvgtests
