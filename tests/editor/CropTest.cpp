// Relief crop, replace and clean-up, and outline cuts: which reliefs a crop
// takes, a second crop from the kept relief, turned and flipped reliefs, a
// crop that changes nothing, the single-relief rule, and centred cut paths.
#include "CommandScript.h"
#include "EditorFixture.h"
#include "RenderRequests.h"

#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A relief whose height rises from left to right (column + 1).
Pattern rampRelief(int w, int h)
{
    // Every cell is at least 1000, so an uncropped relief has exactly w * h non-zero cells and any
    // zero was put there by a crop or clean-up. A 200 wide relief runs from 1000 in column 0 to
    // 200000 in column 199, so a mirrored copy differs from the original.
    std::vector<float> cells(size_t(w) * h);
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i)
            cells[size_t(r) * w + i] = float(i + 1) * 1000.0f;
    return Pattern(QStringLiteral("Ramp"), w, h, cells.data(), 1048576, 0, 0, 0, 0);
}

// Measures how much relief a crop left: each non-zero cell adds one. A pattern without a body or
// grid counts as 0.
int nonZeroCells(const Pattern& p)
{
    if (!p.body || !p.body->grid)
        return 0;
    int n = 0;
    for (int i = 0; i < p.width() * p.height(); ++i)
        n += p.body->grid[i] != 0;
    return n;
}

// Each test gets a fresh 1536 x 1024 board, which the fixture owns and deletes. Tests place
// carvings on face 0, call select() and then run a command on the view.
class Crop : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    void TearDown() override
    {
        // Crops tie reliefs to their shapes; untie before the board goes.
        CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            // The cast holds because the iterator is limited to carvings. A crop is recorded in
            // two lists, so both are emptied on every carving visited.
            static_cast<Carving*>(n)->derivedDependents.clear();
            static_cast<Carving*>(n)->cropSources.clear();
        }
        delete board;
    }

    // The grid has as many cells as the relief has board units, so areas in board units can be
    // compared directly with cell counts. (x, y) is the top left corner.
    Carving* relief(double x, double y, int w, int h)
    {
        return new Carving(board, 0, rampRelief(w, h), x, y, w, h, 0);
    }
    Carving* square(double x, double y, double side)
    {
        return makeOutline(board, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
    }
    // Replaces the selection rather than adding to it, and points the view at this board and face.
    // Call it before each command that needs a different selection.
    void select(std::initializer_list<Carving*> list)
    {
        board->clearSelected();
        for (Carving* c : list)
            c->setSelected(true, false);
        view.selBoard = board;
        view.selFaceIndex = 0;
    }

    FakeEditorHost host;
    ScriptedCommandDialogs dialogs;
    TestEditor view;
    Board* board = nullptr;
};

TEST_F(Crop, AShapeInAGroupCropsOnlyThatGroupsReliefs)
{
    // Both reliefs lie in the same place under the shape, so only group membership can decide
    // which one is cropped.
    Carving* inside = relief(100, 100, 200, 200);
    Carving* outside = relief(100, 100, 200, 200);
    Carving* shape = square(150, 150, 50);
    auto* group = new CarvingGroup(board, 0, nullptr);
    group->setName(QStringLiteral("Panel"));
    inside->moveTo(group, nullptr);
    shape->moveTo(group, nullptr);
    select({shape});
    EXPECT_TRUE(view.cropPatternToSelection());
    EXPECT_EQ(inside->cropSources, QList<Carving*>{shape});
    EXPECT_TRUE(outside->cropSources.isEmpty());
    // The 50 x 50 square covers about 2500 of the 40000 cells. The limit of 10000 leaves plenty of
    // room for how cells on the edge are counted.
    EXPECT_LT(nonZeroCells(inside->pattern), 200 * 200 / 4);
    EXPECT_EQ(nonZeroCells(outside->pattern), 200 * 200);
}

TEST_F(Crop, ShapesFromTwoGroupsSearchTheFace)
{
    // The relief stays outside both groups. It spans 100 to 300 and both squares lie within it, so
    // each shape becomes one of its crop sources.
    Carving* loose = relief(100, 100, 200, 200);
    Carving* a = square(120, 120, 40);
    Carving* b = square(220, 220, 40);
    auto* ga = new CarvingGroup(board, 0, nullptr);
    auto* gb = new CarvingGroup(board, 0, nullptr);
    a->moveTo(ga, nullptr);
    b->moveTo(gb, nullptr);
    select({a, b});
    EXPECT_TRUE(view.cropPatternToSelection());
    EXPECT_EQ(loose->cropSources.size(), 2);
}

