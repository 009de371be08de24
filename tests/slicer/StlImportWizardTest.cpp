// The slicing wizard's frame on llvmpipe: titles, the buttons each page
// offers going forwards and back, the camera tools kept in step, units and
// their guess, the rotary radius, the revert question, keys and closing, the
// empty-export question, and no moving on without a model.
#include "SlicerTestSupport.h"

#include "editor/BoardEditor.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/SliceController.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"
#include "widgets/Cursors.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

class Wizard : public ::testing::Test {
protected:
    void SetUp() override { initCursors(); }

    // A wizard that has read a box model of the given size, as exec does
    // before it shows the dialog.
    std::unique_ptr<StlImportWizard> loaded(StlImportWizard::Mode mode, double x, double y, double z)
    {
        // Only reads the model and leaves the wizard hidden, which is enough for tests of its
        // state. Those that look at visible buttons or send keys must call shown first.
        auto w = std::make_unique<StlImportWizard>(mode);
        StlShape box = boxMesh(0, 0, 0, x, y, z);
        w->fileName = writeModel(QStringLiteral("model.stl"), box);
        w->fileChosen();
        return w;
    }

    static bool shown(StlImportWizard& w)
    {
        // Visibility of a button depends on its window, so offered gives an empty list before this
        // has been called. False means that the window was not exposed in time.
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }

    // The wizard buttons on show, in layout order.
    static QStringList offered(StlImportWizard& w)
    {
        // The table fixes the order of the result. A button is listed when it is visible, even if
        // it is disabled, so whether Next can be pressed is tested separately.
        QStringList out;
        const std::pair<QWizard::WizardButton, const char*> kinds[] = {{QWizard::BackButton, "Back"},
                                                                       {QWizard::NextButton, "Next"},
                                                                       {QWizard::FinishButton, "Finish"},
                                                                       {QWizard::CancelButton, "Cancel"}};
        for (const auto& [button, name] : kinds)
            if (w.button(button)->isVisible())
                out << QString::fromLatin1(name);
        return out;
    }
};

