/*
 * Checks the notes window against a board held in memory. Text set in the editor goes straight to
 * the board through setNotes and marks its Undo as modified without adding a step. notesChanged
 * reports only the change between having notes and having none. showFor keeps one window for each
 * board, and that window goes away with the board.
 */
#include "widgets/NotesDialog.h"

#include "core/Undo.h"
#include "core/NotesBoard.h"
#include "widgets/NotesEdit.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Stands in for a real board, with public members that the tests set and read directly. The undo
// history is null unless a test supplies one, and the window has to work without it.
class FakeBoard : public NotesBoard {
public:
    QString notes() const override { return m_notes; }
    void setNotes(const QString& notes) override { m_notes = notes; }
    QString filePath() const override { return m_path; }
    Undo* undoHistory() const override { return m_undo; }

    QString m_notes;
    QString m_path;
    Undo* m_undo = nullptr;
};

} // namespace

TEST(NotesDialog, EditsMarkTheBoardModifiedWithoutAnUndoStep)
{
    FakeBoard board;
    Undo undo(10);
    board.m_undo = &undo;
    board.m_notes = QStringLiteral("walnut");
    auto* dialog = NotesDialog::showFor(&board, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->editor()->toPlainText(), "walnut");
    EXPECT_FALSE(undo.modified); // loading marks nothing

    dialog->editor()->setPlainText(QStringLiteral("  walnut, 1/4\" bit\n"));
    EXPECT_EQ(board.m_notes, "  walnut, 1/4\" bit\n"); // kept exactly as typed
    EXPECT_TRUE(undo.modified);
    // Modified is set, but there must be nothing for the user to undo.
    EXPECT_TRUE(undo.events.isEmpty());
    EXPECT_FALSE(undo.canUndoState);
    dialog->close();
}

TEST(NotesDialog, NotesChangedOnlyBetweenEmptyAndNonEmpty)
{
    FakeBoard board;
    Undo undo(10);
    board.m_undo = &undo;
    auto* dialog = NotesDialog::showFor(&board, nullptr);
    QSignalSpy spy(dialog, &NotesDialog::notesChanged);

    // Text of nothing but white space is stored as an empty string, though text with real content
    // keeps its outer spaces. The board still counts as modified, but it goes from empty to empty
    // and so no signal is sent.
    dialog->editor()->setPlainText(QStringLiteral("   \n "));
    EXPECT_TRUE(board.m_notes.isEmpty());
    EXPECT_TRUE(undo.modified);
    EXPECT_EQ(spy.count(), 0);

    dialog->editor()->setPlainText(QStringLiteral("  x"));
    ASSERT_EQ(spy.count(), 1);
    // The argument tells whether the board now has notes.
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    dialog->editor()->setPlainText(QStringLiteral("oak"));
    EXPECT_EQ(spy.count(), 1);

    dialog->editor()->clear();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    dialog->close();
}

TEST(NotesDialog, OneWindowPerBoardClosedWithItsBoard)
{
    // Created on the heap so that it can be deleted while its window is open; the QPointer then
    // shows whether the window went too.
    auto* board = new FakeBoard;
    board->m_path = QStringLiteral("/tmp/Shelf Sign.v2.hbp");
    FakeBoard other;
    QPointer<NotesDialog> first = NotesDialog::showFor(board, nullptr);
    // Only the last suffix is cut, so the ".v2" inside the name stays.
    EXPECT_EQ(first->windowTitle(), "Project Notes - Shelf Sign.v2");
    EXPECT_EQ(NotesDialog::showFor(board, nullptr), first.data());
    NotesDialog* second = NotesDialog::showFor(&other, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(second->windowTitle(), "Project Notes");
    EXPECT_EQ(NotesDialog::showFor(nullptr, nullptr), nullptr);

    // Saved under a new name: a second showFor shows it.
    board->m_path = QStringLiteral("/tmp/Gate.hbp");
    NotesDialog::showFor(board, nullptr);
    EXPECT_EQ(first->windowTitle(), "Project Notes - Gate");

    delete board;
    // Deferred deletions wait for an event loop, and none is running here, so they are carried out
    // by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new board at the same address gets a fresh window.
    FakeBoard third;
    NotesDialog* fresh = NotesDialog::showFor(&third, nullptr);
    // Text left from an earlier board must not show up here.
    EXPECT_TRUE(fresh->editor()->toPlainText().isEmpty());
    EXPECT_FALSE(fresh->notice()->isVisible()); // the dictionary loaded
    fresh->close();
}
