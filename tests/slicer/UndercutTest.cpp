// Undercuts in the slicing wizard: the plane normal of a spin and tilt, the
// wall shares, the suggested cut angles with their messages and cache, the
// plane that cuts off the undercut, the plane laid onto a picked face, and
// the undercut combos.
#include "SlicerTestSupport.h"

#include "LogCapture.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/CutAngle.h"
#include "slicer/SliceController.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"
#include "widgets/Cursors.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Multiplying by this turns degrees into radians, and dividing turns radians into degrees.
constexpr double Deg = std::numbers::pi / 180;

// A closed UV sphere of 5-degree facets; with `caps` every facet carries the
// cap mark, so any cut angle gouges the glue faces along its equator.
StlShape sphere(bool caps)
{
    QList<StlFile::Facet> facets;
    const int rings = 36, segments = 72;
    // Index i runs from the pole at z = 1 down to z = -1, and j runs round the axis. Both steps
    // are 5 degrees: 180 / 36 and 360 / 72.
    const auto at = [](int i, int j) {
        const double th = std::numbers::pi * i / rings, ph = 2 * std::numbers::pi * j / segments;
        return P3(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // Corners a and d lie on ring i, b and c on the ring below. Taking them in the order
            // a, b, d and b, c, d makes the normals point outwards.
            const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // On the first ring a and d are both the pole, so this triangle would have no area.
            // The last ring drops the other one, where b and c meet. That leaves 72 * 70 = 5040
            // facets.
            if (i > 0)
                facets << triangle(a, b, d, caps ? CapAttribute : 0);
            if (i < rings - 1)
                facets << triangle(b, c, d, caps ? CapAttribute : 0);
        }
    return meshOf(facets);
}

class Undercut : public ::testing::Test {
protected:
    void SetUp() override { initCursors(); }

    void load(const StlShape& mesh)
    {
        // Assigning the new wizard destroys the previous one, so pointers taken from `w` before a
        // second load() are no longer valid.
        w = slicingWizard(mesh, QStringLiteral("piece.stl"));
        ASSERT_NE(w, nullptr);
    }
    // The label may not exist yet. An empty string then makes the text checks fail with a message
    // instead of crashing.
    QString suggestion() { return w->suggestionLabel ? w->suggestionLabel->text() : QString(); }

    std::unique_ptr<StlImportWizard> w;
};

} // namespace

TEST(CutAngle, ThePlaneNormalOfASpinAndTilt)
{
    for (const auto& [s, t] : {std::pair{0.0, 0.0}, {90.0, 0.0}, {30.0, 45.0}, {-120.0, -60.0}}) {
        const P3 n = planeTransform(s, t);
        // Spin 0 and tilt 0 give (0, 0, 1). Spin 90 turns that to (-1, 0, 0), and a tilt raises y
        // by its sine.
        EXPECT_NEAR(n.x, -std::sin(s * Deg) * std::cos(t * Deg), 1e-12) << s << " " << t;
        EXPECT_NEAR(n.y, std::sin(t * Deg), 1e-12) << s << " " << t;
        EXPECT_NEAR(n.z, std::cos(s * Deg) * std::cos(t * Deg), 1e-12) << s << " " << t;
    }
}

TEST(CutAngle, WallSharesOfACubeAndOfItsGlueFaces)
{
    StlShape cube = boxMesh(0, 0, 0, 1, 1, 1);
    // This is the sine of the wall tolerance, about 0.122. Walls are facets whose unit normal has
    // a dot product with the cut normal below this size.
    const double c = std::sin(7 * Deg);
    EXPECT_NEAR(wallFraction(cube, {0, 0, 1}, c), 2.0 / 3, 1e-12) << "the four sides";
    // Spin 45 and tilt 35.26 give roughly (-0.577, 0.577, 0.577). Each cube face meets that at
    // 0.577, far above 0.122, so none is a wall.
    EXPECT_NEAR(wallFraction(cube, planeTransform(45, 35.26), c), 0, 1e-12) << "along the diagonal";
    // The value -1 tells a piece without marked faces apart from one whose marked faces are all
    // kept, which gives 0.
    EXPECT_EQ(sliceWallFraction(cube, {0, 0, 1}, c), -1) << "never cut";
    cube.facets[0].attribute = CapAttribute;
    cube.facets[1].attribute = CapAttribute; // the bottom
    cube.facets[4].attribute = CapAttribute; // half a side
    // The marked area is 1 for the bottom plus 0.5 for half a side. The half side is the wall, so
    // the share is 0.5 / 1.5.
    EXPECT_NEAR(sliceWallFraction(cube, {0, 0, 1}, c), 1.0 / 3, 1e-12);
    // An empty mesh has no area to divide by, and the answer is 0.
    EXPECT_EQ(wallFraction(StlShape(), {0, 0, 1}, c), 0);
}

