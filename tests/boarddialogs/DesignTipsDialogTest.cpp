// The design tips window on real boards: its title and headers, applying
// tips as single undo steps, declining a change that would hide carvings,
// closing with its board, and carving names that look like markup.
#include "board/dialogs/DesignTipsDialog.h"

#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "patterns/Surface.h"
#include "support/NullRenderService.h"
#include "support/TestOutlines.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

Carving* box(Board* board, double x, double y, double w, double h)
{
    return TestOutlines::rectangle(board, 0, x, y, w, h);
}

// A texture whose Height is high enough for a tip.
Carving* texture(Board* board, double x, const QString& name)
{
    // Both textures of a test share y 10 and the 40 by 40 size, so x alone keeps them apart: at 10
    // and 100 they cover 10 to 50 and 100 to 140.
    Carving* c = box(board, x, 10, 40, 40);
    c->name = name;
    c->surface->type = Surface::TypeTexture;
    c->surface->style = 2;
    c->surface->interval = 0.5f;
    // With this flag off, rise is read as a percentage, which is what the Height tip looks at.
    // With it on, rise is a length and the carving gets no such tip.
    c->defaultCut->riseDimension = false;
    c->defaultCut->rise = 40;
    return c;
}

// Every visible carving of face 0 cuts its box to its depth, a shallower
// one standing up out of a deeper one.
class BoxRenderer : public NullRenderService {
public:
    // The renderer puts itself in as the shared instance and takes itself out in the destructor,
    // so no pointer to a destroyed renderer stays behind for the next test.
    BoxRenderer() { BoardRenderService::setInstance(this); }
    ~BoxRenderer() override { BoardRenderService::setInstance(nullptr); }
    void render(Board* board, bool, bool) override
    {
        FaceGrid& g = board->grids[0];
        // The whole grid goes back to 0 before anything is drawn. The loop below reads 0 as "not
        // cut yet", so depths left from an earlier render would otherwise mix with the new ones.
        std::fill(g.z.get(), g.z.get() + qsizetype(g.rows()) * g.columns(), 0.0f);
        for (Carving* c : DesignTips::allCarvings(board)) {
            if (c->hidden || c->face() != 0 || !c->currentCut)
                continue;
            int x, y, w, h;
            c->dimensionsRounded(&x, &y, &w, &h);
            const float d = float(c->currentCut->depth.value() * 16);
            // Rows and columns are clamped to the grid, so a box that hangs over the edge of the
            // face writes just the part that lies on it.
            for (int r = std::max(y, 0); r < std::min(y + h, g.rows()); ++r)
                for (int col = std::max(x, 0); col < std::min(x + w, g.columns()); ++col) {
                    float& z = g.z[qsizetype(r) * g.columns() + col];
                    // The first carving to reach a cell writes its depth, and later ones keep the
                    // smaller value, so the order of the carvings does not matter. Depths 16 and
                    // 10 give 256 and 160, and the overlap ends at 160 either way. With the outer
                    // one at 8 it ends at 128, and the inner one no longer shows.
                    z = z == 0 ? d : std::min(z, d);
                }
        }
    }
    int pocketFloorZ(const Board*, int, int) const override { return 0; }
};

// Answers the loss question from a preset and keeps what it was asked.
class AnsweringDialog : public DesignTipsDialog {
public:
    AnsweringDialog(Board* board, bool changeAnyway) : DesignTipsDialog(nullptr, board), answer(changeAnyway) {}
    QStringList asked;

protected:
    // Stands in for the question to the user, so a test runs without anyone to answer. Each call
    // is kept, which lets a test check how often it was asked as well as the wording.
    bool confirmLoss(const QString& title, const QString& text) override
    {
        asked.append(title + QLatin1Char('|') + text);
        return answer;
    }

private:
    bool answer;
};

// Members are destroyed in reverse order: the board goes first, while the history it points to and
// the renderer still exist. Keep the board declared last.
class DesignTipsWindow : public ::testing::Test {
protected:
    DesignTipsWindow() { board->setUndo(&history); }

    BoxRenderer renderer;
    Undo history{20};
    // The board has 32 units to the inch, so a depth of 16 is 0.5 in and a depth of 8 is 0.25 in.
    std::unique_ptr<Board> board = std::make_unique<Board>(32, 384, 256, 24, Board::Inches, QString(), false,
                                                           false, false, false);
};

} // namespace

