// Requests from a second start through the real request queue, and the
// duplicate-vertex report after an open.
#include "FilesFixture.h"

#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "core/IpcRequest.h"
#include "core/IpcRequestQueue.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/MainFormRequestHandler.h"

#include <QFileInfo>

namespace {

// Collects the log lines while it lives.
class RequestLog {
public:
    // The line list is set before the handler is installed, so the first message already has a
    // place to go.
    RequestLog() { s_lines = &lines; s_previous = qInstallMessageHandler(&RequestLog::handle); }
    ~RequestLog()
    {
        // The former handler returns before the pointer is cleared, so messages logged afterwards
        // go to it again.
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    // Qt takes a plain function here, so the handler finds the living object's list through a
    // static pointer. It does not pass messages on to the former handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_lines)
            s_lines->append(text);
    }
    // There is one pair of these for the whole process, so only one RequestLog may live at a time.
    // A second one would take over the pointer of the first.
    static inline QStringList* s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// A request line as the queue receives it from an admitted second start.
QString admitted(IpcRequestMode mode, const QList<QString>& paths)
{
    // The same proof goes into the line and to admit, so the tests use a request that has passed
    // the real admission and not a string written by hand.
    const QByteArray proof = IpcRequest::proof("token", IpcRequest::challenge());
    QByteArray line = IpcRequest::openLine(proof, mode, paths);
    // Takes off the line's closing byte, which admit is not given.
    line.chop(1);
    return IpcRequest::admit(line, proof);
}

} // namespace

TEST_F(FilesTest, SecondStartOpensItsFilesInOrderThenBringsTheWindowForward)
{
    MainForm& form = build();
    // The comma and the space check that a path with such characters stays one path on its way
    // through the request.
    const QString a = path(QStringLiteral("a, first.tvn"));
    const QString b = path(QStringLiteral("b.tvn"));
    for (const QString& file : {a, b}) {
        Board* board = openNew(form);
        board->setNotes(file);
        // The last argument is false, which keeps these saves out of the recent list. The check
        // for an empty list at the end depends on it.
        ASSERT_TRUE(form.files().saveBoard(board, file, false));
    }
    // The higher index goes first, because closing page 0 would move the other page down to 0.
    closePage(1);
    closePage(0);
    form.showMinimized();

    // The window's request handler, as start-up makes it.
    MainFormRequestHandler handler(form.shell(), &DocumentFilesController::importCollection);
    IpcRequestQueue queue;
    queue.setHandler(&handler);
    const QString request = admitted(0, {a, b});
    ASSERT_FALSE(request.isEmpty());
    queue.enqueue(&request);
    // Handles the queued request at once, so the test need not wait in an event loop.
    queue.timeout();

    ASSERT_EQ(tabs(), 2);
    EXPECT_EQ(form.documentTabs().tabWidget()->tabText(0), QFileInfo(a).fileName());
    EXPECT_EQ(form.documentTabs().tabWidget()->tabText(1), QFileInfo(b).fileName());
    // The files open in order, so the last one named ends up active.
    EXPECT_EQ(form.activeWin()->board()->filePath(), b);
    EXPECT_FALSE(form.isMinimized());
    // Requests are not the user's own opens: nothing enters the recent list.
    EXPECT_TRUE(TykSettings().recentFilesList().isEmpty());
}

TEST_F(FilesTest, SecondStartModesThatDoNothingOnlyLog)
{
    MainForm& form = build();
    const QString pattern = path(QStringLiteral("in.ptn"));
    // The file exists but holds no pattern, so a case that names it fails for its mode or its
    // number of paths and not for a missing input.
    ASSERT_TRUE(write(pattern, "not a pattern"));
    struct Case {
        IpcRequestMode mode;
        QList<QString> paths;
        const char* line; // after "called with mode", or none
    };
    // With mode 4, one path or three leave no further line. Two paths get as far as reading the
    // first, and its absence is logged. The other rows end with one message each.
    const Case cases[] = {
        {4, {pattern}, nullptr},
        {4, {pattern, path(QStringLiteral("o.ptn")), path(QStringLiteral("p.ptn"))}, nullptr},
        {4, {path(QStringLiteral("missing.ptn")), path(QStringLiteral("o.ptn"))}, "Read of "},
        {3, {pattern}, "processIpcOpenRequest: invalid mode."},
        {7, {pattern}, "processIpcOpenRequest: invalid mode."},
        {1, {}, "processIpcOpenRequest: invalid mode."},
        {5, {}, "processIpcOpenRequest: test mode not implemented."},
    };
    // The window's request handler, as start-up makes it.
    MainFormRequestHandler handler(form.shell(), &DocumentFilesController::importCollection);
    IpcRequestQueue queue;
    queue.setHandler(&handler);
    for (const Case& c : cases) {
        // A fresh log for each case starts empty, and it gives the former handler back at the end
        // of the pass.
        RequestLog log;
        const QString request = admitted(c.mode, c.paths);
        queue.enqueue(&request);
        queue.timeout();
        const QString first = QStringLiteral("processIpcOpenRequest: called with mode: %1").arg(c.mode);
        ASSERT_FALSE(log.lines.isEmpty()) << c.mode;
        EXPECT_EQ(log.lines.first(), first);
        // Skips the first line, which is checked above, and keeps the lines that name the function
        // or report a failure. Other messages from Qt do not count. A line matching both filters
        // would be counted twice, so the expected messages match just one.
        const QStringList rest = log.lines.mid(1).filter(QStringLiteral("processIpcOpenRequest")) +
                                 log.lines.mid(1).filter(QStringLiteral(" failed"));
        if (c.line) {
            ASSERT_EQ(rest.size(), 1) << c.mode << " " << log.lines.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(rest.first().startsWith(QLatin1String(c.line))) << rest.first().toStdString();
        } else {
            EXPECT_TRUE(rest.isEmpty()) << log.lines.join(QLatin1Char('|')).toStdString();
        }
    }
    // The second path of mode 4 is where a result would be written, so none of the cases may have
    // created it.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o.ptn"))));
    EXPECT_EQ(tabs(), 0);
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(FilesTest, SetCurrentWindowOnlyTakesDocumentTabs)
{
    MainForm& form = build();
    openNew(form);
    openNew(form);
    QWidget* first = form.documentTabs().tabWidget()->widget(0);
    form.documentTabs().setCurrentWindow(first);
    EXPECT_EQ(form.documentTabs().tabWidget()->currentIndex(), 0);
    QWidget stranger;
    // Neither a widget without a tab nor null may move the current index away from 0.
    form.documentTabs().setCurrentWindow(&stranger);
    form.documentTabs().setCurrentWindow(nullptr);
    EXPECT_EQ(form.documentTabs().tabWidget()->currentIndex(), 0);
}

// ---- Duplicate vertices ----

class DuplicateTest : public FilesTest {
protected:
    // A project of `figures` open lines, each with its second vertex on the
    // spot of its first.
    QString project(int figures)
    {
        Board* board = newBoard();
        for (int i = 0; i < figures; ++i) {
            auto* c = new Carving(board, 0, Carving::VectorOutline);
            c->name = QStringLiteral("Line %1").arg(i);
            const double y = 64.0 * (i + 1);
            // Five vertices with the first two on one spot make one duplicate in each line, so the
            // number of figures is also the number of runs to report.
            for (QPointF p : {QPointF(128, y), QPointF(128, y), QPointF(256, y), QPointF(384, y), QPointF(512, y)}) {
                auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
                c->vertices().append(v);
                // The vertex is appended to the list directly, so its list mark is set here too.
                v->inList = true;
            }
            c->updateVertices(false);
        }
        const QString file = path(QStringLiteral("dups%1.tvn").arg(figures));
        QString error;
        // ASSERT cannot be used in a function that returns a value. After a failure the board is
        // still deleted, and the later open fails in the test itself.
        EXPECT_TRUE(ProjectFile::save(board, file, &error)) << error.toStdString();
        delete board;
        return file;
    }
    // Counts the vertices of carvings that stand directly in root list 0; those inside a group
    // would be left out.
    static int vertexCount(Board* board)
    {
        int count = 0;
        for (CarvingNode* node : board->rootList(0))
            if (auto* c = dynamic_cast<Carving*>(node))
                count += int(c->vertices().size());
        return count;
    }
};

TEST_F(DuplicateTest, ReportListsElevenRunsThenSaysMoreFollow)
{
    MainForm& form = build();
    // Eleven is the most the report lists and twelve is the first number beyond it, so the pair
    // pins the limit from both sides.
    for (int figures : {11, 12}) {
        // Both passes share one window and one record of prompts. Without this the second pass
        // would also find the first one's message.
        prompts().asked.clear();
        // The question comes up during the open, so its answer has to be waiting beforehand.
        prompts().answer(1); // Leave Them
        ASSERT_TRUE(form.fileOpen(project(figures), false, false, 0, 0));
        const auto asked = messages(4);
        ASSERT_EQ(asked.size(), 1) << figures;
        const QStringList lines = asked.first().text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList runs = lines.filter(QStringLiteral(" times"));
        EXPECT_EQ(runs.size(), 11) << figures;
        if (figures == 11) {
            EXPECT_TRUE(runs.contains(QStringLiteral("\t\"Line 0\"  (1, 0.5) 1 times")))
                << runs.join('|').toStdString();
        }
        // Compares two truth values, so the closing line must be missing with 11 figures and
        // present with 12.
        EXPECT_EQ(asked.first().text.endsWith(QStringLiteral("\t more follow ...\n")), figures == 12);
        EXPECT_EQ(asked.first().buttons, (QStringList{QStringLiteral("Remove Them"), QStringLiteral("Leave Them")}));
        Board* board = form.activeWin()->board();
        // The list of found duplicates is emptied even when the vertices stay: 55 remain for 11
        // figures and 60 for 12.
        EXPECT_TRUE(board->duplicateVertices.isEmpty());
        EXPECT_EQ(vertexCount(board), figures * 5);
    }
}

TEST_F(DuplicateTest, RemoveThemIsOneUndoStep)
{
    MainForm& form = build();
    prompts().answer(0); // Remove Them
    ASSERT_TRUE(form.fileOpen(project(3), false, false, 0, 0));
    Board* board = form.activeWin()->board();
    // Each of the three lines loses one of its five vertices, so 15 become 12.
    EXPECT_EQ(vertexCount(board), 3 * 4);
    EXPECT_TRUE(board->duplicateVertices.isEmpty());
    Undo* history = board->undoHistory();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->lastCheckPoint(), QStringLiteral("Remove Duplicate Vertices"));
    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_EQ(vertexCount(board), 3 * 5);
    // One undo restores all 15, and nothing is left to undo: the removal was a single step, and
    // opening the file added none.
    EXPECT_FALSE(history->canUndo(nullptr));
}