TEST(CutAngle, OptionsAreDistinctPlanesWithinTheTiltRange)
{
    const double c = std::sin(7 * Deg);
    for (const StlShape& mesh : {boxMesh(0, 0, 0, 1, 2, 3), sphere(false), boxMesh(0, 0, 0, 4, 0.2, 1)}) {
        const CutAngleSearch found = findCutAngles(mesh, c);
        // The checks further down read options[0] and last(), so an empty list has to stop the
        // test here.
        ASSERT_FALSE(found.options.isEmpty());
        EXPECT_LE(found.options.size(), 6);
        EXPECT_FALSE(found.fallback) << "no glue faces to keep";
        for (qsizetype i = 0; i < found.options.size(); ++i) {
            EXPECT_GE(found.options[i].tilt, -90);
            EXPECT_LE(found.options[i].tilt, 90);
            for (qsizetype j = 0; j < i; ++j) {
                const P3 a = planeTransform(found.options[i].spin, found.options[i].tilt);
                const P3 b = planeTransform(found.options[j].spin, found.options[j].tilt);
                // Opposite normals describe the same cutting plane, hence the absolute value. The
                // cap at 1.0 keeps rounding from pushing acos out of its range and giving NaN. Any
                // two options must lie at least 25 degrees apart.
                EXPECT_GE(std::acos(std::min(1.0, std::abs(dotProduct(a, b)))) / Deg, 25 - 1e-9);
            }
        }
        // Fewest walls first.
        const CutAngleMeasure m(mesh);
        EXPECT_LE(m.wallFraction(planeTransform(found.options[0].spin, found.options[0].tilt), c),
                  m.wallFraction(planeTransform(found.options.last().spin, found.options.last().tilt), c));
    }
    // A box's best cut runs along a diagonal, with no steep wall at all.
    const CutAngleSearch box = findCutAngles(boxMesh(0, 0, 0, 1, 1, 1), c);
    EXPECT_EQ(wallFraction(boxMesh(0, 0, 0, 1, 1, 1),
                           planeTransform(box.options[0].spin, box.options[0].tilt), c),
              0);
}

TEST_F(Undercut, ANeverCutPieceGetsNoGlueParagraphAndNextComesFromTheCache)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    LogCapture log;
    w->suggestCutAngle();
    ASSERT_NE(w->suggestionDialog, nullptr);
    EXPECT_TRUE(w->suggestionDialog->isVisible());
    EXPECT_FALSE(w->suggestionDialog->isModal());
    EXPECT_EQ(w->suggestionDialog->windowTitle(), "Suggest Cut Angle");
    const QString first = suggestion();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Option 1 of "))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("glue"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Warning"))) << first.toStdString();
    // The first option runs diagonally through the box, as for the cube, so no side counts as a
    // wall.
    EXPECT_TRUE(first.contains(QStringLiteral("Straight up-and-down walls: 0.0%"))) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral("nudge it only if needed."))) << first.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("suggest-cut-angle: option 1/")));

    auto* next = w->suggestionDialog->findChild<QPushButton*>(QStringLiteral("nextPushButton"));
    ASSERT_NE(next, nullptr);
    next->click();
    // The count is still 1 from the first call, so the button moved through the stored options
    // without a new search.
    EXPECT_EQ(w->cutAngleSearches, 1) << "Next is answered from the cache";
    EXPECT_TRUE(suggestion().startsWith(QStringLiteral("Option 2 of "))) << suggestion().toStdString();
    // The piece turned to the option shown.
    const CutAngleOption& shown = w->cutAngleOptions[1];
    // Spin is left out of the comparison because it can be stored as an equal angle, such as -15
    // for 345.
    EXPECT_DOUBLE_EQ(w->currentSlice->data->tilt, shown.tilt);

    // A cut gives the piece a new mesh: the next press searches again, and
    // the cut hides the dialog.
    w->currentSlice->data->spin = 0;
    // Spin and tilt are put back to zero and applied with updateTilt() before the plane height is
    // set, so the cut goes level through the upright box.
    w->currentSlice->data->tilt = 0;
    w->updateTilt();
    w->adjustView->setPlaneHeight(2);
    w->takeSlice();
    EXPECT_FALSE(w->suggestionDialog->isVisible());
    w->suggestCutAngle();
    // The cut piece no longer matches the mesh the stored options were found for, so the count
    // goes from 1 to 2.
    EXPECT_EQ(w->cutAngleSearches, 2);
    // The cut left glue faces on the piece, so the paragraph that the uncut box did without now
    // appears.
    EXPECT_TRUE(suggestion().contains(QStringLiteral("stay intact at this angle"))) << suggestion().toStdString();
}

