// The slicing wizard turning, mirroring and scaling the model with the
// aspect lock, refusing sizes that would break the mesh, and tilting and
// spinning the slicing plane with the range it gives and its clamps.
#include "SlicerTestSupport.h"

#include "mesh/dialogs/STLWin.h"
#include "slicer/SliceController.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Each test works on a wizard that has loaded a model but is usually not shown; slots are called
// or buttons clicked on it directly.
class Orientation : public ::testing::Test {
protected:
    // Replaces the previous wizard, so a test can load several times and starts each time with
    // factors of 1 and angles of 0.
    void load(StlImportWizard::Mode mode, const StlShape& mesh)
    {
        w = std::make_unique<StlImportWizard>(mode);
        w->fileName = writeModel(QStringLiteral("oriented.stl"), mesh);
        w->fileChosen();
        ASSERT_NE(w->currentSlice, nullptr);
    }
    void loadBox(double x, double y, double z, StlImportWizard::Mode mode = StlImportWizard::ModelSlicing)
    {
        load(mode, boxMesh(0, 0, 0, x, y, z));
    }
    // The live shape, which the wizard changes in place. A test that wants to compare must take a
    // copy or a facetsOf snapshot first.
    StlShape& piece() { return *w->currentSlice->data->shape; }
    // Writing an angle here changes only the number; the view, the edits and the plane's range
    // follow when updateTilt runs.
    StlSliceData& angles() { return *w->currentSlice->data; }
    // Compares extents and not positions, so a mirrored or moved mesh passes. Tests that care
    // about that compare the facets too.
    void expectSize(const StlShape& m, double x, double y, double z, const char* what)
    {
        EXPECT_NEAR(m.maxX - m.minX, x, 1e-9) << what;
        EXPECT_NEAR(m.maxY - m.minY, y, 1e-9) << what;
        EXPECT_NEAR(m.maxZ - m.minZ, z, 1e-9) << what;
    }

    std::unique_ptr<StlImportWizard> w;
};

} // namespace

TEST_F(Orientation, TurnsUndoThemselvesAndFlipsTwiceRestore)
{
    loadBox(1, 2, 3);
    EXPECT_EQ(w->ui.xScaleEdit->text(), "1.000") << "a new model shows its factors";
    EXPECT_EQ(w->ui.zScaleEdit->text(), "1.000");
    const QStringList before = facetsOf(piece());
    w->rotateUp();
    // (x, -z, y) turns 1 x 2 x 3 into 1 x 3 x 2.
    expectSize(piece(), 1, 3, 2, "a quarter turn about x");
    expectSize(w->workingModel, 1, 3, 2, "the working model turns along");
    w->rotateDown();
    // Exact equality is fair, since quarter turns only swap and negate coordinates and round
    // nothing.
    EXPECT_EQ(facetsOf(piece()), before);
    w->flip();
    expectSize(piece(), 1, 2, 3, "half a turn about y");
    // Half a turn leaves the sizes alone, so only the facets can show that anything happened.
    EXPECT_NE(facetsOf(piece()), before);
    w->flip();
    EXPECT_EQ(facetsOf(piece()), before);
    w->flipZ();
    // The box lay between 0 and 3 in z and now lies between -3 and 0.
    EXPECT_NEAR(piece().minZ, -3, 1e-12) << "mirrored in z";
    EXPECT_NE(facetsOf(piece()), before);
    w->flipZ();
    EXPECT_EQ(facetsOf(piece()), before) << "vertices and normals";
    EXPECT_EQ(facetsOf(w->workingModel), before);
}