TEST_F(Wizard, TitlesOfTheTwoModes)
{
    StlImportWizard slicer(StlImportWizard::ModelSlicing);
    EXPECT_EQ(slicer.windowTitle(), "STL Slicer");
    StlImportWizard dragster(StlImportWizard::Dragster);
    EXPECT_EQ(dragster.windowTitle(), "Hobbelstane Racing Dragster Model Importer");
    // The board view exists in Dragster mode alone; code that works on all the views has to allow
    // for null in the slicing mode.
    EXPECT_EQ(slicer.boardView, nullptr);
    EXPECT_NE(dragster.boardView, nullptr);
    // The confirm area's divisor differs with the mode, 300 without a board view and 800 with one,
    // while the three STL areas use 10.
    EXPECT_EQ(slicer.ui.viewAreaConfirm->zoomDragDivisor(), 300.0f) << "no board view to host";
    EXPECT_EQ(dragster.ui.viewAreaConfirm->zoomDragDivisor(), 800.0f);
    EXPECT_EQ(slicer.ui.stlViewAreaImport->zoomDragDivisor(), 10.0f);
    EXPECT_EQ(slicer.ui.stlViewAreaAdjust->zoomDragDivisor(), 10.0f);
    EXPECT_EQ(slicer.ui.stlViewAreaConfirmImport->zoomDragDivisor(), 10.0f);
    EXPECT_FALSE(slicer.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(slicer.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(Wizard, NextStaysOffUntilAModelHasLoaded)
{
    // Both modes go through the same steps, since both start from the page where the model is
    // chosen.
    for (StlImportWizard::Mode mode : {StlImportWizard::ModelSlicing, StlImportWizard::Dragster}) {
        StlImportWizard w(mode);
        // A damaged model is refused with its message; nothing is loaded.
        const QString bad = QDir::temp().filePath(QStringLiteral("damaged.stl"));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text begins like an ASCII STL but has a vertex that is not a number and breaks off
        // inside the facet.
        f.write("solid x\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 nan\n");
        f.close();
        {
            // Answers the modal message while fileChosen waits in it. Exactly one must appear, and
            // its title is the part before the bar.
            BoxAnswerer boxes;
            w.fileName = bad;
            w.fileChosen();
            ASSERT_EQ(boxes.seen.size(), 1);
            EXPECT_TRUE(boxes.seen[0].startsWith(QStringLiteral("Format Error|")))
                << boxes.seen[0].toStdString();
        }
        // A missing file does nothing at all.
        w.fileName = QDir::temp().filePath(QStringLiteral("missing.stl"));
        // No answerer is alive here, so a message box at this point would hold up the test.
        w.fileChosen();
        ASSERT_TRUE(shown(w));
        EXPECT_EQ(w.currentId(), 0);
        EXPECT_EQ(w.currentSlice, nullptr);
        EXPECT_FALSE(w.button(QWizard::NextButton)->isEnabled());
        // Rotary mode needs a piece to work on and is therefore locked along with Next.
        EXPECT_FALSE(w.ui.rotaryPushButton->isEnabled());
        // Asking for the next page anyway leaves page 0 and touches no slice.
        EXPECT_FALSE(w.validateCurrentPage());
        // QWizard::next asks validateCurrentPage itself, so the refusal has to come from there;
        // disabling the button would not stop a call from code.
        w.next();
        EXPECT_EQ(w.currentId(), 0);
    }
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    ASSERT_TRUE(shown(*w));
    EXPECT_TRUE(w->button(QWizard::NextButton)->isEnabled());
    EXPECT_TRUE(w->ui.rotaryPushButton->isEnabled());
    ASSERT_NE(w->currentSlice, nullptr);
    // The root piece takes its name from the file, model.stl, without the extension.
    EXPECT_EQ(w->currentSlice->text(0), "model");
}

TEST_F(Wizard, ButtonsAfterEachNextAndBack)
{
    // In slicing mode the pages run 0, 1, 3 and back the same way. On the first page there is no
    // Back, and on the last Finish stands in place of Next.
    auto slicer = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    ASSERT_TRUE(shown(*slicer));
    EXPECT_EQ(offered(*slicer), QStringList({"Next", "Cancel"}));
    slicer->next();
    EXPECT_EQ(slicer->currentId(), 1);
    EXPECT_EQ(offered(*slicer), QStringList({"Back", "Next", "Cancel"}));
    slicer->next();
    // Page 2 is passed over in this mode; it belongs to the Dragster path below, which goes 0, 2.
    EXPECT_EQ(slicer->currentId(), 3);
    EXPECT_EQ(offered(*slicer), QStringList({"Back", "Finish", "Cancel"}));
    ASSERT_EQ(slicer->ui.exportListView->topLevelItemCount(), 1) << "the one leaf piece";
    EXPECT_EQ(slicer->currentExportItem, slicer->ui.exportListView->topLevelItem(0));
    // The piece was never cut, so the root itself is the leaf, and its export entry points at the
    // current piece.
    EXPECT_EQ(slicer->currentExportItem->sliceItem, slicer->currentSlice);
    slicer->back();
    EXPECT_EQ(slicer->currentId(), 1);
    EXPECT_EQ(offered(*slicer), QStringList({"Back", "Next", "Cancel"}));
    slicer->back();
    EXPECT_EQ(slicer->currentId(), 0);
    EXPECT_EQ(offered(*slicer), QStringList({"Next", "Cancel"}));

    auto dragster = loaded(StlImportWizard::Dragster, 4, 2, 1);
    ASSERT_TRUE(shown(*dragster));
    EXPECT_EQ(offered(*dragster), QStringList({"Next", "Cancel"}));
    EXPECT_TRUE(dragster->button(QWizard::NextButton)->isEnabled());
    {
        // Building the board from this model raises a message, and next does not return until it
        // has been answered.
        BoxAnswerer holes; // a box has no axle holes
        dragster->next();
    }
    EXPECT_EQ(dragster->currentId(), 2);
    // The board was built: Finish hands it on.
    EXPECT_EQ(offered(*dragster), QStringList({"Back", "Finish", "Cancel"}));
    dragster->back();
    EXPECT_EQ(dragster->currentId(), 0);
    EXPECT_EQ(offered(*dragster), QStringList({"Next", "Cancel"}));
    // Coming back must not lock Next again, as the model is still loaded.
    EXPECT_TRUE(dragster->button(QWizard::NextButton)->isEnabled());
}

TEST_F(Wizard, OneCameraButtonChecksItsKindOnEveryPage)
{
    // Dragster mode is used because boardView, checked in the loop, is null in the other one.
    auto w = loaded(StlImportWizard::Dragster, 4, 2, 1);
    const Ui_StlImportWizard& ui = w->ui;
    // Each row clicks a button on a different page, so all four pages serve once as the source.
    // Mode is the value that the four views must then report.
    struct Row {
        QPushButton* sender;
        std::vector<QPushButton*> kind;
        int mode;
    };
    const Row rows[] = {
        {ui.zoomPushButtonAdjust,
         {ui.zoomPushButtonImport, ui.zoomPushButtonAdjust, ui.zoomPushButtonConfirm,
          ui.zoomPushButtonConfirmImport},
         3},
        {ui.panPushButtonConfirm,
         {ui.panPushButtonImport, ui.panPushButtonAdjust, ui.panPushButtonConfirm,
          ui.panPushButtonConfirmImport},
         4},
        {ui.rotatePushButtonImport,
         {ui.rotatePushButtonImport, ui.rotatePushButtonAdjust, ui.rotatePushButtonConfirm,
          ui.rotatePushButtonConfirmImport},
         5},
        {ui.pointerPushButtonConfirmImport,
         {ui.pointerPushButtonImport, ui.pointerPushButtonAdjust, ui.pointerPushButtonConfirm,
          ui.pointerPushButtonConfirmImport},
         0},
    };
    for (const Row& r : rows) {
        r.sender->click();
        for (QPushButton* b : r.kind)
            EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        // Checks that the kind chosen before was released. Four pages with one checked button each
        // make 4; had the previous row's buttons stayed down, the count would be higher.
        int checked = 0;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isCheckable() && b->isChecked() && b->autoExclusive())
                ++checked;
        EXPECT_EQ(checked, 4) << "one button a page";
        EXPECT_EQ(w->importView->mode(), r.mode);
        EXPECT_EQ(w->adjustView->mode(), r.mode);
        EXPECT_EQ(w->exportView->mode(), r.mode);
        EXPECT_EQ(w->boardView->viewMode, r.mode);
    }
}

TEST_F(Wizard, OutputUnitsChangeTheFactorAndKeepTheDefaultSliceInDesignUnits)
{
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    EXPECT_EQ(w->designUnits, "inches");
    EXPECT_EQ(w->outputUnits, "in");
    // Index 2 is millimetres in this list. The model's numbers were guessed to be inches, so the
    // factor becomes 25.4.
    w->ui.selectOutUnitsCombo->setCurrentIndex(2);
    w->unitsChanged();
    EXPECT_EQ(w->outputUnits, "mm");
    EXPECT_DOUBLE_EQ(w->conversionFactor, 25.4);
    // The depth is stored in design units and converted for display: 0.75 stays as it is while the
    // edit shows 0.75 * 25.4 = 19.05. Storing the converted value would apply the factor twice.
    EXPECT_DOUBLE_EQ(w->planeController->defaultDepth, 0.75);
    EXPECT_DOUBLE_EQ(w->planeController->conversion, 25.4);
    EXPECT_EQ(w->planeController->outputUnits, "mm");
    EXPECT_EQ(w->ui.unitsLabel->text(), "mm");
    EXPECT_EQ(w->ui.defaultLineEdit->text(), "19.05");
    for (STLWin* view : {w->adjustView, w->exportView}) {
        EXPECT_EQ(view->unitName(), "mm");
        EXPECT_DOUBLE_EQ(view->unitFactor(), 25.4);
    }
    EXPECT_EQ(w->importView->unitName(), "mm");
    // The model keeps its numbers and the size fields show them converted: 2 * 25.4 = 50.8 and 3 *
    // 25.4 = 76.2.
    EXPECT_EQ(w->ui.xSizeEdit->text(), "50.800");
    EXPECT_EQ(w->ui.zSizeEdit->text(), "76.200");

    // Design units in centimetres: the default slice is still three quarters of an inch.
    w->ui.selectInUnitsCombo->setCurrentIndex(1);
    w->unitsChanged();
    // Here the stored number has to change, since the design unit did: 0.75 inches are 1.905 cm.
    // The factor from centimetres to millimetres is then 10.
    EXPECT_DOUBLE_EQ(w->planeController->defaultDepth, 0.75 * 2.54);
    EXPECT_DOUBLE_EQ(w->conversionFactor, 10.0);
}

TEST_F(Wizard, TheStaticFactorTable)
{
    struct Row {
        const char* from;
        const char* to;
        double factor;
    };
    // Design units are spelled out and output units abbreviated. A pair not in the table, such as
    // feet, or a short name given as the design unit, yields 1.
    const Row rows[] = {{"inches", "in", 1.0},       {"inches", "cm", 2.54},
                        {"inches", "mm", 25.4},      {"centimeters", "in", 0.39370078740157477},
                        {"centimeters", "mm", 10.0}, {"millimeters", "in", 0.03937007874015748},
                        {"millimeters", "cm", 0.1},  {"mm", "mm", 1.0},
                        {"feet", "in", 1.0},         {"in", "feet", 1.0}};
    // Compared exactly and not within a tolerance, so a factor computed in another way could fail
    // in its last digit.
    for (const Row& r : rows)
        EXPECT_EQ(
            StlImportWizard::getConversionFactor(QString::fromLatin1(r.from), QString::fromLatin1(r.to)),
            r.factor)
            << r.from << " -> " << r.to;
}

TEST_F(Wizard, UnitsAreGuessedFromTheFootprint)
{
    // The sides are brought to inches, multiplied by the resolution and then by each other: 20 *
    // 128 = 2560, squared 6553600. For centimetres 20 / 2.54 * 128 is about 1007.874, whose square
    // comes back as the whole number 1015810.
    EXPECT_EQ(StlImportWizard::footprintArea(20, 20, QStringLiteral("inches"), 128), 6553600.0);
    EXPECT_EQ(StlImportWizard::footprintArea(20, 20, QStringLiteral("centimeters"), 128), 1015810.0);
    EXPECT_EQ(StlImportWizard::footprintArea(19, 19, QStringLiteral("inches"), 128), 5914624.0);
    struct Row {
        double x, y, z;
        const char* design;
    };
    // Read as inches, 20 x 20 is too large and falls to centimetres, while 19 x 19 with 5914624
    // still passes; the 50 in z plays no part. For 400 x 400 even centimetres give over 400
    // million, so millimetres are taken.
    const Row rows[] = {{20, 20, 1, "centimeters"}, {19, 19, 50, "inches"}, {400, 400, 1, "millimeters"}};
    for (const Row& r : rows) {
        auto w = loaded(StlImportWizard::ModelSlicing, r.x, r.y, r.z);
        EXPECT_EQ(w->designUnits, r.design) << r.x;
        EXPECT_EQ(w->outputUnits, "in") << r.x;
    }
    // A 3MF model's numbers are millimetres whatever its size.
    auto w = loaded(StlImportWizard::ModelSlicing, 19, 19, 1);
    // By its size this model would be inches, as in the second row above, so the result can come
    // only from the flag.
    w->modelInMm = true;
    w->autoGuessUnits();
    EXPECT_EQ(w->designUnits, "millimeters");
    EXPECT_EQ(w->outputUnits, "in");
}

TEST_F(Wizard, TheRotaryRadiusFollowsTheOutputAndTheDesignUnits)
{
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    w->ui.selectInUnitsCombo->setCurrentIndex(2);
    w->unitsChanged();
    ASSERT_EQ(w->designUnits, "millimeters");
    // Set directly instead of toggled, so the piece is not changed and the test sees just what the
    // output choice does to the radius and the plane.
    w->rotaryMode = true;
    w->ui.sectionRadioButton->click(); // as entering rotary mode does
    w->ui.fourthAxisOutputRadioButton->setChecked(true);
    // The radius is kept in design units: 2.5 inches are 63.5 mm. The plane may move by that much
    // to either side of the axis.
    EXPECT_DOUBLE_EQ(w->adjustView->rotaryRadius(), 63.5);
    EXPECT_DOUBLE_EQ(w->planeController->upperLimit, 63.5);
    EXPECT_DOUBLE_EQ(w->planeController->lowerLimit, -63.5);
    EXPECT_EQ(w->ui.slicePushButton->toolTip(), "Export 4th Axis");
    // With limits of -63.5 and 63.5 the slider value 1000 stands for a height of 0.
    EXPECT_EQ(w->ui.sliceSlider->value(), 1000);
    EXPECT_DOUBLE_EQ(w->planeController->planeZ, 0.0) << "the middle of the stock";

    w->ui.selectInUnitsCombo->setCurrentIndex(0);
    w->unitsChanged();
    w->ui.rotaryOutputRadioButton->setChecked(true);
    // The design units are inches again, so the radius for this output appears without conversion.
    EXPECT_DOUBLE_EQ(w->adjustView->rotaryRadius(), 2.125001);
    EXPECT_DOUBLE_EQ(w->planeController->upperLimit, 2.125001);
    EXPECT_EQ(w->ui.slicePushButton->toolTip(), "Export Rotary");

    // Outside rotary mode the choice changes nothing yet.
    w->rotaryMode = false;
    // A value that neither output uses, so a radius written by the radio button would show at
    // once.
    w->adjustView->setRotaryRadius(1);
    w->ui.fourthAxisOutputRadioButton->setChecked(true);
    EXPECT_DOUBLE_EQ(w->adjustView->rotaryRadius(), 1.0);
}

TEST_F(Wizard, DecliningTheRevertPutsTheDesignUnitsBack)
{
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    // The flag and the child piece are set by hand, which is enough to make a change of units ask
    // its question without a real cut.
    w->sliced = true;
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    w->createSliceItem(w->currentSlice, &piece, StlSliceData::Slice, true);
    {
        ConfirmAnswerer answer(QStringLiteral("Cancel"));
        // The combo box already shows the new unit when the question comes up, so declining must
        // move it back to match the units still in force.
        w->ui.selectInUnitsCombo->setCurrentIndex(1);
        w->unitsChanged();
        ASSERT_EQ(answer.titles, QStringList({"Confirm Revert Model"}));
        EXPECT_EQ(answer.buttons, QStringList({"Revert", "Cancel"}));
        // The answerer adds a title and a text for each dialog, so the check of the titles above
        // guarantees that texts has a first entry.
        EXPECT_TRUE(answer.texts[0].contains(QStringLiteral("only be performed on the original")));
    }
    EXPECT_EQ(w->ui.selectInUnitsCombo->currentIndex(), 0);
    EXPECT_EQ(w->designUnits, "inches");
    EXPECT_DOUBLE_EQ(w->conversionFactor, 1.0);
    EXPECT_TRUE(w->sliced);
    EXPECT_EQ(w->currentSlice->childCount(), 1);

    // Reverting goes back to the one unsliced piece and applies the change.
    {
        // The same change as before, now accepted: the child piece, the flag and the history go
        // first, and then the new unit takes effect.
        ConfirmAnswerer answer(QStringLiteral("Revert"));
        w->ui.selectInUnitsCombo->setCurrentIndex(1);
        w->unitsChanged();
    }
    EXPECT_EQ(w->designUnits, "centimeters");
    EXPECT_FALSE(w->sliced);
    EXPECT_EQ(w->sliceHistory->count(), 0);
    EXPECT_EQ(w->ui.stlDragListView->topLevelItemCount(), 1);
    EXPECT_EQ(w->currentSlice->childCount(), 0);
    EXPECT_EQ(w->currentSlice->text(0), "model");
}

TEST_F(Wizard, ReturnAndEnterDoNothing)
{
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    ASSERT_TRUE(shown(*w));
    QAbstractButton* next = w->button(QWizard::NextButton);
    // A focused button in a dialog would normally be pressed by Return, which makes this the
    // hardest case for the rule.
    next->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The key is sent to the button, to the wizard and to a line edit, because each of them
        // could handle it in its own way.
        QTest::keyClick(next, key);
        QTest::keyClick(w.get(), key);
        QTest::keyClick(w->ui.xScaleEdit, key);
        EXPECT_EQ(w->currentId(), 0);
        EXPECT_TRUE(w->isVisible());
    }
    w->next();
    w->next();
    ASSERT_EQ(w->currentId(), 3);
    QAbstractButton* finish = w->button(QWizard::FinishButton);
    finish->setFocus();
    QTest::keyClick(finish, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible()) << "Return does not press Finish";
}

TEST_F(Wizard, EscapeInRotaryModeFirstLeavesRotaryMode)
{
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    ASSERT_TRUE(shown(*w));
    w->next();
    // A copy and not a reference, because rotary mode alters the piece's mesh and the old extents
    // are needed at the end.
    const StlShape before = *w->currentSlice->data->shape;
    w->rotaryToggled();
    ASSERT_TRUE(w->rotaryMode);
    EXPECT_EQ(offered(*w), QStringList({"Finish"}));
    StlShape other = boxMesh(0, 0, 0, 1, 1, 1);
    // A second top-level piece makes the difference here. With just one, Escape would close the
    // wizard even in rotary mode, as the next test shows. The list widget owns the new item.
    new StlSliceItem(w->ui.stlDragListView, &other, StlSliceData::Section);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // The mode is not left within the key press but some time later, so the event loop has to run;
    // the wait gives up after three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->rotaryMode; }, 3000));
    EXPECT_TRUE(w->isVisible());
    // Leaving rotary mode puts the piece back as it was.
    EXPECT_EQ(w->currentSlice->data->shape->minX, before.minX);
    EXPECT_EQ(w->currentSlice->data->shape->maxZ, before.maxZ);
    EXPECT_EQ(offered(*w), QStringList({"Back", "Next", "Cancel"}));
    // Outside rotary mode Escape closes the wizard.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST_F(Wizard, EscapeInRotaryModeOnTheOnlyPieceCloses)
{
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    ASSERT_TRUE(shown(*w));
    w->next();
    // Nothing is added to the list this time, so the loaded model is its sole top-level piece.
    w->rotaryToggled();
    ASSERT_TRUE(w->rotaryMode);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Wizard, TheEmptyExportQuestionIsTrueOnlyForExit)
{
    // The question depends neither on a loaded model nor on a visible wizard, so a bare one is
    // enough.
    StlImportWizard w(StlImportWizard::ModelSlicing);
    struct Row {
        const char* press;
        bool answer;
    };
    const Row rows[] = {{"Exit Wizard", true}, {"Return to Wizard", false}, {"", false}};
    for (const Row& r : rows) {
        // A text that matches no button makes the answerer reject the dialog. Closing the question
        // that way must count as staying in the wizard, hence false.
        ConfirmAnswerer answer(QString::fromLatin1(r.press));
        EXPECT_EQ(w.confirmExit(), r.answer) << r.press;
        ASSERT_EQ(answer.titles, QStringList({"Empty Export Notification"}));
        EXPECT_EQ(answer.buttons, QStringList({"Exit Wizard", "Return to Wizard"}));
        EXPECT_EQ(answer.texts[0],
                  "<p align=\"center\"> No slices selected for export. Do you want to...</p>");
    }
}

TEST_F(Wizard, RedrawRequestsAreCoalesced)
{
    StlImportWizard w(StlImportWizard::ModelSlicing);
    // Ten requests in a row leave one timer pending, so the views are redrawn once for all of them
    // after 200 ms.
    for (int i = 0; i < 10; ++i)
        w.requestUpdateView();
    EXPECT_TRUE(w.viewTimer.isActive());
    EXPECT_EQ(w.viewTimer.interval(), 200);
    // A redraw made directly also stops the timer; otherwise the same redraw would run again when
    // it fired.
    w.updateView();
    EXPECT_FALSE(w.viewTimer.isActive());
}

TEST_F(Wizard, TheSaveModeFillsTheLocationAndTheTwoSidedColumn)
{
    auto w = loaded(StlImportWizard::ModelSlicing, 2, 2, 3);
    // Calls the slot with the chosen button. STL output has no pattern options, and the column for
    // two-sided pieces is hidden by giving it no width.
    w->on_saveModeButtonGroup_buttonClicked(w->ui.stlFileRadioButton);
    EXPECT_TRUE(w->stlMode);
    EXPECT_FALSE(w->ui.patternOptionsButtonGroupBox->isEnabled());
    EXPECT_EQ(w->ui.exportListView->columnWidth(1), 0);
    // Going back to patterns must undo both effects, so the column needs its 80 set again.
    w->on_saveModeButtonGroup_buttonClicked(w->ui.patternRadioButton);
    EXPECT_FALSE(w->stlMode);
    EXPECT_TRUE(w->ui.patternOptionsButtonGroupBox->isEnabled());
    EXPECT_EQ(w->ui.exportListView->columnWidth(1), 80);
}

} // namespace
