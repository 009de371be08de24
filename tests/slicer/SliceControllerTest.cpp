// The slicing plane controller on real widgets: limits by mode, which entry
// is rewritten, the edge and nudge buttons, the dragster limits, the unit
// factors and a piece with no height.
#include "slicer/SliceController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The tests act on real widgets or call the controller directly, then read back planeZ, the entry
// texts and the slider. SetUp takes inches as design and output unit with a factor of 1, so a
// distance typed into an entry is also a distance in design units.
class Plane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A button group is exclusive by default, so checking one of the two buttons unchecks the
        // other. Slice is checked before the controller is handed the buttons.
        group.addButton(&slice);
        group.addButton(&section);
        slice.setChecked(true);
        controller.setupController(&toFront, &front, &frontEdit, &toBack, &back, &backEdit, &center, &slider,
                                   &section, &slice, &showPlane, &group, &defaultEdit, &defaultButton,
                                   &editDefault, &units);
        controller.setUnits(QStringLiteral("inches"), QStringLiteral("in"));
        controller.setConversionFactor(1.0);
    }

    // A piece from `low` to `high` in design units, the plane at its middle.
    void piece(double low, double high, bool bisect)
    {
        // These are plain writes to the fields: no signal goes out, the entries and the slider
        // keep their old state until the next move, and the radio buttons may disagree with
        // sectionMode.
        controller.lowerLimit = low;
        controller.upperLimit = high;
        controller.sectionMode = bisect;
        controller.planeZ = (low + high) / 2;
    }

public:
    // Public because the row lambdas reach the widgets through a Plane&, which protected access
    // from the derived test class would not allow.
    QPushButton toFront, front, toBack, back, center;
    QLineEdit frontEdit, backEdit, defaultEdit;
    QSlider slider;
    QRadioButton section, slice;
    QCheckBox showPlane;
    QButtonGroup group;
    QToolButton defaultButton, editDefault;
    QLabel units;
    // Declared last, so it is destroyed first, while the widgets whose addresses it was given
    // still exist.
    SliceController controller;
};

TEST_F(Plane, SetUpGivesTheSliderItsScaleAndTheEntriesTheirTexts)
{
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 2000);
    EXPECT_EQ(slider.value(), 1000);
    EXPECT_EQ(frontEdit.text(), "0");
    EXPECT_EQ(backEdit.text(), "0");
    EXPECT_EQ(defaultEdit.text(), "0.75");
    EXPECT_EQ(units.text(), "in");
    EXPECT_TRUE(defaultButton.isHidden());
    EXPECT_TRUE(editDefault.isHidden());
}

// Slice mode goes no deeper than the default depth: with the top at 3 and a depth of 0.75 the
// lowest plane is 2.25. Bisect mode opens the whole range from 0 to 3. An accepted distance keeps
// the text as typed, while a limited one is rewritten with four decimals.
TEST_F(Plane, EveryInputObeysTheLimitsOfItsMode)
{
    struct Row {
        const char* label;
        bool bisect;
        std::function<void(Plane&)> act;
        double planeZ;
        const char* frontText;
        const char* backText;
        int sliderValue;
    };
    // The slider runs downwards: 0 is upperLimit and 2000 is lowerLimit, so its value is the front
    // distance over the height, times 2000, rounded. At planeZ 2.5 that is 0.5 / 3 * 2000, or 333;
    // at 1.25 it is 1.75 / 3 * 2000, or 1167.
    const Row rows[] = {
        {"slice mode: slider to the bottom stops 0.75 below the top and the slider jumps back", false,
         [](Plane& p) { p.slider.setValue(2000); }, 2.25, "0.7500", "2.2500", 500},
        {"bisect mode: slider to the bottom reaches the bottom", true,
         [](Plane& p) { p.slider.setValue(2000); }, 0.0, "3.0000", "0.0000", 2000},
        {"bisect mode: a front distance beyond the piece goes to the bottom", true,
         [](Plane& p) {
             p.frontEdit.setText("5");
             p.controller.setFront();
         },
         0.0, "3.0000", "0.0000", 2000},
        {"slice mode: a front distance beyond the piece goes to the default depth", false,
         [](Plane& p) {
             p.frontEdit.setText("5");
             p.controller.setFront();
         },
         2.25, "0.7500", "2.2500", 500},
        {"an in-range front distance rewrites only the back entry", false,
         [](Plane& p) {
             p.frontEdit.setText("0.5");
             p.controller.setFront();
         },
         2.5, "0.5", "2.5000", 333},
        {"an in-range back distance rewrites only the front entry", true,
         [](Plane& p) {
             p.backEdit.setText("1.25");
             p.controller.setBack();
         },
         1.25, "1.7500", "1.25", 1167},
        {"the front edge puts the plane at the top", false, [](Plane& p) { p.front.click(); }, 3.0, "0",
         "3.0000", 0},
        {"the back edge puts the plane at the bottom in bisect mode", true, [](Plane& p) { p.back.click(); },
         0.0, "3.0000", "0", 2000},
        {"the back edge stops at the default depth in slice mode", false, [](Plane& p) { p.back.click(); },
         2.25, "0.7500", "2.2500", 500},
        {"the centre button", true, [](Plane& p) { p.center.click(); }, 1.5, "1.5000", "1.5000", 1000},
        {"the default button", true, [](Plane& p) { p.controller.setDefault(); }, 2.25, "0.7500", "2.2500",
         500},
    };
    // The slider carries its value from row to row, and a QSlider reports only a real change. The
    // two slider rows work because it stands at 1000 and then at 500 before it is set to 2000; a
    // slider row placed after one that ends at 2000 would move nothing.
    for (const Row& r : rows) {
        piece(0, 3, r.bisect);
        // A marker that is not a number, so an entry the controller failed to rewrite shows up in
        // the comparison.
        frontEdit.setText("typed");
        backEdit.setText("typed");
        r.act(*this);
        EXPECT_DOUBLE_EQ(controller.planeZ, r.planeZ) << r.label;
        EXPECT_EQ(frontEdit.text(), QString::fromLatin1(r.frontText)) << r.label;
        EXPECT_EQ(backEdit.text(), QString::fromLatin1(r.backText)) << r.label;
        EXPECT_EQ(slider.value(), r.sliderValue) << r.label;
    }
}