TEST_F(Orientation, EachButtonCallsTheSlotOfItsWiring)
{
    loadBox(1, 2, 3);
    // Where the far corner (1, 2, 3) of the box ends up, by the slot's table.
    struct Row {
        QAbstractButton* button;
        double x, y, z;
    };
    const Ui_StlImportWizard& ui = w->ui;
    // The points follow the connected slot, which for the four rotate buttons is the opposite of
    // the button's name. The spin and flip buttons call the slot they are named after.
    const Row rows[] = {
        {ui.rotateUpPushButtonImport, 1, 3, -2},    // rotateDown: (x, z, -y)
        {ui.rotateDownPushButtonAdjust, 1, -3, 2},  // rotateUp: (x, -z, y)
        {ui.rotateLeftPushButtonImport, -3, 2, 1},  // rotateRight: (-z, y, x)
        {ui.rotateRightPushButtonAdjust, 3, 2, -1}, // rotateLeft: (z, y, -x)
        {ui.spinLeftPushButtonImport, -2, 1, 3},    // spinLeft: (-y, x, z)
        {ui.spinRightPushButtonAdjust, 2, -1, 3},   // spinRight: (y, -x, z)
        {ui.flipPushButtonImport, -1, 2, -3},       // flip: (-x, y, -z)
        {ui.rightHandedCheckBox, 1, 2, -3},         // flipZ: (x, y, -z)
    };
    for (const Row& r : rows) {
        // A real copy, because the click alters the shape behind piece().
        const StlShape before = piece();
        r.button->click();
        const StlShape& after = piece();
        // The box's far corner lands on the row's point, the near one stays at 0.
        EXPECT_NEAR(r.x > 0 ? after.maxX : after.minX, r.x, 1e-9) << r.button->objectName().toStdString();
        // The turned box still has a corner at the origin, so the sign tells which bound to read:
        // for (1, 3, -2) y runs from 0 to 3 and z from -2 to 0.
        EXPECT_NEAR(r.y > 0 ? after.maxY : after.minY, r.y, 1e-9) << r.button->objectName().toStdString();
        EXPECT_NEAR(r.z > 0 ? after.maxZ : after.minZ, r.z, 1e-9) << r.button->objectName().toStdString();
        // Back to the box as loaded for the next row.
        w->resetAxes();
        // The rows share one box and each expects it as loaded, so a reset that left something
        // behind would spoil the next row.
        EXPECT_EQ(facetsOf(piece()), facetsOf(before)) << r.button->objectName().toStdString();
    }
}

TEST_F(Orientation, TheAspectLockDecidesWhichAxesScale)
{
    struct Row {
        StlImportWizard::AspectRatio aspect;
        double x, y, z;
    };
    for (const Row& r : {Row{StlImportWizard::AllLocked, 2, 4, 6}, Row{StlImportWizard::XYLocked, 2, 4, 3},
                         Row{StlImportWizard::NoneLocked, 2, 2, 3}}) {
        loadBox(1, 2, 3);
        w->setAspectRatio(r.aspect);
        // setText does not emit editingFinished, so the slot is called by hand, as if the user had
        // left the edit.
        w->ui.xScaleEdit->setText(QStringLiteral("2"));
        w->on_xScaleEdit_editingFinished();
        expectSize(piece(), r.x, r.y, r.z, "the piece");
        // The working model has to follow every scaling of the piece, or the two would drift apart
        // in size.
        expectSize(w->workingModel, r.x, r.y, r.z, "the working model");
        EXPECT_EQ(w->ui.xSizeEdit->text(), QString::number(r.x, 'f', 3));
        EXPECT_EQ(w->ui.zSizeEdit->text(), QString::number(r.z, 'f', 3));
        EXPECT_EQ(w->ui.xScaleEdit->text(), "2.000");
        // The box is 3 high unscaled, so dividing gives the factor in z: 6 / 3 is 2.000 with all
        // axes locked and 3 / 3 is 1.000 with z free.
        EXPECT_EQ(w->ui.zScaleEdit->text(), QString::number(r.z / 3, 'f', 3));
    }
}