TEST_F(Undercut, GougingEveryAngleGivesTheFallbackWarning)
{
    load(boxMesh(0, 0, 0, 1, 1, 1));
    // A model file keeps 16 bits of the mark: the piece is set here.
    *w->currentSlice->data->shape = sphere(true);
    // Whatever direction is tried, a band of facets round the sphere stands parallel to it, and
    // all of them are marked. On a smooth sphere with a 7-degree tolerance that band would be
    // about 12 % of the area.
    w->suggestCutAngle();
    ASSERT_TRUE(w->cutAngleFallback);
    EXPECT_TRUE(suggestion().contains(QStringLiteral(
        "Warning: no angle fully preserves the existing slice faces; this is the least-bad one (")))
        << suggestion().toStdString();
    EXPECT_TRUE(suggestion().contains(QStringLiteral("% of the glue faces would be gouged).  You probably")));
}

TEST_F(Undercut, TheShownSpinIsBroughtIntoTheHalfTurnAndAFlatPieceCentresThePlane)
{
    // An open plate facing up has no undercut at all.
    load(meshOf({triangle({0, 0, 0}, {2, 0, 0}, {2, 2, 0.5}), triangle({0, 0, 0}, {2, 2, 0.5}, {0, 2, 0.5})}));
    const StlShape* mesh = w->currentSlice->data->shape;
    // The mesh pointer, the facet count and the sine together identify a stored search. Filling in
    // all three by hand makes the wizard accept the option below as its own earlier result.
    w->cachedMesh = mesh;
    w->cachedFacetCount = int(mesh->facets.size());
    // The sine is taken from the view's current angle, so it matches what the wizard compares it
    // with.
    w->cachedSine = std::sin(w->adjustView->undercutAngle());
    w->cutAngleOptions = {{345, 0}};
    w->suggestCutAngle();
    // A count of zero proves that the planted option was used. Otherwise the spin check below
    // would be testing a search result.
    EXPECT_EQ(w->cutAngleSearches, 0);
    // 345 - 360 = -15, the same direction in the shorter turn.
    EXPECT_DOUBLE_EQ(w->currentSlice->data->spin, -15);
    EXPECT_TRUE(suggestion().contains(QStringLiteral("centred it on the piece's midplane"))) << suggestion().toStdString();
    SliceController& plane = *w->planeController;
    // With no undercut to cut off, the plane goes halfway between its two limits.
    EXPECT_NEAR(plane.planeZ, (plane.lowerLimit + plane.upperLimit) / 2, 1e-9);
}