// Setting the slider must not feed back into the plane, because its steps are coarse. A front
// distance of 2 out of 3 gives slider value 1333, and reading that back would put the plane at
// 1.0005 instead of 1.
TEST_F(Plane, EveryMoveIsAnnouncedWithItsDistances)
{
    piece(0, 3, true);
    QSignalSpy spy(&controller, &SliceController::newPlaneZ);
    backEdit.setText("1");
    controller.setBack();
    ASSERT_EQ(spy.count(), 1);
    // The arguments are the plane's height, the distance from the top and the distance from the
    // bottom.
    EXPECT_DOUBLE_EQ(spy[0][0].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(spy[0][1].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(spy[0][2].toDouble(), 1.0);
    // Setting the slider from the move does not come back as a second move.
    EXPECT_EQ(spy.count(), 1);
}

// The step is fixed in inches and converted to design units: for a design in millimeters it is
// 0.0002 * 25.4 = 0.00508. The output unit must not affect it.
TEST_F(Plane, ANudgeIsTwoTenThousandthsOfAnInchInEveryUnit)
{
    struct Row {
        const char* design;
        const char* output;
    };
    const Row rows[] = {{"inches", "in"},      {"inches", "cm"},      {"inches", "mm"},
                        {"millimeters", "mm"}, {"centimeters", "in"}, {"millimeters", "cm"}};
    for (const Row& r : rows) {
        const QString design = QString::fromLatin1(r.design), output = QString::fromLatin1(r.output);
        controller.setUnits(design, output);
        controller.setConversionFactor(controller.getConversionFactor(design, output));
        const double toInches = controller.getConversionFactor(design, QStringLiteral("inches"));
        // Bisect mode with the plane at 50 keeps the nudges clear of both ends and of the default
        // depth, so no limit can alter the step.
        piece(0, 100, true);
        const double before = controller.planeZ;
        toFront.click();
        EXPECT_NEAR((controller.planeZ - before) * toInches, 0.0002, 1e-12) << r.design << " / " << r.output;
        // The first click cancels the nudge to the front, the second goes one step below the
        // start.
        toBack.click();
        toBack.click();
        EXPECT_NEAR((before - controller.planeZ) * toInches, 0.0002, 1e-12) << r.design << " / " << r.output;
    }
}

// On a piece 1.5 high the plane must stay between 0.5 and 1.0. Slider value 0 asks for 1.5 and is
// held at 1.0, 1000 asks for 0.75 and is kept, 2000 asks for 0 and is held at 0.5.
TEST_F(Plane, DragsterLimitsLeaveAtMostAnInchOnEitherSide)
{
    controller.carMode = true;
    for (int value : {0, 400, 1000, 1600, 2000}) {
        piece(0, 1.5, true);
        // Setting the value the slider already has would emit nothing and so test no move; a
        // neighbouring value is used instead.
        slider.setValue(value == slider.value() ? value + 1 : value);
        EXPECT_LE(controller.upperLimit - controller.planeZ, 1.0 + 1e-12) << value;
        EXPECT_LE(controller.planeZ - controller.lowerLimit, 1.0 + 1e-12) << value;
    }
    // More than two inches high: the plane goes to height 0.
    piece(-1.5, 1.5, true);
    // Here the two limits contradict each other: an inch from the top needs at least 0.5, an inch
    // from the bottom at most -0.5.
    controller.updatePlane(1.2, SliceController::InputDirect);
    EXPECT_DOUBLE_EQ(controller.planeZ, 0.0);
    // Height 0 is the bottom of this piece, not its middle at 1.5, which shows that the fallback
    // is a fixed height.
    piece(0, 3, true);
    controller.updatePlane(2.5, SliceController::InputDirect);
    EXPECT_DOUBLE_EQ(controller.planeZ, 0.0);
}

// Only a lower-case i, c or m counts. Any other first letter on either side gives a factor of 1,
// as "feet", "yards" and the capital in "Inches" show. The comparison is exact, so a factor
// computed by another route may fail in its last bit.
TEST_F(Plane, UnitFactorsGoByTheFirstLetter)
{
    struct Row {
        const char* from;
        const char* to;
        double factor;
    };
    const Row rows[] = {{"inches", "cm", 2.54},
                        {"mm", "inches", 0.03937007874015748},
                        {"centimeters", "in", 0.39370078740157477},
                        {"cm", "mm", 10.0},
                        {"millimeters", "cm", 0.1},
                        {"in", "mm", 25.4},
                        {"mm", "mm", 1.0},
                        {"feet", "in", 1.0},
                        {"in", "yards", 1.0},
                        {"Inches", "cm", 1.0}};
    for (const Row& r : rows)
        EXPECT_EQ(controller.getConversionFactor(QString::fromLatin1(r.from), QString::fromLatin1(r.to)),
                  r.factor)
            << r.from << " -> " << r.to;
}

// The slider position is a share of the height, which here would mean dividing by zero.
TEST_F(Plane, APieceWithNoHeightPutsTheSliderAtItsMinimum)
{
    piece(1.0, 1.0, true);
    slider.setValue(700);
    controller.updatePlane(1.0, SliceController::InputDirect);
    EXPECT_EQ(slider.value(), slider.minimum());
    EXPECT_DOUBLE_EQ(controller.planeZ, 1.0);
    // Every slider position maps to the same height on such a piece, so the plane stays at 1.
    slider.setValue(1500);
    EXPECT_DOUBLE_EQ(controller.planeZ, 1.0);
    controller.setCenter();
    EXPECT_EQ(slider.value(), slider.minimum());
}

// Comparisons with NaN are false, so a check such as z < lowerLimit would let it through into
// planeZ.
TEST_F(Plane, ANumberThatIsNotANumberLeavesThePlane)
{
    piece(0, 3, true);
    controller.updatePlane(std::nan(""), SliceController::InputDirect);
    EXPECT_DOUBLE_EQ(controller.planeZ, 1.5);
}

// The filter is called directly, so no focus or visible window is needed. Returning true stops the
// key from travelling on, for instance to a dialog's default button; other keys must return false
// or typing would break.
TEST_F(Plane, ReturnInAnEntryAppliesItAndIsTaken)
{
    piece(0, 3, true);
    frontEdit.setText("1");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(controller.eventFilter(&frontEdit, &press));
    EXPECT_DOUBLE_EQ(controller.planeZ, 2.0);
    defaultEdit.setText("0.5");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    EXPECT_TRUE(controller.eventFilter(&defaultEdit, &enter));
    EXPECT_DOUBLE_EQ(controller.defaultDepth, 0.5);
    // A new default depth also moves the plane to it, 3 - 0.5 = 2.5, even in bisect mode.
    EXPECT_DOUBLE_EQ(controller.planeZ, 2.5);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(controller.eventFilter(&frontEdit, &other));
}

TEST_F(Plane, BisectChosenCentresAndSliceChosenGoesToTheDefault)
{
    piece(0, 3, false);
    section.click();
    EXPECT_TRUE(controller.sectionMode);
    EXPECT_DOUBLE_EQ(controller.planeZ, 1.5);
    slice.click();
    EXPECT_FALSE(controller.sectionMode);
    EXPECT_DOUBLE_EQ(controller.planeZ, 2.25);
    // Setting the mode from code checks the button but leaves the plane where it was, unlike a
    // click, which would centre it at 1.5.
    controller.setSection(true);
    EXPECT_TRUE(section.isChecked());
    EXPECT_DOUBLE_EQ(controller.planeZ, 2.25);
}

} // namespace
