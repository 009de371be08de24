// Both dialogs as the main window keeps them: registered by the dialogs
// library, filled from the selection, run by "Cut Path" and "Place Tabs",
// and their results applied to the selected carvings.
#include "DialogRun.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/EditCommandsController.h"
#include "MainFormFixture.h"
#include "ShapeWindowTest.h"

#include "board/BoardCarvingInfo.h"
#include "board/BoardCarvingSteps.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "editor/BoardEditor.h"
#include "mainwindow/DocumentTabWidget.h"
#include "shapes/dialogs/CutOutDialog.h"
#include "shapes/dialogs/ShapesDialogs.h"
#include "shapes/dialogs/TabDialog.h"
#include "widgets/ViewArea.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ShapesWindow : public ShapeWindowTest {
protected:
    // A selected closed rectangle that is cut out, in board units.
    Carving* cutOutRectangle(double x, double y, double w, double h)
    {
        // outline() supplies the selected closed shape; switching on the cut-out gives it the cut
        // the tests below look up.
        Carving* c = outline(x, y, w, h);
        c->setCutOut(true);
        return c;
    }
};

TEST_F(ShapesWindow, TheWindowKeepsBothDialogs)
{
    MainForm& form = build();
    auto* cutOut =
        qobject_cast<CutOutDialog*>(form.sideDock().panel(QLatin1String(SideDockController::CutOutDialogKey)));
    auto* tabs = qobject_cast<TabDialog*>(form.sideDock().panel(QLatin1String(SideDockController::TabDialogKey)));
    // The cast gives null both for a missing panel and for one of another type, so this checks
    // registration and type together.
    ASSERT_NE(cutOut, nullptr);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(cutOut->parentWidget(), &form);
    EXPECT_EQ(tabs->parentWidget(), &form);
    EXPECT_TRUE(cutOut->isModal());
    // Installing twice registers once.
    ShapesDialogs::install();
    EXPECT_TRUE(PanelRegistry::has(QLatin1String(SideDockController::CutOutDialogKey)));
}

TEST_F(ShapesWindow, ChangingOnlyTheTabCountKeepsEachCutsPassDepthAndInset)
{
    MainForm& form = build();
    openDocument(form);
    Carving* first = cutOutRectangle(100, 100, 256, 128);
    Carving* second = cutOutRectangle(500, 100, 256, 128);
    Cut* a = BoardCarving::cutOf(first);
    Cut* b = BoardCarving::cutOf(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The two cuts differ in pass depth and inset but agree in tab count and spacing, so the
    // dialog has both mixed and shared values to show.
    a->cutMaxPassDepth = 8; // 1/16 in
    b->cutMaxPassDepth = 12;
    a->cutInset = 2;
    b->cutInset = 4;
    a->minimumTabs = b->minimumTabs = 2;
    a->tabSpacing = b->tabSpacing = 3;
    // The fields were written directly, so the window has to be refreshed before the dialog can
    // show them.
    BoardCarving::updateCarvingInfo(board.get(), &form.boardHost());

    auto* dialog =
        qobject_cast<CutOutDialog*>(form.sideDock().panel(QLatin1String(SideDockController::CutOutDialogKey)));
    ASSERT_NE(dialog, nullptr);
    // Values that differ among the selected cuts are shown blank. On OK a blank field must leave
    // each cut's own value alone; the shared count is shown as 2.
    EXPECT_EQ(dialog->maxPassDepthLineEdit->text(), QString());
    EXPECT_EQ(dialog->insetLineEdit->text(), QString());
    EXPECT_EQ(dialog->minimumTabsCombo->currentText(), "2");

    // Stays false if the dialog never appears, which the assertion after the command then catches.
    bool accepted = false;
    onNextModal<CutOutDialog>([&accepted](CutOutDialog* d) {
        d->minimumTabsCombo->setCurrentIndex(d->minimumTabsCombo->findText("3"));
        accepted = d->buttonOk->isEnabled();
        QTest::mouseClick(d->buttonOk, Qt::LeftButton);
    });
    // Blocks until the dialog is closed, so the callback above has to be armed first.
    form.carvingProperties().editCutoutActionActivated(true);
    ASSERT_TRUE(accepted);

    // Looked up again, so the checks do not rely on the cut objects surviving the change.
    a = BoardCarving::cutOf(first);
    b = BoardCarving::cutOf(second);
    EXPECT_EQ(a->minimumTabs, 3);
    EXPECT_EQ(b->minimumTabs, 3);
    // Still 8 and 12: neither cut took the other's value, nor zero from the blank field.
    EXPECT_DOUBLE_EQ(a->cutMaxPassDepth, 8);
    EXPECT_DOUBLE_EQ(b->cutMaxPassDepth, 12);
    EXPECT_DOUBLE_EQ(a->cutInset, 2);
    EXPECT_DOUBLE_EQ(b->cutInset, 4);
    EXPECT_EQ(a->tabSpacing, 3);
    EXPECT_GT(a->tabCount(), 0) << "the tabs are placed afresh";
}

TEST_F(ShapesWindow, PlaceTabsStartsFromAResetAndPlacesTabs)
{
    MainForm& form = build();
    openDocument(form);
    // A tab figure: a line segment with no cut of its own.
    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    // Two points and no closing make an open line, and nothing gives it a cut-out.
    for (QPointF p : {QPointF(100, 100), QPointF(200, 100)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setSelected(true, false);
    // Stops here if the figure does not qualify, since the command would then have nothing to
    // place tabs on.
    ASSERT_TRUE(c->canPlaceTabs());
    BoardCarving::updateCarvingInfo(board.get(), &form.boardHost());

    QStringList shown;
    onNextModal<TabDialog>([&shown](TabDialog* d) {
        shown << d->tabStyleComboBox->currentText() << d->tabWidthComboBox->currentText()
              << d->tabHeightComboBox->currentText() << d->tabDepthFractionEdit->text();
        QTest::mouseClick(d->buttonOk, Qt::LeftButton);
    });
    form.editCommands().placeTabsActionActivated();
    // The depth starts at the full thickness: 96 units at 128 per inch are 0.750.
    EXPECT_EQ(shown, (QStringList{"Wedge", "1/8", "1/8", "0.750"}));
    EXPECT_EQ(c->tabProfile(), int(Carving::TabWedge));
    // The chosen sizes reach the carving in board units, 1/8 in. as 16, and the depth goes from
    // 0.750 back to 96.
    EXPECT_DOUBLE_EQ(c->tabWidth, 16);
    EXPECT_DOUBLE_EQ(c->tabHeight, 16);
    EXPECT_DOUBLE_EQ(c->tabDepth, 96);
}

} // namespace
