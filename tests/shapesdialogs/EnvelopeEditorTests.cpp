// The envelope editor in a real main window: what OK, Reset and Cancel leave
// on the carving, the preview, the view's own event handling and what the
// window gets back when the panel closes.
#include "ShapeWindowTest.h"

#include "support/FlatViewPoint.h"

#include "board/BoardEditorLauncher.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/ToolsController.h"
#include "patterns/Pattern.h"
#include "shapes/Envelope.h"
#include "shapes/ShapeCarvingOps.h"
#include "shapes/dialogs/EnvelopeEditWidget.h"
#include "shapes/dialogs/EnvelopeEditWin.h"

#include <QContextMenuEvent>
#include <QResizeEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

// A flat pattern with every cell at 50. Widening w to size_t first keeps the product from
// overflowing an int.
Pattern relief(int w, int h)
{
    std::vector<float> cells(size_t(w) * h, 50.0f);
    return Pattern(QStringLiteral("Relief"), w, h, cells.data(), 0, 0, 0, 0, 0);
}

// Counts carvings at any depth. A group adds its contents but not itself, so a group of two beside
// a single carving gives 3, and an empty group adds nothing.
int carvingCount(const QList<CarvingNode*>& nodes)
{
    int n = 0;
    for (CarvingNode* node : nodes)
        n += node->type == CarvingNode::GroupNodeType ? carvingCount(static_cast<CarvingGroup*>(node)->children) : 1;
    return n;
}

class EnvelopeEditor : public ShapeWindowTest {
protected:
    MainForm* form = nullptr;
    Carving* carving = nullptr;

    void SetUp() override
    {
        ShapeWindowTest::SetUp();
        ShapeCarvingOps::install();
        form = &build();
        form->show();
        openDocument(*form);
        carving = new Carving(board.get(), 0, relief(60, 40), 10, 10, 60, 40, 0);
        carving->setSelected(true, false);
    }

    // The panel the board's route opened for the carving.
    EnvelopeEditWidget* openPanel()
    {
        // The launcher is a replaceable hook that may be empty. EXPECT_TRUE records a failure but
        // carries on, so the test after it is still needed to avoid calling an empty hook. Null
        // means that no panel was opened.
        EXPECT_TRUE(BoardEditorLauncher::envelopeEditor);
        if (!BoardEditorLauncher::envelopeEditor || !BoardEditorLauncher::envelopeEditor(carving))
            return nullptr;
        return form->findChild<EnvelopeEditWidget*>();
    }
    // Presses the button and lets the panel go through the event loop.
    void press(EnvelopeEditWidget* panel, QPushButton* button)
    {
        // A QPointer turns null when its widget is deleted, so it can show that the panel is
        // really gone when the panel pointer itself can no longer be used.
        QPointer<EnvelopeEditWidget> guard(panel);
        button->click();
        // The panel may still be read after the click because its deletion is only posted. Sending
        // the deferred deletes explicitly carries it out here, as the test never returns to an
        // event loop that would. After OK or Cancel the panel pointer is dead; Reset and Preview
        // leave it open.
        if (button == panel->buttonOk || button == panel->buttonCancel) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(guard.isNull());
        }
    }
    static void dragCorner(Envelope* e)
    {
        // Naming ConsPoint calls that class's set() directly, without virtual dispatch to a
        // derived version. The envelope carving is then updated by hand, since the corner was
        // moved outside the editor's own mouse handling.
        e->c[1]->ConsPoint::set(e->c[1]->x() + 15, e->c[1]->y() - 10, nullptr);
        e->envelopeCarving->updateVertices(false);
    }
};