TEST_F(Undercut, TheUndercutPlaneCutsOffTheLowest97PercentOfTheUndercut)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    const double c = std::sin(7 * Deg);
    // The bottom has area 4 at level 0. Each of the eight side triangles has area 3, which adds 12
    // at level 1 and 12 at level 2. The running sums are 4, 16 and 28, and 97 % of 28 is 27.16, so
    // level 1 is not enough.
    double height = 0, share = 0;
    // Undercut: the bottom (level 0) and the sides, whose triangles have
    // their centres at 1 and 2; 97 % of the area is reached at 2.
    ASSERT_TRUE(w->undercutCutPlaneZ(*w->currentSlice->data->shape, 0, 0, c, height, share));
    // The cut lies 1 below the box's top at 3, and that distance is carried over to the
    // controller's upper limit.
    EXPECT_NEAR(height, 2 - 3 + w->planeController->upperLimit, 1e-12);
    EXPECT_EQ(share, 0.03);

    LogCapture log;
    w->planeController->setSection(true); // a slice would stop at the default depth
    w->cutOffUndercut();
    EXPECT_NEAR(w->planeController->planeZ, 2, 1e-9);
    EXPECT_TRUE(log.contains(QStringLiteral("cut-off-undercut: planeZ=2.0000")));

    // Both triangles have normals along (0, -1, 4), so they face upwards and nothing hangs over.
    load(meshOf({triangle({0, 0, 0}, {2, 0, 0}, {2, 2, 0.5}), triangle({0, 0, 0}, {2, 2, 0.5}, {0, 2, 0.5})}));
    // False means there is no height to use. cutOffUndercut() then shows its message instead of
    // cutting.
    EXPECT_FALSE(w->undercutCutPlaneZ(*w->currentSlice->data->shape, 0, 0, c, height, share));
    w->cutOffUndercut();
    ASSERT_NE(w->movableDialog, nullptr);
    EXPECT_TRUE(w->movableDialog->isVisible());
    EXPECT_EQ(w->movableDialog->windowTitle(), "Cut Off Undercut");
    EXPECT_TRUE(w->movableLabel->text().startsWith(QStringLiteral("There's no significant undercut")));
}

TEST_F(Undercut, APickedFaceLaysThePlaneJustBelowIt)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    // Starting from a tilt of 20 shows that picking the face really resets it to 0.
    w->currentSlice->data->tilt = 20;
    w->planeController->setSection(true);
    // The normal is neither of unit length nor pointing up. It still gives spin 0 and tilt 0,
    // because only the plane's direction matters and not which side the normal is on.
    w->planeFromSurface({0, 0, -5}, {1, 1, 1.5});
    EXPECT_DOUBLE_EQ(w->currentSlice->data->spin, 0);
    EXPECT_DOUBLE_EQ(w->currentSlice->data->tilt, 0);
    // The square root of 17 is the diagonal of the 2 by 2 by 3 box. The plane sits 0.003 of it,
    // about 0.0124, below the picked point, at roughly 1.4876.
    EXPECT_NEAR(w->planeController->planeZ, 1.5 - 0.003 * std::sqrt(17.0), 1e-9);
    // A normal without length picks nothing.
    w->planeFromSurface({0, 0, 0}, {1, 1, 0.5});
    // The second pick was at height 0.5, so an unchanged plane shows that it was ignored.
    EXPECT_NEAR(w->planeController->planeZ, 1.5 - 0.003 * std::sqrt(17.0), 1e-9);
}

TEST_F(Undercut, TheCombosSwitchTheColouringAndKeepOtherValuesInTheirFifthEntry)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    w->setUndercutAngle(QStringLiteral("Off"));
    // Both views must follow the one setting, or the export page would colour the piece
    // differently from the adjust page.
    for (STLWin* view : {w->adjustView, w->exportView}) {
        EXPECT_EQ(view->undercutMode(), 0);
        EXPECT_DOUBLE_EQ(view->undercutAngle(), STLWin::DefaultUndercutAngle) << "the angle is kept";
    }
    EXPECT_EQ(w->ui.showUndercutComboBoxConfirm->currentText(), "Off");

    // The text is set first, as typing would leave it, and then the handler is called with the
    // same value.
    w->ui.showUndercutComboBox->setEditText(QStringLiteral("12"));
    w->setUndercutAngle(QStringLiteral("12"));
    // 12 is not among the listed angles, so it is put into the fifth entry, index 4, of the other
    // page's combo too.
    EXPECT_EQ(w->ui.showUndercutComboBoxConfirm->itemText(4), "12");
    for (STLWin* view : {w->adjustView, w->exportView}) {
        EXPECT_EQ(view->undercutMode(), 1);
        EXPECT_NEAR(view->undercutAngle(), 12 * Deg, 1e-15);
    }
    w->setUndercutAngle(QStringLiteral("6"));
    // 6 is a listed angle, so both combos select its own entry, the third, instead of the fifth.
    EXPECT_EQ(w->ui.showUndercutComboBoxConfirm->currentIndex(), 2);
    EXPECT_EQ(w->ui.showUndercutComboBox->currentIndex(), 2);
}