TEST_F(Orientation, TheAspectButtonCycles)
{
    loadBox(1, 1, 1);
    EXPECT_EQ(w->aspectMode, StlImportWizard::AllLocked);
    // The third click wraps round to 0 instead of counting on to 3.
    for (int expected : {1, 2, 0}) {
        w->ui.lockAspectToolButton->click();
        EXPECT_EQ(w->aspectMode, expected);
    }
}

TEST_F(Orientation, TheSameScaleAgainDoesNothing)
{
    loadBox(1, 2, 3);
    w->ui.xScaleEdit->setText(QStringLiteral("2"));
    w->on_xScaleEdit_editingFinished();
    // The first scaling started the timer. Stopped here, it can be active below only if the second
    // edit started it again.
    w->viewTimer.stop();
    const QStringList before = facetsOf(piece());
    // Another text for the same number, so the slot must compare values and not strings.
    w->ui.xScaleEdit->setText(QStringLiteral("2.000"));
    w->on_xScaleEdit_editingFinished();
    EXPECT_FALSE(w->viewTimer.isActive()) << "not even a redraw";
    EXPECT_EQ(facetsOf(piece()), before);
}

TEST_F(Orientation, BadScalesAndSizesAreRefused)
{
    loadBox(1, 2, 3);
    // Unlocked, so that the factor of 3 below touches y alone and a refused x can be told from it.
    w->setAspectRatio(StlImportWizard::NoneLocked);
    w->ui.yScaleEdit->setText(QStringLiteral("3"));
    w->on_yScaleEdit_editingFinished();
    ASSERT_DOUBLE_EQ(w->scaleY, 3);
    // A scale of 0, a negative one, text or infinity: red, nothing changes.
    for (const char* text : {"0", "-2", "wide", "inf", "1e309"}) {
        // Zero would flatten the mesh for good and a negative factor would turn it inside out.
        // 1e309 is larger than a double can hold.
        w->ui.xScaleEdit->setText(QString::fromLatin1(text));
        w->on_xScaleEdit_editingFinished();
        EXPECT_TRUE(red(w->ui.xScaleEdit)) << text;
        EXPECT_DOUBLE_EQ(w->scaleX, 1) << text;
        // The height of 6 is 2 x 3 from the scaling before: a refused factor leaves the other
        // axes' scales in place.
        expectSize(piece(), 1, 6, 3, text);
    }
    // A size of 0 or text: red, and that axis goes back to scale 1.
    for (const char* text : {"0", "tall"}) {
        // Needed on the second pass, because the first bad size put y back to 1. On the first pass
        // y is already 3.
        w->ui.yScaleEdit->setText(QStringLiteral("3"));
        w->on_yScaleEdit_editingFinished();
        ASSERT_DOUBLE_EQ(w->scaleY, 3);
        w->ui.ySizeEdit->setText(QString::fromLatin1(text));
        w->on_ySizeEdit_editingFinished();
        EXPECT_TRUE(red(w->ui.ySizeEdit)) << text;
        EXPECT_DOUBLE_EQ(w->scaleY, 1) << text;
        expectSize(piece(), 1, 2, 3, text);
    }
    // A good size clears the red and scales the axis to show it.
    w->ui.ySizeEdit->setText(QStringLiteral("5"));
    w->on_ySizeEdit_editingFinished();
    EXPECT_FALSE(red(w->ui.ySizeEdit));
    // The height was back at 2 with factor 1, so 5 / 2 gives 2.5.
    EXPECT_DOUBLE_EQ(w->scaleY, 2.5);
    expectSize(piece(), 1, 5, 3, "sized");
}

