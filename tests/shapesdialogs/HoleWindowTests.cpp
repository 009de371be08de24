// The hole and pocket dialogs as the running window reaches them: the drill
// edit of a metric hole keeps its size, a placing click makes the hole the
// armed dialog describes, the keyhole tool's answer, and a double click on a
// pocketed carving opens the dialog of "Pocket Region".
#include "DialogRun.h"
#include "mainwindow/MainFormEditorHost.h"
#include "mainwindow/EditCommandsController.h"
#include "MainFormFixture.h"
#include "ShapeWindowTest.h"

#include "board/BoardCarvingInfo.h"
#include "board/BoardCarvingSteps.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "compiler/PocketRegionData.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/OperationsController.h"
#include "shapes/dialogs/HoleDialogAdapters.h"
#include "shapes/dialogs/KeyholeDialog.h"
#include "shapes/dialogs/PocketRegionDialog.h"
#include "shapes/dialogs/ShapesDialogs.h"
#include "views/BoardPixel.h"
#include "views/BoardTool.h"
#include "widgets/ViewArea.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Adds one shortcut to the window fixture: the stock bit that the drill test both cuts with and
// expects to find unchanged. The tests share the fixture's view and board, which openDocument()
// fills, so nothing may touch them before it.
class HoleWindow : public ShapeWindowTest {
protected:
    static Bit* cutting() { return BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting")); }
};

// Both sides of the unit conversion are checked here. The hole is made in board units, 127 / 50 =
// 2.54 cm, and is accepted untouched, so a conversion applied on one side and left out on the
// other would change the cut.
TEST_F(HoleWindow, AMetricHoleKeepsItsSizeThroughAnEdit)
{
    MainForm& form = build();
    openDocument(form, makeBoard(50, 100, true)); // 50 units per centimetre
    // A hole an inch (2.54 cm, 127 units) wide, through the board.
    Carving* hole = view->makeDrillCarving(board.get(), 0, {QPointF(300, 300)}, cutting(), 127, 0, 15);
    ASSERT_NE(hole, nullptr);
    Cut* cut = BoardCarving::cutOf(hole);
    ASSERT_NE(cut, nullptr);

    QString shown;
    double inches = 0, measured = 0;
    QString name;
    // The handler is set before editDrill(), which opens the dialog and comes back once it is
    // closed. It copies what it sees into locals because the dialog is not read after the call,
    // and an empty name afterwards would show that no dialog came.
    onNextModal<MeasureDrillDialog>([&](MeasureDrillDialog* d) {
        shown = d->DiameterLineEdit->text();
        // The qualified call picks DrillDialog's own answer, in inches, while the call through
        // DrillDialogIF on the next line gives the board's measure. The same hole reads 1.0 here
        // and 2.54 there.
        inches = d->DrillDialog::diameter();
        measured = static_cast<DrillDialogIF*>(d)->diameter();
        name = d->objectName();
        EXPECT_EQ(d->OkPushButton->text(), "&OK");
        EXPECT_TRUE(d->thruDrill());
        EXPECT_TRUE(d->typeComboBox->isHidden()) << "one drill carving keeps its kind";
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    form.operations().editDrill(hole);
    EXPECT_EQ(name, "DrillDialog");
    EXPECT_EQ(shown, "2.5400");
    EXPECT_NEAR(inches, 1.0, 1e-6);
    EXPECT_NEAR(measured, 2.54, 1e-5);
    // Reading inches as centimetres would give 127 / 2.54 = 50 units, far outside the tolerance.
    EXPECT_NEAR(double(cut->diameter), 127, 1e-3) << "not shrunk 2.54-fold";
    // A depth of 0 goes with thruDrill() being true: the hole was made with depth 0 and must not
    // come back with a measured one.
    EXPECT_NEAR(double(cut->depth), 0, 1e-9) << "still through";
    EXPECT_EQ(cut->cutBit, cutting());
}

TEST_F(HoleWindow, APlacingClickMakesTheHoleTheArmedDialogHolds)
{
    // The tool stays chosen after a click, and with it the armed dialog.
    setSetting("/state/general/resetTool", false);
    MainForm& form = build();
    openDocument(form, makeBoard(50, 100, true));
    onNextModal<DrillDialog>([](DrillDialog* d) {
        EXPECT_EQ(d->OkPushButton->text(), "&Place");
        d->DiameterLineEdit->setText("2.54");
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    view->armPlacement(BoardTool::DrillTool);
    ASSERT_NE(view->placementDialog, nullptr) << "an accepted dialog stays armed";
    // Two clicks, because the second is the one that shows the dialog lived on after a hole was
    // made from it.
    for (double x : {200.0, 400.0}) {
        BoardPixel at;
        at.board = board.get();
        at.face = 0;
        at.x = x;
        at.y = 250;
        // Counted anew for each click, since the hole of the first click is already in the list at
        // the second.
        const qsizetype before = board->rootList(0).size();
        ASSERT_TRUE(view->placeDrill(at));
        ASSERT_EQ(board->rootList(0).size(), before + 1);
        auto* made = dynamic_cast<Carving*>(board->rootList(0).last());
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(double(BoardCarving::cutOf(made)->diameter), 127, 1e-3);
        EXPECT_NE(view->placementDialog, nullptr) << "still armed for the next click";
    }
}

// The answer mixes units: the depth comes back in inches and the slot in board units.
TEST_F(HoleWindow, TheKeyholeToolGetsTheSlotInBoardUnits)
{
    MainForm& form = build();
    openDocument(form, makeBoard(128, 96));
    onNextModal<KeyholeDialog>([](KeyholeDialog* d) {
        d->DirectionComboBox->setCurrentIndex(d->DirectionComboBox->findText("Left"));
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    EditorHost::KeyholeAnswer answer;
    ASSERT_TRUE(form.editorHost().keyholeDialog(board.get(), 0, &answer));
    EXPECT_EQ(answer.bit, BitManager::getInstance()->getBit(QStringLiteral("Keyhole")));
    EXPECT_NEAR(answer.depth, 0.5, 1e-9);
    // The dialog's length of 0.75 inch times 128 units makes 96, negative in x because the slot
    // runs left.
    EXPECT_NEAR(answer.slot.x(), -96, 1e-9);
    EXPECT_NEAR(answer.slot.y(), 0, 1e-9);
}

TEST_F(HoleWindow, ADoubleClickOpensTheDialogOfPocketRegion)
{
    MainForm& form = build();
    openDocument(form, makeBoard(128, 96));
    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(100, 100), QPointF(356, 100), QPointF(356, 228), QPointF(100, 228)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    // Four corners are added and the first is not repeated at the end; the side back to it comes
    // from the closing here.
    c->setAutoClose(true);
    // makePocketRegion() is given no carving, so the selection has to name this one.
    c->setSelected(true, false);
    ASSERT_TRUE(c->canPocket());

    // "Pocket Region" on a carving without pocketing: fresh settings.
    QStringList opened;
    onNextModal<PocketRegionDialog>([&opened](PocketRegionDialog* d) {
        opened << d->objectName() + " " + d->DepthLineEdit->text();
        d->DepthLineEdit->setText("0.4");
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    form.editCommands().makePocketRegion();
    auto* data = dynamic_cast<PocketRegionData*>(c->pocketData);
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->depth, 0.4, 1e-6);

    // The double click's path through the window: a copy of the settings.
    Undo* history = board->undoHistory();
    ASSERT_NE(history, nullptr);
    history->checkPoint(QStringLiteral("Pocket Region"));
    onNextModal<PocketRegionDialog>([&opened](PocketRegionDialog* d) {
        opened << d->objectName() + " " + d->DepthLineEdit->text();
        d->DepthLineEdit->setText("0.2");
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    // The result tells the three outcomes apart: 1 for settings accepted, 0 for Cancel and 2 for a
    // region removed, as the calls below show.
    EXPECT_EQ(EditorHost::instance()->editPocketRegion(board.get(), c), 1);
    auto* edited = dynamic_cast<PocketRegionData*>(c->pocketData);
    ASSERT_NE(edited, nullptr);
    // The edit puts a new object in place of the old one. The pointer kept from before is compared
    // by address and not read again.
    EXPECT_NE(edited, data);
    EXPECT_NEAR(edited->depth, 0.2, 1e-6);
    // Each handler notes the depth before typing its own, so the list holds what the dialogs
    // opened with: 0.25 from fresh settings, then the 0.4 accepted the first time.
    EXPECT_EQ(opened, (QStringList{"PocketRegionDialog 0.2500", "PocketRegionDialog 0.4000"}));

    // The no-bit entry removes the region; Cancel changes nothing.
    onNextModal<PocketRegionDialog>([](PocketRegionDialog* d) { QTest::mouseClick(d->CancelPushButton, Qt::LeftButton); });
    EXPECT_EQ(form.operations().editPocketRegion(board.get(), c), 0);
    EXPECT_EQ(c->pocketData, edited);
    onNextModal<PocketRegionDialog>([](PocketRegionDialog* d) {
        // The answer for the bit tree has to wait in place before the button's slot runs, as that
        // slot opens the tree.
        answerBitTree("No Bit", d);
        d->on_ChooseBitPushButton_clicked();
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    EXPECT_EQ(form.operations().editPocketRegion(board.get(), c), 2);
    EXPECT_EQ(c->pocketData, nullptr);
}

} // namespace