TEST_F(Crop, ASelectedReliefIsNotCroppedAndNothingBehindIsReported)
{
    Carving* r = relief(100, 100, 200, 200);
    Carving* shape = square(150, 150, 50);
    // The only relief under the shape is itself selected, which leaves the command no candidate.
    select({shape, r});
    EXPECT_FALSE(view.cropPatternToSelection());
    // Asserted rather than expected, because the next lines index the first box.
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Crop Pattern"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("No pattern behind the selected shape to crop."));
    EXPECT_TRUE(r->cropSources.isEmpty());
}

TEST_F(Crop, WithoutAClosedShapeItAsksForOne)
{
    Carving* r = relief(100, 100, 200, 200);
    // The open line runs across the relief, so the refusal comes from the line not being closed
    // and not from a lack of overlap.
    Carving* line = makeOutline(board, {{120, 120}, {250, 250}}, false);
    select({line});
    EXPECT_FALSE(view.cropPatternToSelection());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Select the closed shape to crop with first.  The pattern "
                                                    "behind it is what gets cropped."));
    EXPECT_TRUE(r->cropSources.isEmpty());
}

TEST_F(Crop, ASecondCropStartsFromTheUncroppedRelief)
{
    Carving* r = relief(100, 100, 200, 200);
    Carving* small = square(150, 150, 40);
    select({small});
    ASSERT_TRUE(view.cropPatternToSelection());
    const int afterSmall = nonZeroCells(r->pattern);

    // The small square (150 to 190) lies wholly inside this one (110 to 260). Cropping the already
    // cropped relief again could leave no more than the first 1600 or so cells; starting from the
    // kept relief gives about 22500, well over four times as many.
    Carving* large = square(110, 110, 150);
    select({large});
    ASSERT_TRUE(view.cropPatternToSelection());
    EXPECT_GT(nonZeroCells(r->pattern), afterSmall * 4) << "the larger shape brings relief back";
    EXPECT_EQ(nonZeroCells(r->cropPattern), 200 * 200) << "the kept relief is still whole";
}

TEST_F(Crop, AFlippedReliefKeepsItsLookAndTheFlipGoesIntoTheRelief)
{
    Carving* r = relief(100, 100, 200, 100);
    ASSERT_TRUE(r->hFlip(true));
    // Taken before the crop, as the crop resets the flip and replaces the pattern that this look
    // is derived from.
    const Pattern look = r->transformed();
    ASSERT_TRUE(look.body && look.body->grid);
    // The shape spans 90 to 390 and so covers the whole relief. No cell is masked away, and the
    // kept relief can be compared with the look cell by cell.
    Carving* shape = square(90, 90, 300);
    select({shape});
    ASSERT_TRUE(view.cropPatternToSelection());
    EXPECT_FALSE(r->hFlipped);
    EXPECT_EQ(r->angle, 0);
    // The relief cropped is the one the flipped carving showed.
    const Pattern& kept = r->cropPattern;
    ASSERT_TRUE(kept.body && kept.body->grid);
    ASSERT_EQ(kept.width(), look.width());
    ASSERT_EQ(kept.height(), look.height());
    // A step of 97 in rows of 200 cells lands on different columns from row to row (0, 97, 194,
    // then 91 in the next row), so a wrong flip shows without comparing all 20000 cells.
    for (int i = 0; i < look.width() * look.height(); i += 97)
        EXPECT_EQ(kept.body->grid[i], look.body->grid[i]) << i;
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Crop Pattern"));
}

TEST_F(Crop, ACropThatChangesNothingKeepsTheTurnAndFlips)
{
    Carving* r = relief(100, 100, 200, 100);
    ASSERT_TRUE(r->hFlip(true));
    ASSERT_TRUE(r->vFlip(true));
    r->angle = 180;
    // A closed outline without area: its extent overlaps, its mask is empty.
    Carving* flat = makeOutline(board, {{120, 150}, {250, 150}, {180, 150}}, true);
    select({flat});
    EXPECT_FALSE(view.cropPatternToSelection());
    // A successful crop works the turn and flips into the relief and resets them. Here nothing was
    // cropped, so all three must still be as set above.
    EXPECT_TRUE(r->hFlipped);
    EXPECT_TRUE(r->vFlipped);
    EXPECT_EQ(r->angle, 180);
    EXPECT_TRUE(r->cropSources.isEmpty());
}

// Adds nothing to the fixture; it gives these tests a suite name of their own with the same
// set-up, helpers and teardown.
class ReliefCommands : public Crop {};