TEST_F(Orientation, ASizeOnAFlatAxisChangesNothing)
{
    // A flat plate: no extent in z, so no factor can give it a height.
    load(StlImportWizard::ModelSlicing,
         meshOf({triangle({0, 0, 0}, {2, 0, 0}, {2, 1, 0}), triangle({0, 0, 0}, {2, 1, 0}, {0, 1, 0})}));
    w->ui.zSizeEdit->setText(QStringLiteral("1"));
    // A factor of 1 / 0 would be infinite, and infinity times a coordinate of 0 is not a number.
    // The axis must be refused before any corner is multiplied.
    w->on_zSizeEdit_editingFinished();
    EXPECT_TRUE(red(w->ui.zSizeEdit));
    // X is checked because all axes are locked by default, and a bad factor in z would be carried
    // over to it.
    EXPECT_DOUBLE_EQ(w->scaleX, 1);
    EXPECT_DOUBLE_EQ(w->scaleZ, 1);
    expectSize(piece(), 2, 1, 0, "the plate");
    for (const StlFile::Facet& f : piece().facets)
        for (const P3& p : f.vertex)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(piece().hasFiniteExtents());
    // The other axes still size.
    w->ui.xSizeEdit->setText(QStringLiteral("4"));
    w->on_xSizeEdit_editingFinished();
    // 4 / 2 gives a factor of 2, which the lock also applies to y; z stays 0.
    expectSize(piece(), 4, 2, 0, "all locked");
}

TEST_F(Orientation, SizesAreInTheOutputUnits)
{
    loadBox(2, 2, 2);
    // Selects millimetres: the 2-inch edge then reads 2 x 25.4 = 50.800.
    w->ui.selectOutUnitsCombo->setCurrentIndex(2);
    w->unitsChanged();
    ASSERT_EQ(w->ui.xSizeEdit->text(), "50.800");
    w->ui.xSizeEdit->setText(QStringLiteral("101.6"));
    w->on_xSizeEdit_editingFinished();
    // 101.6 / 50.8 = 2. Taken as inches, the same entry would have scaled the box by 50.8.
    EXPECT_DOUBLE_EQ(w->scaleX, 2);
    expectSize(piece(), 4, 4, 4, "twice the size, all locked");
    EXPECT_EQ(w->ui.zSizeEdit->text(), "101.600");
}

TEST_F(Orientation, ResetAfterAScaleInTheDragsterPutsTheScalesBack)
{
    loadBox(2, 1, 1, StlImportWizard::Dragster);
    w->ui.xScaleEdit->setText(QStringLiteral("2"));
    w->on_xScaleEdit_editingFinished();
    expectSize(piece(), 4, 2, 2, "scaled");
    w->ui.resetAxesRotationBtnImport->click();
    // A scaling is recorded in the piece's matrix along with the turns, so undoing the matrix
    // undoes both.
    expectSize(piece(), 2, 1, 1, "the reset undoes the recorded scaling");
    expectSize(w->workingModel, 2, 1, 1, "the working model as well");
    EXPECT_DOUBLE_EQ(w->scaleX, 1);
    EXPECT_DOUBLE_EQ(w->scaleZ, 1);
    EXPECT_EQ(w->ui.xScaleEdit->text(), "1.000");
    // So the same factor scales again.
    w->ui.xScaleEdit->setText(QStringLiteral("2"));
    // Works only because the factors went back to 1. Had they stayed at 2, this entry would count
    // as the same scale and do nothing.
    w->on_xScaleEdit_editingFinished();
    expectSize(piece(), 4, 2, 2, "scaled again");
}

TEST_F(Orientation, ResetAfterTurnsOnlyKeepsTheScales)
{
    loadBox(1, 2, 3, StlImportWizard::Dragster);
    w->ui.xScaleEdit->setText(QStringLiteral("2"));
    w->on_xScaleEdit_editingFinished();
    // The matrix records the scale; a model-slicing page change would reset
    // it, here it is reset by hand to leave only the turns.
    piece().matrix = TransformMatrix();
    // After the matrix was cleared this turn is the only thing recorded in it, so the reset has no
    // scaling to undo.
    w->rotateUp();
    angles().tilt = 12;
    w->resetAxes();
    // The factors must describe the mesh: they go back to 1 only when the reset really removed a
    // scaling, and here the piece is still twice its size.
    EXPECT_DOUBLE_EQ(w->scaleX, 2) << "no scaling was undone";
    EXPECT_EQ(angles().tilt, 0);
    expectSize(piece(), 2, 4, 6, "unturned, still scaled");
}