TEST_F(DesignTipsWindow, TitleNamesTheSavedFile)
{
    DesignTipsDialog unsaved(nullptr, board.get());
    EXPECT_EQ(unsaved.windowTitle(), QStringLiteral("Design Tips"));
    // The name holds two dots on purpose: the title drops the folder and everything from the first
    // dot on, so ".v2" goes along with the extension.
    board->setFilePath(QStringLiteral("/projects/Front Gate.v2.hbp"));
    DesignTipsDialog saved(nullptr, board.get());
    EXPECT_EQ(saved.windowTitle(), QStringLiteral("Design Tips - Front Gate"));
    // A dialog without a board must still open, with the plain title.
    DesignTipsDialog none(nullptr, nullptr);
    EXPECT_EQ(none.windowTitle(), QStringLiteral("Design Tips"));
}

TEST_F(DesignTipsWindow, NothingToSuggestShowsOnlyTheStretch)
{
    DesignTipsDialog dialog(nullptr, board.get());
    EXPECT_EQ(dialog.headerLabel()->text(),
              QStringLiteral("<b>Nothing to suggest.</b><br>This project looks good to carve."));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.listWidget()->layout());
    ASSERT_TRUE(layout);
    // The one item in the layout is the stretch, so no row for a tip was added.
    ASSERT_EQ(layout->count(), 1);
    EXPECT_TRUE(layout->itemAt(0)->spacerItem());
}

TEST_F(DesignTipsWindow, AppliedTipsAreCountedAndEachUndoesInOneStep)
{
    Carving* a = texture(board.get(), 10, QStringLiteral("Bark"));
    Carving* b = texture(board.get(), 100, QStringLiteral("Sand"));
    a->defaultCut->riseDimension = true; // a length: no tip for it
    a->defaultCut->rise = 8;
    DesignTipsDialog dialog(nullptr, board.get());
    // One tip for two textures: the length on "Bark" takes it out, so index 0 is the tip for
    // "Sand".
    ASSERT_EQ(dialog.currentTips().size(), 1);
    EXPECT_EQ(dialog.headerLabel()->text(),
              QStringLiteral("<b>1 suggestion(s) for this project.</b><br>Nothing is changed unless you choose to "
                             "apply it."));
    dialog.applyTip(0);
    EXPECT_EQ(b->defaultCut->rise.value(), 20);
    // The check point carries the tip's own text, so the step to undo is named after the change it
    // takes back.
    EXPECT_EQ(history.lastCheckPoint(), QStringLiteral("Bring the Height of the texture on \"Sand\" down to 20%"));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(b->defaultCut->rise.value(), 40);
    EXPECT_FALSE(b->defaultCut->riseDimension);

    // Now both get a tip; apply them one after the other.
    a->defaultCut->riseDimension = false;
    a->defaultCut->rise = 50;
    // The carving was edited behind the dialog's back, so the tips have to be worked out again.
    // "Bark" now stands at 50 and "Sand" is back at 40 after the undo, which makes two.
    dialog.refresh();
    ASSERT_EQ(dialog.currentTips().size(), 2);
    dialog.applyTip(0);
    // Index 0 again, because the list is shorter after the first tip is applied and the remaining
    // one has moved up.
    dialog.applyTip(0);
    // Three, not two: the undo above put the Height back but did not lower the count.
    EXPECT_EQ(dialog.appliedCount(), 3);
    EXPECT_TRUE(dialog.currentTips().isEmpty());
    const QString done = QStringLiteral(
        "<b>Nothing further to suggest.</b><br>3 change(s) applied.  This project looks good to carve.");
    EXPECT_EQ(dialog.headerLabel()->text(), done);
    dialog.refresh();
    EXPECT_EQ(dialog.headerLabel()->text(), done);
    // Out of range: nothing happens.
    const qsizetype events = history.events.size();
    dialog.applyTip(5);
    dialog.applyTip(-1);
    // The number of events is compared because even a check point without a change would add to
    // the history.
    EXPECT_EQ(history.events.size(), events);
}