TEST_F(EnvelopeEditor, OkKeepsAnEnvelopeOnlyWhenItDiffersFromThePlainRectangle)
{
    struct Case {
        const char* name;
        bool drag, reset, dragAfterReset, expectEnvelope;
    };
    const Case cases[] = {
        {"unchanged", false, false, false, false},
        {"dragged", true, false, false, true},
        {"dragged then reset", true, true, false, false},
        {"changed after reset", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one carving, so the envelope kept by an earlier case has to be cleared
        // for each to start from a plain rectangle.
        carving->setEnvelope(nullptr);
        EnvelopeEditWidget* panel = openPanel();
        ASSERT_TRUE(panel);
        Envelope* working = panel->envelope();
        ASSERT_TRUE(working && working->isValid());
        if (c.drag)
            dragCorner(working);
        if (c.reset)
            press(panel, panel->resetButton);
        if (c.dragAfterReset)
            dragCorner(working);
        press(panel, panel->buttonOk);
        EXPECT_EQ(carving->envelope != nullptr, c.expectEnvelope);
        if (c.expectEnvelope) {
            // The carving must take over the very envelope that was edited, not another with the
            // same shape.
            EXPECT_EQ(carving->envelope, working);
        }
    }
}

TEST_F(EnvelopeEditor, OkOnAnExistingEnvelopeKeepsTheCopyAndCancelKeepsTheOriginal)
{
    auto* original = new Envelope(carving);
    ASSERT_TRUE(original->isValid());
    carving->setEnvelope(original);

    EnvelopeEditWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    // The drag changes only the panel's working copy, so Cancel has nothing to undo on the
    // carving.
    dragCorner(panel->envelope());
    press(panel, panel->buttonCancel);
    EXPECT_EQ(carving->envelope, original);

    panel = openPanel();
    ASSERT_TRUE(panel);
    Envelope* copy = panel->envelope();
    EXPECT_NE(copy, original);
    // OK is pressed without a drag. On a carving with no envelope that would leave none, as in the
    // test above, but here the working copy replaces the one that was there.
    press(panel, panel->buttonOk);
    EXPECT_EQ(carving->envelope, copy);
}

TEST_F(EnvelopeEditor, PatternWithoutDataOpensNoPanel)
{
    // A pattern made from a name alone has no cells to bend. The launcher must refuse it and open
    // nothing, and must do the same for a null carving.
    auto* empty = new Carving(board.get(), 0, Pattern(QStringLiteral("Empty")), 10, 10, 40, 40, 0);
    ASSERT_TRUE(BoardEditorLauncher::envelopeEditor);
    EXPECT_FALSE(BoardEditorLauncher::envelopeEditor(empty));
    EXPECT_FALSE(form->findChild<EnvelopeEditWidget*>());
    EXPECT_FALSE(BoardEditorLauncher::envelopeEditor(nullptr));
}

TEST_F(EnvelopeEditor, PreviewTwiceLeavesOnePreviewCarving)
{
    EnvelopeEditWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    Board* envelopeBoard = panel->envelope()->board;
    dragCorner(panel->envelope());
    press(panel, panel->previewButton);
    press(panel, panel->previewButton);
    // The envelope carving and one preview.
    EXPECT_EQ(carvingCount(envelopeBoard->rootList(0)), 2);
    press(panel, panel->buttonCancel);
}

TEST_F(EnvelopeEditor, CornersCannotBeRemovedButAddedVerticesCan)
{
    EnvelopeEditWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    Envelope* e = panel->envelope();
    // The view answers for the particular corner vertices of its own envelope. Null is not one of
    // them, and the main board's view does not know them.
    for (const Vertex* corner : e->c)
        EXPECT_TRUE(panel->editView()->vertexRequired(corner));
    EXPECT_FALSE(panel->editView()->vertexRequired(nullptr));
    EXPECT_FALSE(view->vertexRequired(e->c[0])); // an ordinary board view keeps none
    press(panel, panel->buttonCancel);
}

TEST_F(EnvelopeEditor, ViewSwallowsContextMenusAndAResizeResetsZoomAndPan)
{
    EnvelopeEditWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    EnvelopeEditWin* edit = panel->editView();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    EXPECT_TRUE(edit->eventFilter(edit, &menu));

    ViewArea* area = panel->envelopeEditView;
    area->setZoomAndPan(area->scale() * 2, 30, 20);
    // Makes sure the pan really moved first; otherwise the final check for 0 would pass without
    // any reset.
    ASSERT_EQ(area->panX(), 30);
    // The event is handed straight to the filter with a new size 40 by 30 larger, so the reset is
    // tested without the widget being resized.
    QResizeEvent resized(QSize(edit->width() + 40, edit->height() + 30), edit->size());
    edit->eventFilter(edit, &resized);
    EXPECT_EQ(area->panX(), 0);
    press(panel, panel->buttonCancel);
}

TEST_F(EnvelopeEditor, TabSwitchHidesThePanelNeverTheWindowAndClosingRestoresIt)
{
    // Remembered before the panel opens, because closing must make this same window active again.
    BoardWin* before = form->activeWin();
    EnvelopeEditWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(form->documentTabs().tabWidget()->isVisible()); // the panel took the document tabs' place
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->isReadOnly());

    // Stands for switching to another tab. Only the panel may hide, as hiding the main window
    // along with it would leave the user with nothing on screen.
    panel->editView()->setShown(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(form->isVisible());
    panel->editView()->setShown(true);
    EXPECT_TRUE(panel->isVisible());

    press(panel, panel->buttonOk);
    EXPECT_TRUE(form->documentTabs().tabWidget()->isVisible());
    EXPECT_EQ(form->activeWin(), before);
    EXPECT_EQ(form->tools().currentTool(), 0);
    // The document was read-only while the panel was open, and would stay locked if closing did
    // not lift that.
    EXPECT_FALSE(before->isReadOnly());
}


TEST_F(EnvelopeEditor, ACornerFollowsARealMouseDrag)
{
    EnvelopeEditWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    EnvelopeEditWin* edit = panel->editView();
    // The size is settled and the view painted before any position is worked out, since a later
    // layout change would shift the corner away from the computed point.
    panel->resize(900, 700);
    QCoreApplication::processEvents();
    edit->repaint();
    QCoreApplication::processEvents();
    Vertex* corner = panel->envelope()->c[2];
    // Kept as numbers because the corner itself moves during the drag.
    const double x0 = corner->x(), y0 = corner->y();
    const QPoint from = flatViewPoint(edit, x0, y0);
    const QPoint to = from + QPoint(40, 30);
    ASSERT_TRUE(edit->rect().contains(from));
    QTest::mouseMove(edit, from);
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, from);
    // Moves in eight small steps, as a hand would, not in one jump. Multiplying before dividing
    // makes the last step land exactly on the target: (40, 30) * 8 / 8.
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(edit, from + (to - from) * i / 8, 10);
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, to, 10);
    QCoreApplication::processEvents();
    const BoardPixel at = edit->mapCoord(to.x(), to.y());
    // Proves that the corner moved at all. The two checks below then compare it with the board
    // position under the release point, allowing 3 units for rounding between view pixels and
    // board coordinates.
    EXPECT_GT(std::hypot(corner->x() - x0, corner->y() - y0), 10.0);
    EXPECT_NEAR(corner->x(), at.x, 3);
    EXPECT_NEAR(corner->y(), at.y, 3);
    press(panel, panel->buttonCancel);
}

} // namespace