TEST_F(Orientation, SmallAnglesUseTheUntiltedRange)
{
    loadBox(2, 2, 3);
    angles().tilt = 0.6;
    angles().spin = 0.9;
    // Both angles are under one degree, so the box's own z range is used at once and no timer is
    // started.
    w->updateTilt();
    EXPECT_FALSE(w->tiltTimer.isActive());
    EXPECT_DOUBLE_EQ(w->planeController->upperLimit, 3);
    EXPECT_DOUBLE_EQ(w->planeController->lowerLimit, 0);
    // The spin is still 0.9, so it is the tilt reaching a whole degree that brings in the
    // recalculation.
    angles().tilt = 1.0;
    w->updateTilt();
    EXPECT_TRUE(w->tiltTimer.isActive()) << "a whole degree is recalculated";
    w->finishTimer();
    EXPECT_FALSE(w->tiltTimer.isActive());
    // The leaning plane meets a corner farther along its normal than the flat one did.
    EXPECT_GT(w->planeController->upperLimit, 3);
}

TEST_F(Orientation, ATiltedCubeGetsItsDiagonalRange)
{
    // Centred on the origin, so the range must come out the same on both sides.
    load(StlImportWizard::ModelSlicing, boxMesh(-1, -1, -1, 1, 1, 1));
    w->ui.tiltAbsUp45Btn->click();
    ASSERT_TRUE(w->tiltTimer.isActive());
    // Runs the delayed calculation now; until then the controller would still hold the untilted
    // limits.
    w->finishTimer();
    // Half the diagonal of a 2 x 2 square: the square root of 2.
    EXPECT_NEAR(w->planeController->upperLimit, 1.4142, 1e-4);
    EXPECT_NEAR(w->planeController->lowerLimit, -1.4142, 1e-4);
    // Spun a quarter turn as well: by the cube's symmetry the same range.
    w->ui.spinAbsCW90Btn->click();
    w->finishTimer();
    EXPECT_NEAR(w->planeController->upperLimit, 1.4142, 1e-4);
    // Untilted again: the cube's own range.
    w->ui.tiltCenterBtn->click();
    w->ui.spinCenterBtn->click();
    // No timer has to be finished here, because both angles are 0 again and the limits come
    // straight from the mesh.
    EXPECT_DOUBLE_EQ(w->planeController->upperLimit, 1);
    EXPECT_DOUBLE_EQ(w->planeController->lowerLimit, -1);
}

