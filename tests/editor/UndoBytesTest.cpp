// A board view command, then its undo: the board's saved bytes are those
// from before the command (what a saved file read back gives the user). The
// figures hold constraints, written in the file in the order they were made.
#include "EditorFixture.h"

#include "carving/CarvingGroup.h"
#include "constraints/Constraint.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "patterns/Pattern.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>

#include <gtest/gtest.h>

#include <functional>

namespace undobytestest {

namespace {

class UndoBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024, 128);
        view.setBoard(board);
        host.active = &view;
        auto* relief = new Carving(board, 0, Carving::PatternCarving);
        relief->pattern = Pattern(QStringLiteral("steps"));
        relief->pattern.body = new Pattern::Data(16, 12, nullptr, true);
        for (int i = 0; i < 16 * 12; ++i)
            relief->pattern.body->grid[i] = float(i % 16 / 4);
        kinds.append({"a relief", relief});
        kinds.append({"a rectangle", drawFigure(view, board, BoardTool::RectangleTool, {300, 100}, {500, 200})});
        kinds.append({"an outline", makeOutline(board, {{600, 100}, {700, 100}, {700, 200}}, true)});
        Carving* cutOut = drawFigure(view, board, BoardTool::RectangleTool, {800, 100}, {1000, 300});
        cutOut->setCutOut(true);
        kinds.append({"a cut-out", cutOut});
        auto* group = new CarvingGroup(board, 0, nullptr);
        drawFigure(view, board, BoardTool::RectangleTool, {100, 500}, {200, 600})->moveTo(group, nullptr);
        drawFigure(view, board, BoardTool::RectangleTool, {300, 500}, {400, 600})->moveTo(group, nullptr);
        kinds.append({"a group", group});
        board->undoHistory()->clear();
        QApplication::clipboard()->clear();
    }

    void select(const QList<CarvingNode*>& nodes)
    {
        board->clearSelected();
        for (CarvingNode* n : nodes)
            n->setSelected(true, false);
        view.selBoard = board;
        view.selFaceIndex = 0;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        return board->save(&fio) ? out : QByteArray("unsaved");
    }

    struct Kind {
        const char* name;
        CarvingNode* node;
    };
    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    QList<Kind> kinds;
};

// Each command with each kind selected (Make Group with it and the relief):
// it changes the board, and the undo gives back the bytes from before.
TEST_F(UndoBytes, EachCommandsUndoGivesBackTheSavedBoard)
{
    ASSERT_GT(Constraint::constraints().count, 0) << "the figures should hold constraints";
    struct Command {
        const char* name;
        std::function<void()> run;
        bool withRelief;
    };
    const Command commands[] = {
        {"Delete", [this] { view.editDelete(); }, false},
        {"Cut", [this] { view.editCut(); }, false},
        {"Make Group", [this] { view.makeGroup(); }, true},
    };
    for (const Command& command : commands) {
        for (const Kind& kind : std::as_const(kinds)) {
            if (command.withRelief && kind.node == kinds.first().node)
                continue;
            SCOPED_TRACE(std::string(command.name) + " with " + kind.name + " selected");
            QList<CarvingNode*> selection{kind.node};
            if (command.withRelief)
                selection.append(kinds.first().node);
            select(selection);
            const QByteArray before = bytes();
            Undo* history = board->undoHistory();
            const int position = history->position;
            command.run();
            ASSERT_GT(history->position, position) << "the command recorded nothing";
            ASSERT_NE(bytes(), before) << "the command changed nothing";
            view.editUndo();
            select(selection);
            EXPECT_EQ(bytes(), before);
        }
    }
}

// Edit Text hides the text while its dialog previews the new one; left by
// Cancel, a text the user had hidden is hidden still and the board is as it
// was, one that was shown is shown.
TEST_F(UndoBytes, EditTextGivesTheTextBackAsItWasShownOrHidden)
{
    auto* text = new Carving(board, 0, Carving::PatternCarving);
    text->pattern = Pattern(QStringLiteral("Hi"));
    text->pattern.body = new Pattern::Data(16, 12, nullptr, true);
    text->pattern.body->text = new QString(QStringLiteral("Hi"));
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        text->hide(hidden, false);
        select({text});
        const QByteArray before = bytes();
        host.opened.clear();
        view.editText();
        ASSERT_EQ(host.opened, QStringList{QStringLiteral("text")});
        EXPECT_EQ(text->hidden, hidden);
        select({text});
        EXPECT_EQ(bytes(), before);
    }
}

} // namespace

} // namespace undobytestest
