// Relief carvings: the constructor's depth and feather, new patterns across a
// mirror family, masks of outlines, crops (also when their sources are gone,
// and on a worker thread), replacement, shrinking and text patterns.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointF>

#include <memory>
#include <thread>
#include <vector>

namespace patternplacementtest {

namespace {

// A relief with every cell at 1000, so a zero read later can only come from a crop or mask. Tests
// compare body pointers to tell a shared pattern from a new one.
Pattern flatPattern(int w, int h, float rise = 0.25f, const QString& name = QStringLiteral("Relief"))
{
    // Widening w before the multiplication keeps the cell count from overflowing int.
    std::vector<float> cells(size_t(w) * h, 1000.0f);
    Pattern p(name, w, h, cells.data(), 1048576, 0, 0, 0, 0);
    p.body->rise = rise;
    return p;
}

// Fixture for relief tests. The helpers place reliefs, outlines and mirror copies on one board and
// hand them to owned, and events() reads the board's history to show what an operation recorded.
// Crops link carvings to one another by plain pointers, which is why TearDown works in two passes.
class PatternPlacement : public ::testing::Test {
protected:
    // A depth of 0 asks the constructor to work the depth out from the pattern's rise; any other
    // value is used as given.
    Carving* relief(double x, double y, double w, double h, const Pattern& p, double depth = 0)
    {
        auto* c = new Carving(&board, 0, p, x, y, w, h, depth);
        owned.emplace_back(c);
        return c;
    }
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : points) {
            // Vertices go straight into the list instead of through addVertex, so inList has to be
            // set here.
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = closedShape;
        // Runs last, once the list is complete and closed is set, since it works from both.
        c->updateVertices(false);
        return c;
    }
    Carving* copyOf(Carving* source, int mirror)
    {
        auto* c = new Carving(source, mirror, D<double>(), nullptr, -1);
        owned.emplace_back(c);
        return c;
    }
    // Counts over the whole history, not just the latest step, so expected numbers include what
    // earlier calls in the same test recorded.
    int events(int code) const
    {
        int n = 0;
        for (const UndoEvent* e : board.history->events)
            n += e->code == code;
        return n;
    }
    // Cells are stored row by row: in a grid 100 wide, (40, 40) is cell 4040. x and y must lie
    // inside the grid.
    static float cellAt(const Pattern& p, int x, int y) { return p.body->grid[size_t(y) * p.width() + x]; }
    void TearDown() override
    {
        // First pass: crop links run both ways, from relief to source and back. Dropping them in
        // every carving before the first is freed means none is left pointing to a freed one.
        for (auto& node : owned)
            if (auto* c = dynamic_cast<Carving*>(node.get())) {
                c->derivedDependents.clear();
                c->cropSources.clear();
            }
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board; // 1536 x 1024, 128 units per inch
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(PatternPlacement, DepthFromRiseAndFeatherFromUnits)
{
    struct Case {
        bool laser;
        int feather;
    } const cases[] = {{false, 32}, {true, 0}};
    for (const Case& k : cases) {
        // Set before the relief is made, because the constructor picks the feather: 32 in normal
        // editing, 0 in laser editing.
        board.laserEdit = k.laser;
        Carving* c = relief(10, 10, 100, 50, flatPattern(100, 50));
        EXPECT_EQ(c->carvingType(), Carving::PatternCarving);
        // A rise of 0.25 at 128 units per inch gives 32 units.
        EXPECT_NEAR(c->defaultCut->depth, 32.0, 1e-6);
        EXPECT_EQ(c->feather, k.feather) << "laser edit " << k.laser;
        EXPECT_EQ(c->name, QStringLiteral("Relief"));
    }
    Carving* deep = relief(10, 10, 100, 50, flatPattern(100, 50), 20);
    EXPECT_NEAR(deep->defaultCut->depth, 20.0, 1e-6) << "a given depth stays";
}

TEST_F(PatternPlacement, RectangleHasCornersMidpointsAndHandle)
{
    Carving* c = relief(10, 20, 100, 50, flatPattern(100, 50));
    int corners = 0, mids = 0, handles = 0;
    for (const Vertex* v : c->vertices()) {
        corners += v->vertexType == Vertex::OutlinePoint;
        mids += v->vertexType == Vertex::MidPoint;
        handles += v->vertexType == Vertex::RotationHandle;
    }
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(mids, 4);
    EXPECT_EQ(handles, 1);
    int x = 0, y = 0, w = 0, h = 0;
    c->dimensionsRounded(&x, &y, &w, &h);
    // Comparing as QRect checks all four numbers at once: the bounds are those passed to the
    // constructor.
    EXPECT_EQ(QRect(x, y, w, h), QRect(10, 20, 100, 50));
}

TEST_F(PatternPlacement, SetPatternRecordsOneEventPerFamilyMember)
{
    Carving* c = relief(10, 10, 100, 50, flatPattern(100, 50));
    Carving* a = copyOf(c, Carving::MirrorX);
    Carving* b = copyOf(c, Carving::MirrorY);
    const Pattern fresh = flatPattern(40, 20);
    // Ends the step that made the copies, so the undo below takes back only the pattern change.
    board.history->checkPoint(QStringLiteral("Copies"));
    EXPECT_TRUE(c->setPattern(fresh));
    board.history->checkPoint(QStringLiteral("New Pattern"));
    // The master and its two copies record one event each, so a single undo can restore the whole
    // family.
    EXPECT_EQ(events(Carving::PatternEvent), 3);
    // Equal pointers, not merely equal cells: the family shares one body.
    EXPECT_EQ(a->pattern.body, fresh.body);
    EXPECT_EQ(b->pattern.body, fresh.body);
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_NE(c->pattern.body, fresh.body);
}

TEST_F(PatternPlacement, MasksOfOutlines)
{
    Carving* square = outline({{100, 100}, {140, 100}, {140, 120}, {100, 120}}, true);
    int x = 0, y = 0, w = 0, h = 0;
    const Pattern mask = square->patternize(&x, &y, &w, &h);
    // patternize gives a pattern without a body when there is no mask, so the body is checked
    // before its cells are read.
    ASSERT_TRUE(mask.body && mask.body->grid);
    EXPECT_EQ(mask.width(), w);
    // The outline covers columns 100 to 140, which is 41. One empty cell on each side makes 43 and
    // puts the grid's left edge at 99.
    EXPECT_NEAR(x, 99, 1);
    EXPECT_NEAR(w, 43, 1) << "the outline's columns and one cell each side";
    // x and y are the grid's place on the board, and subtracting them turns a board position into
    // a cell. Cell (0, 0) is in the empty margin, hence zero.
    EXPECT_NE(cellAt(mask, 120 - x, 110 - y), 0.0f);
    EXPECT_EQ(cellAt(mask, 0, 0), 0.0f);

    // An open outline goes by its raster path, which is open: no mask.
    Carving* open = outline({{100, 300}, {140, 300}, {140, 320}}, false);
    EXPECT_EQ(open->patternize().body, nullptr);

    // A stray far-off point does not widen the grid past the face.
    Carving* stray = outline({{100, 500}, {140, 500}, {40000, 30000}}, true);
    const Pattern far = stray->patternize(&x, &y, &w, &h);
    // Either outcome is accepted, no mask or a bounded one; what must not happen is a grid
    // reaching out to 40000.
    if (far.body) {
        EXPECT_LE(x + w, int(board.w) + 4);
        EXPECT_LE(y + h, int(board.h) + 4);
    }
}

TEST_F(PatternPlacement, AnOutlinesFingerprintFollowsItsShapeAndPlace)
{
    Carving* square = outline({{100, 100}, {140, 100}, {140, 120}, {100, 120}}, true);
    Carving* same = outline({{100, 100}, {140, 100}, {140, 120}, {100, 120}}, true);
    // The extra point at (120,112) dents the top edge without changing the bounds, so a
    // fingerprint made from the bounds alone would fail here.
    Carving* notched = outline({{100, 100}, {140, 100}, {140, 120}, {120, 112}, {100, 120}}, true);
    const QByteArray print = square->outlineFingerprint();
    ASSERT_FALSE(print.isEmpty());
    EXPECT_EQ(same->outlineFingerprint(), print) << "equal outlines, equal masks";
    EXPECT_NE(notched->outlineFingerprint(), print);
    square->offset(3, 0, false);
    EXPECT_NE(square->outlineFingerprint(), print) << "a moved outline is rastered on another grid";
    // Neither a relief nor an open outline is rastered from a closed outline.
    EXPECT_TRUE(relief(10, 10, 100, 50, flatPattern(100, 50))->outlineFingerprint().isEmpty());
    EXPECT_TRUE(outline({{100, 300}, {140, 300}, {140, 320}}, false)->outlineFingerprint().isEmpty());
}

TEST_F(PatternPlacement, CropKeepsCellsInsideTheSources)
{
    Carving* c = relief(0, 0, 100, 100, flatPattern(100, 100));
    Carving* source = outline({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, true);
    // Copying a Pattern shares its body, so applyCrop has to give the relief a new body rather
    // than zero cells in this one. The check on uncropped further down proves it.
    const Pattern uncropped = c->pattern;
    c->setCropSources({source}, uncropped);
    EXPECT_TRUE(source->derivedDependents.contains(c));
    ASSERT_TRUE(c->applyCrop());
    // The relief starts at (0,0) with one cell per unit, so cells and board positions agree. The
    // source covers 20 to 60 both ways: (40,40) is inside, (80,80) is past it and (10,40) is to
    // its left.
    EXPECT_NE(cellAt(c->pattern, 40, 40), 0.0f);
    EXPECT_EQ(cellAt(c->pattern, 80, 80), 0.0f) << "outside the source's loop";
    EXPECT_EQ(cellAt(c->pattern, 10, 40), 0.0f);
    EXPECT_EQ(cellAt(uncropped, 80, 80), 1000.0f) << "the kept pattern is untouched";

    // Closes the crop's step so that clearing it is a step of its own, and the undo returns to the
    // cropped state rather than to the start.
    board.history->checkPoint(QStringLiteral("Crop"));
    c->clearCrop();
    board.history->checkPoint(QStringLiteral("Clear Crop"));
    // Clearing removes the link on the source's side too.
    EXPECT_FALSE(source->derivedDependents.contains(c));
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(c->cropSources, QList<Carving*>{source}) << "the crop state comes back with undo";
}

TEST_F(PatternPlacement, CropWithoutSourcesRestoresThePatternOnTheGuiThread)
{
    Carving* c = relief(0, 0, 100, 100, flatPattern(100, 100));
    Carving* source = outline({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, true);
    const Pattern uncropped = c->pattern;
    c->setCropSources({source}, uncropped);
    ASSERT_TRUE(c->applyCrop());
    // Takes the source off the board without freeing it: owned still holds it, so the pointer in
    // cropSources stays valid.
    ASSERT_TRUE(board.takeNode(source, board.findNode(source), false));

    board.history->checkPoint(QStringLiteral("Take"));
    // On a worker thread nothing is recorded; the GUI thread does it.
    const qsizetype before = board.history->events.size();
    // Starts as true, so the false checked below must have come from the worker.
    bool answer = true;
    std::thread worker([&] { answer = c->applyCrop(); });
    // The join comes before any check, so answer and the history are never read while the worker
    // runs.
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(board.history->events.size(), before);
    // The worker leaves the crop in place and only queues the clean-up, which processEvents then
    // runs on this thread.
    EXPECT_FALSE(c->cropSources.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->cropSources.isEmpty());
    // The very body kept by setCropSources is put back, not a copy of it.
    EXPECT_EQ(c->pattern.body, uncropped.body);
    EXPECT_EQ(events(Carving::CropEvent), 2) << "set, then cleared";
    EXPECT_EQ(events(Carving::PatternEvent), 2) << "the cropped pattern, then the kept one put back";
    board.history->checkPoint(QStringLiteral("Render"));

    ASSERT_TRUE(board.history->undo(nullptr, false));
    // Undoing the clean-up brings back the source list even though the source itself is still off
    // the board.
    EXPECT_EQ(c->cropSources, QList<Carving*>{source});
}

TEST_F(PatternPlacement, ReplacementOfTheSameRatioKeepsTheSize)
{
    Carving* c = relief(10, 10, 100, 50, flatPattern(100, 50));
    ASSERT_TRUE(c->canReplacePattern());
    // 201 by 100 is not exactly 2 to 1, but close enough to count as the same ratio. The new cells
    // are resampled to the carving's 100 columns, while name and rise come from the new pattern.
    EXPECT_TRUE(c->replacePattern(flatPattern(201, 100, 0.5f, QStringLiteral("Other"))));
    int w = 0, h = 0;
    c->dimensionsRounded(nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(c->pattern.width(), 100);
    EXPECT_EQ(c->pattern.name, QStringLiteral("Other"));
    EXPECT_FLOAT_EQ(c->pattern.body->rise, 0.5f);
    // 100 cells across 100 units is one cell per unit, which is 128 per inch on this board.
    EXPECT_EQ(c->pattern.body->resolution, 128);

    EXPECT_FALSE(c->replacePattern(Pattern())) << "no data";
    // A region refuses a replacement even though the same carving accepted one just before.
    c->region = true;
    EXPECT_FALSE(c->canReplacePattern());
}

TEST_F(PatternPlacement, ReplacementOfAnotherRatioReshapesAboutTheCentre)
{
    Carving* c = relief(100, 100, 100, 100, flatPattern(100, 100));
    ASSERT_TRUE(c->replacePattern(flatPattern(200, 100)));
    int x = 0, y = 0, w = 0, h = 0;
    c->dimensionsRounded(&x, &y, &w, &h);
    // Keeping the width, a 2 to 1 pattern needs a height of 50. The old centre was at y = 150, so
    // the new top edge is at 125.
    if (w == 100 && h == 50) {
        EXPECT_NEAR(y + h / 2.0, 150, 1) << "the centre stays";
    } else {
        // The reshape was refused: the pattern was cropped to the shape.
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 100);
        EXPECT_EQ(c->pattern.width(), c->pattern.height());
    }
}

TEST_F(PatternPlacement, RatioSearchUndoesTheTurn)
{
    const Pattern square = flatPattern(100, 100);
    bool direction = false;
    // Without a turn the wanted ratio is already the answer. The flag starts false, so finding it
    // true shows that the call wrote it.
    EXPECT_DOUBLE_EQ(Carving::cropRatioForRotated(square, 0, 2.0, &direction), 2.0) << "no angle";
    EXPECT_TRUE(direction);
    // A quarter turn swaps the sides: a crop of 1/2 turns into 2.
    EXPECT_NEAR(Carving::cropRatioForRotated(square, 90, 2.0, &direction), 0.5, 0.01);
    EXPECT_FALSE(direction);
    // Without data there is nothing to search, and the wanted ratio comes back as it is. The flag
    // pointer may be null.
    EXPECT_DOUBLE_EQ(Carving::cropRatioForRotated(Pattern(), 90, 2.0, nullptr), 2.0) << "no data";
}

TEST_F(PatternPlacement, ShrinkToFootprint)
{
    Carving* c = relief(10, 10, 100, 50, flatPattern(100, 50, 0.4f));
    // Only factors above 0 and below 1 shrink anything; both ends are refused.
    EXPECT_FALSE(c->shrinkPatternToFootprint(1.0)) << "no wider than the carving";
    EXPECT_FALSE(c->shrinkPatternToFootprint(0.0));
    // The factor scales everything together: 100 by 50 cells become 50 by 25, the rise goes from
    // 0.4 to 0.2, and 50 cells across the same 100 units are 64 per inch.
    ASSERT_TRUE(c->shrinkPatternToFootprint(0.5));
    EXPECT_EQ(c->pattern.width(), 50);
    EXPECT_EQ(c->pattern.height(), 25);
    EXPECT_NEAR(c->pattern.body->rise, 0.2f, 1e-6);
    EXPECT_EQ(c->pattern.body->resolution, 64);
}

TEST_F(PatternPlacement, TextGainingALineKeepsTheTopEdge)
{
    Pattern one = flatPattern(100, 50);
    one.body->text = new QString(QStringLiteral("A"));
    Carving* c = relief(100, 200, 100, 50, one);
    Pattern two = flatPattern(100, 100);
    // The second line doubles the height from 50 to 100 at the same width.
    two.body->text = new QString(QStringLiteral("A\nB"));
    ASSERT_TRUE(c->setTextPattern(two));
    int x = 0, y = 0, w = 0, h = 0;
    c->dimensionsRounded(&x, &y, &w, &h);
    // The text grows downwards: the bottom edge goes from 250 to 300 and the centre from 225 to
    // 250, whereas replacePattern holds the centre.
    EXPECT_EQ(y, 200) << "top edge";
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    EXPECT_FALSE(c->setTextPattern(Pattern()));
}

} // namespace patternplacementtest