TEST_F(Orientation, StepsStopAtTheSliderRange)
{
    loadBox(1, 1, 1);
    struct Row {
        QAbstractButton* button;
        // Tells which of the two angles the button acts on.
        bool spin;
        double from, to;
    };
    const Ui_StlImportWizard& ui = w->ui;
    // The relative steps stop at the end and do not wrap: 88 + 7 stays at 90, and 178 + 7 at 180
    // instead of -175. The absolute buttons start from 3 to show that the old angle has no
    // influence.
    const Row rows[] = {
        {ui.tiltRelUp7Btn, false, 88, 90},    {ui.tiltRelDown7Btn, false, -88, -90},
        {ui.tiltRelUp1Btn, false, 10, 11},    {ui.tiltRelDown1Btn, false, 10, 9},
        {ui.spinRelCW7Btn, true, 178, 180},   {ui.spinRelCCW7Btn, true, -178, -180},
        {ui.spinRelCW1Btn, true, 0, 1},       {ui.spinRelCCW1Btn, true, 0, -1},
        {ui.tiltAbsDown45Btn, false, 3, -45}, {ui.tiltAbsDown90Btn, false, 3, -90},
        {ui.spinAbsCCW45Btn, true, 3, -45},   {ui.spinAbsCW180Btn, true, 3, 180},
        {ui.spinAbsCCW180Btn, true, 3, -180}, {ui.spinAbsCCW90Btn, true, 3, -90},
    };
    for (const Row& r : rows) {
        (r.spin ? angles().spin : angles().tilt) = r.from;
        r.button->click();
        EXPECT_DOUBLE_EQ(r.spin ? angles().spin : angles().tilt, r.to)
            << r.button->objectName().toStdString();
        // Both angles are cleared, so that a button acting on the wrong one cannot leave its mark
        // on the next row.
        angles().spin = angles().tilt = 0;
    }
    // Typed angles are held to the range too; the spin edit shows -spin.
    w->ui.tiltLineEdit->setText(QStringLiteral("120"));
    w->on_tiltLineEdit_editingFinished();
    EXPECT_DOUBLE_EQ(angles().tilt, 90);
    w->ui.spinLineEdit->setText(QStringLiteral("-30"));
    w->on_spinLineEdit_editingFinished();
    EXPECT_DOUBLE_EQ(angles().spin, 30);
    w->ui.spinLineEdit->setText(QStringLiteral("500"));
    w->on_spinLineEdit_editingFinished();
    // The entry is negated first and held to the range afterwards, so 500 becomes -500 and then
    // -180.
    EXPECT_DOUBLE_EQ(angles().spin, -180);
    // The sliders hold the negated angle.
    w->ui.tiltSlider->setValue(20);
    // Setting a slider emits its signal, so no slot has to be called by hand as for the edits.
    EXPECT_DOUBLE_EQ(angles().tilt, -20);
    w->ui.spinSlider->setValue(-40);
    EXPECT_DOUBLE_EQ(angles().spin, 40);
}

TEST_F(Orientation, AnglesAreShownNegatedWhereTheControlsSaySo)
{
    loadBox(1, 1, 1);
    w->ui.spinAbsCW90Btn->click();
    EXPECT_DOUBLE_EQ(angles().spin, 90);
    // The angle in the data is the reference. The spin edit and the spin slider show it negated,
    // while the view takes it as it is.
    EXPECT_EQ(w->ui.spinLineEdit->text(), "-90.00");
    EXPECT_EQ(w->ui.spinSlider->value(), -90);
    EXPECT_DOUBLE_EQ(w->adjustView->spin(), 90);
    w->ui.tiltAbsUp90Btn->click();
    EXPECT_DOUBLE_EQ(angles().tilt, 90);
    // The tilt edit keeps the sign and only its slider is negated, unlike spin, where both are.
    EXPECT_EQ(w->ui.tiltLineEdit->text(), "90.00");
    EXPECT_EQ(w->ui.tiltSlider->value(), -90);
    EXPECT_DOUBLE_EQ(w->adjustView->tilt(), 90);
    w->ui.spinCenterBtn->click();
    EXPECT_EQ(w->ui.spinLineEdit->text(), "0.00");
    // Half a degree rounds away from zero on the slider.
    angles().tilt = 2.5;
    w->updateTilt();
    // The slider holds whole degrees: 2.5 negated is -2.5 and becomes -3. The edit keeps the exact
    // angle with two decimals.
    EXPECT_EQ(w->ui.tiltSlider->value(), -3);
    EXPECT_EQ(w->ui.tiltLineEdit->text(), "2.50");
}