TEST_F(DesignTipsWindow, LeavingItAloneChangesNothingAndSetsNoCheckPoint)
{
    Bit bit(QStringLiteral("Deep"), Bit::Straight, 0.125f, 0, 0);
    bit.description.maxDepth = 1.0f;
    // The plaque covers 10 to 160 both ways and the star 40 to 60, so the star lies wholly inside
    // it.
    Carving* outer = box(board.get(), 10, 10, 150, 150);
    Carving* inner = box(board.get(), 40, 40, 20, 20);
    outer->name = QStringLiteral("Plaque");
    inner->name = QStringLiteral("Star");
    for (Carving* c : {outer, inner})
        c->defaultCut->bit = &bit;
    // The star shows because its depth of 10 is less than the plaque's 16. The tip brings the
    // plaque to 8, which is shallower than 10, and the star would vanish.
    outer->defaultCut->depth = 16; // 0.5 in
    inner->defaultCut->depth = 10;
    history.checkPoint(QStringLiteral("Earlier"));
    renderer.render(board.get(), false, false);

    // Declining has to come first: it leaves the plaque at 16, so the second round starts from the
    // same board and finds the same tip.
    for (const bool changeAnyway : {false, true}) {
        SCOPED_TRACE(changeAnyway);
        AnsweringDialog dialog(board.get(), changeAnyway);
        int index = -1;
        // The tip is looked up by carving and kind, since its place among the other tips is not
        // what is tested here.
        for (int i = 0; i < dialog.currentTips().size(); ++i)
            if (dialog.currentTips()[i].carving == outer && dialog.currentTips()[i].kind == DesignTip::Shallower)
                index = i;
        ASSERT_GE(index, 0);
        EXPECT_TRUE(dialog.currentTips()[index].hasItemsInside);
        // The list of event pointers is kept rather than its size, so an event swapped for another
        // would be noticed too.
        const QList<UndoEvent*> events = history.events;
        dialog.applyTip(index);
        ASSERT_EQ(dialog.asked.size(), 1);
        // The title and the start of the text are matched as one string. The 0.250 in is the
        // suggested depth, 8 units at 32 to the inch.
        EXPECT_TRUE(dialog.asked[0].startsWith(QStringLiteral(
            "This would hide part of the carving|Carving \"Plaque\" at 0.250 in would stop \"Star\"\n\nfrom showing")))
            << dialog.asked[0].toStdString();
        if (!changeAnyway) {
            EXPECT_EQ(history.events, events);
            EXPECT_EQ(outer->defaultCut->depth.value(), 16);
            EXPECT_EQ(dialog.appliedCount(), 0);
        } else {
            EXPECT_EQ(outer->defaultCut->depth.value(), 8);
            EXPECT_EQ(dialog.appliedCount(), 1);
        }
    }
    // The bit lives on this function's stack, while the board lives until the fixture is
    // destroyed. The cuts must let go of it before the function returns.
    for (Carving* c : {outer, inner})
        c->defaultCut->bit = nullptr;
}

TEST_F(DesignTipsWindow, ClosesWithItsBoard)
{
    QPointer<DesignTipsDialog> dialog = new DesignTipsDialog(nullptr, board.get());
    dialog->show();
    board.reset();
    // No event loop runs here, so a deletion put off until later would never happen by itself.
    // Delivering those events by hand lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(DesignTipsWindow, NamesMadeOfMarkupShowAsWritten)
{
    texture(board.get(), 10, QStringLiteral("<b>x</b>"));
    DesignTipsDialog dialog(nullptr, board.get());
    ASSERT_EQ(dialog.currentTips().size(), 1);
    const QList<QLabel*> labels = dialog.listWidget()->findChildren<QLabel*>();
    // The first label is rich text, so the carving's name has to arrive escaped. The second is
    // plain text and shows any markup as it is.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(),
              QStringLiteral("<b>Bring the Height of the texture on &quot;&lt;b&gt;x&lt;/b&gt;&quot; down to 20%</b>"));
    EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.listWidget()->findChildren<QPushButton*>().size(), 1);
}

// The tool window is put away as a user puts it away: by its Close button,
// by Escape and by its window's close; it goes (deleted with its close) and
// leaves the board as it was, with no step in its history.
TEST_F(DesignTipsWindow, CloseEscapeAndTheWindowsCloseEachPutItAway)
{
    texture(board.get(), 10, QStringLiteral("Tall"));
    // Saves the board into memory, so that everything a file would hold can be compared at once.
    auto saved = [&] {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        return board->save(&fio) ? out : QByteArray("unsaved");
    };
    const QByteArray before = saved();
    const int position = history.position;
    enum Way { CloseButton, Escape, WindowClose };
    for (const Way way : {CloseButton, Escape, WindowClose}) {
        SCOPED_TRACE(int(way));
        QPointer<DesignTipsDialog> dialog = new DesignTipsDialog(nullptr, board.get());
        dialog->show();
        // Mouse and key events are sent once the window is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        ASSERT_FALSE(dialog->currentTips().isEmpty());
        switch (way) {
        case CloseButton: {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            QPushButton* close = buttons->button(QDialogButtonBox::Close);
            ASSERT_TRUE(close && close->isEnabled());
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
            break;
        }
        case Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
        case WindowClose: dialog->close(); break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        // After a proper close the pointer is null and this does nothing. If the check above
        // failed, it removes the window so that the next way starts without it.
        delete dialog.data();
        EXPECT_EQ(saved(), before);
        // The saved bytes alone would not show a step added to the history, so its position is
        // checked as well.
        EXPECT_EQ(history.position, position);
    }
}