TEST_F(ReliefCommands, CleanUpWithAReliefAndAShapeSelectedOpensNothing)
{
    Carving* r = relief(100, 100, 200, 200);
    // The shape starts at 400, clear of the relief that ends at 300, so the two do not overlap and
    // it is the mixed selection that is refused.
    Carving* shape = square(400, 400, 50);
    select({r, shape});
    EXPECT_FALSE(view.cleanUpSelectedPattern());
    EXPECT_EQ(dialogs.cleanups, 0);
}

TEST_F(ReliefCommands, CleanUpSetsTheCleanedReliefInOneStep)
{
    Carving* r = relief(100, 100, 64, 64);
    select({r});
    dialogs.cleanUp = [](const Pattern& p, Pattern* out) {
        *out = Pattern(p, true);
        // Cell 0 of the ramp starts at 1000, so finding 0 there afterwards proves that the
        // dialog's result reached the carving.
        out->body->grid[0] = 0;
        return true;
    };
    EXPECT_TRUE(view.cleanUpSelectedPattern());
    EXPECT_EQ(dialogs.cleanups, 1);
    EXPECT_EQ(r->pattern.body->grid[0], 0.0f);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Clean Up Pattern"));

    // A cancelled or unchanged dialog records nothing.
    dialogs.cleanUp = nullptr;
    EXPECT_FALSE(view.cleanUpSelectedPattern());
    // The count still rises: the dialog was opened, and the command returned false because of its
    // outcome.
    EXPECT_EQ(dialogs.cleanups, 2);
}

TEST_F(ReliefCommands, ReplaceRefusesReliefsWithoutAGridOrWithText)
{
    Carving* r = relief(100, 100, 64, 64);
    select({r});
    EXPECT_FALSE(view.replaceSelectedPattern(Pattern()));
    Pattern outline = rampRelief(32, 32);
    // This pattern does have a grid, so the render mode alone is the reason for the refusal.
    outline.body->renderMode = Pattern::Outline;
    EXPECT_FALSE(view.replaceSelectedPattern(outline));
    // Either replacement would have changed the width, the second one to 32.
    EXPECT_EQ(r->pattern.width(), 64);
}

// The tracing step asks for a render, which runs on beside the window: the
// cut-out flags and tabs set after it cancel it first.
TEST_F(ReliefCommands, OutlineCutsCancelTheTracingsRenderBeforeTheyEdit)
{
    Carving* r = relief(100, 100, 256, 128);
    select({r});
    // The traced loop is the relief's own rectangle (100 + 256 = 356, 100 + 128 = 228), with the
    // first point repeated at the end to close it.
    host.traced = {{{100, 100}, {356, 100}, {356, 228}, {100, 228}, {100, 100}}};
    // Created after the set-up, just before the command whose requests are to be checked.
    RenderRequests renders;
    ASSERT_TRUE(view.cutOutlinePatterns());
    ASSERT_GE(renders.calls.size(), 3) << renders.calls.join(QLatin1Char(' ')).toStdString();
    // value(0) gives an empty string when the list is empty, so a missing render fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(renders.afterLeadingCancels().value(0), QStringLiteral("render"));
    // The last request must be a render, or the edits made after the last cancel would not be
    // drawn.
    EXPECT_EQ(renders.calls.last(), QStringLiteral("render"));
    EXPECT_TRUE(renders.eachRenderCancelledBeforeTheNext()) << renders.calls.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ReliefCommands, OutlineCutsOfCentredReliefsAreCentred)
{
    // A relief centred on the face; the tracer finds a shape off the middle.
    Carving* r = relief(640, 448, 256, 128);
    ASSERT_TRUE(r->hCenter(true));
    ASSERT_TRUE(r->vCenter(true));
    select({r});
    // This shape's middle is (200, 150), far from the face's middle, so the path can only end up
    // centred if the command moves it there.
    host.traced = {{{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}}};
    EXPECT_TRUE(view.cutOutlinePatterns());
    Carving* path = nullptr;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    // The path is found as the carving that is not the relief.
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        if (n != r)
            path = static_cast<Carving*>(n);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->cutOut);
    EXPECT_TRUE(path->hCentered);
    EXPECT_TRUE(path->vCentered);
    double x = 0, y = 0, w = 0, h = 0;
    path->dimensions(&x, &y, &w, &h);
    // Half of the 1536 x 1024 board is (768, 512), which is also the relief's middle: 640 + 128
    // and 448 + 64.
    EXPECT_NEAR(x + w / 2, 768, 2);
    EXPECT_NEAR(y + h / 2, 512, 2);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Cut Path"));
}

} // namespace