TEST_F(Orientation, TheUnconnectedStepsSetAndStepTheAngle)
{
    loadBox(1, 1, 1);
    // The value is negated as a slider's would be, and the flag picks spin over tilt. In the next
    // call 400 becomes -400 and stops at -180.
    w->absTilt(30, false);
    EXPECT_DOUBLE_EQ(angles().tilt, -30);
    w->absTilt(400, true);
    EXPECT_DOUBLE_EQ(angles().spin, -180);
    angles().tilt = 10;
    w->relTilt(4, false);
    EXPECT_DOUBLE_EQ(angles().tilt, 6) << "the angle decreases by delta";
    double v = -95;
    // Corrects the variable in place, with the tilt's limit of 90 because the flag is false; a
    // spin of -95 would be within its range of 180.
    w->tiltRangeCheck(v, false);
    EXPECT_EQ(v, -90);
}

TEST_F(Orientation, ARotaryPieceTooWideForTheStockIsMarked)
{
    // 4.4 inches across x, thin in z: its radius about y is 2.2 inches.
    load(StlImportWizard::ModelSlicing, boxMesh(0, 0, 0, 4.4, 1, 0.002));
    ASSERT_EQ(w->designUnits, "inches");
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->next();
    w->ui.rotaryPushButton->click();
    ASSERT_TRUE(w->rotaryMode);
    // Rotary mode has centred the piece, so height 0 cuts through its middle, where it is widest.
    w->adjustView->setPlaneHeight(0);
    // Called directly instead of waiting for the timer; it works out the diameter and whether that
    // fits.
    w->tiltCalcTimeout();
    // Twice the radius of 2.2. The half thickness of 0.001 lengthens the radius by far less than
    // the tolerance allows for.
    EXPECT_NEAR(w->adjustView->minDiameter(), 4.4, 1e-3);
    EXPECT_FALSE(w->adjustView->minDiameterOk());
    // Back to planar mode before the next load destroys this wizard.
    w->ui.rotaryPushButton->click();

    load(StlImportWizard::ModelSlicing, boxMesh(0, 0, 0, 3, 1, 0.002));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->next();
    w->ui.rotaryPushButton->click();
    w->adjustView->setPlaneHeight(0);
    w->tiltCalcTimeout();
    EXPECT_NEAR(w->adjustView->minDiameter(), 3, 1e-3);
    // 3 inches fit and 4.4 do not, so the stock's limit lies between the two.
    EXPECT_TRUE(w->adjustView->minDiameterOk());
}

TEST_F(Orientation, AfterSlicingAScaleAsksToRevertFirst)
{
    loadBox(1, 2, 3);
    // Set by hand to stand for a finished slicing, which this test does not need to run.
    w->sliced = true;
    {
        // Lives only inside its block, so the second question is met by the other answer. It must
        // exist before the slot runs, because the slot waits for the dialog.
        ConfirmAnswerer answer(QStringLiteral("Cancel"));
        w->ui.xScaleEdit->setText(QStringLiteral("2"));
        w->on_xScaleEdit_editingFinished();
        EXPECT_EQ(answer.titles, QStringList({"Confirm Revert Model"}));
    }
    EXPECT_DOUBLE_EQ(w->scaleX, 1) << "declined: the scales stay";
    // Without the rewrite the edit would go on showing the 2 that was turned down.
    EXPECT_EQ(w->ui.xScaleEdit->text(), "1.000") << "and the edits are rewritten";
    expectSize(piece(), 1, 2, 3, "declined");
    EXPECT_TRUE(w->sliced);
    {
        ConfirmAnswerer answer(QStringLiteral("Revert"));
        w->ui.xScaleEdit->setText(QStringLiteral("2"));
        w->on_xScaleEdit_editingFinished();
        // The question comes up again because declining left the sliced state as it was.
        EXPECT_EQ(answer.titles.size(), 1);
    }
    EXPECT_FALSE(w->sliced);
    EXPECT_DOUBLE_EQ(w->scaleX, 2);
    // The lock is on, so the factor of 2 entered for x reaches all axes of the restored 1 x 2 x 3
    // box.
    expectSize(piece(), 2, 4, 6, "reverted, then scaled");
    expectSize(w->workingModel, 2, 4, 6, "the working model too");
}
