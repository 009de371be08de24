// Relief slicing and the relief height: the checks before anything is
// rendered, the relief handed to the layer slicer, the height reported even
// when the slicing then fails, and the board put back as it was.
#include "render/BoardRenderer.h"
#include "support/Absent.h"

#include "board/Board.h"
#include "board/BoardLayerSlicer.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "core/Undo.h"
#include "geometry/Path.h"

#include "support/LogCapture.h"
#include "support/MemoryLimit.h"

#include <gtest/gtest.h>

namespace reliefslicetest {

namespace {

// Records what it was given; answers the prepared slices or fails with a message.
class RecordingSlicer : public BoardLayerSlicer {
public:
    // Keeps the size, rise and position it was given for the test to read, then acts on layers.
    // With 0 it fails as a slicer would, with a message and an empty list. Otherwise it makes that
    // many slices, placed at multiples of the thickness: 0 and 0.125 for two layers.
    QList<LayerSlice> slice(const Pattern& relief, const LayerSliceSpec& spec, int x, int y, QString* error) override
    {
        ++calls;
        width = relief.width();
        height = relief.height();
        // A relief without a body gives -1, which a rise of 0 cannot be mistaken for.
        rise = relief.body ? relief.body->rise : -1;
        thickness = spec.thickness;
        maxLayers = spec.maxLayers;
        atX = x;
        atY = y;
        if (layers == 0) {
            if (error)
                *error = QStringLiteral("Slicing produced no layers -- try a thinner material.");
            return {};
        }
        QList<LayerSlice> out;
        for (int i = 0; i < layers; ++i) {
            LayerSlice s;
            s.z = i * spec.thickness;
            // A small closed triangle at the given position. The path is allocated here and goes
            // out with the slice, so whoever receives the list has to release it.
            auto* p = new Path(1);
            p->put(x, y, 0);
            p->put(x + 4, y, 0);
            p->put(x + 4, y + 4, 0);
            p->put(x, y, 0);
            s.paths.append(p);
            s.pieces = 1;
            out.append(s);
        }
        return out;
    }
    // Counts the releases and passes them on, so a test can check that the board gives slices back
    // through the slicer.
    void free(QList<LayerSlice>& slices) override
    {
        ++frees;
        freeLayerSlices(slices);
    }

    int layers = 2;
    int calls = 0;
    int frees = 0;
    int width = 0, height = 0, atX = -1, atY = -1, maxLayers = -1;
    double rise = 0, thickness = 0;
};

// Holds what slicing changes for a while and must put back: the subsample factor, the hidden flags
// of the root carvings, and the length and position of the undo history. The defaulted comparison
// covers all of these, and -1 stands for a board without a history.
struct BoardState {
    explicit BoardState(Board& b)
    {
        factor = b.subsampleFactor;
        for (CarvingNode* n : b.rootList(0))
            hidden.append(n->hidden);
        if (Undo* u = b.undoHistory()) {
            events = u->events.size();
            position = u->position;
        }
    }
    bool operator==(const BoardState&) const = default;
    int factor = 0;
    QList<bool> hidden;
    qsizetype events = -1;
    int position = -1;
};

// A stepped relief of 20 x 12 cells: levels 1 to 3 along its columns, cut 8
// units deep with a rise of 4 units: its cells lie 8, 6 and 4 units down,
// so the relief stands 4 units (4/128 in) tall.
Carving* steps(Board& board, const QString& name = QStringLiteral("steps"))
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->name = name;
    c->pattern = Pattern(QStringLiteral("r"));
    c->pattern.body = new Pattern::Data(20, 12, nullptr, true);
    c->pattern.body->depth = 3;
    // The integer division gives level 1 in columns 0 to 6, level 2 in 7 to 13 and level 3 in 14
    // to 19. Each level above the first takes 2 of the 4 units of rise, hence depths of 8, 6 and
    // 4.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 20; ++j)
            c->pattern.body->grid[i * 20 + j] = static_cast<float>(1 + j / 7);
    c->currentCut->depth = 8;
    c->currentCut->riseDimension = true;
    c->currentCut->rise = 4;
    return c;
}

// The grid is left unfilled, so the carving has a pattern but no relief of its own.
Carving* empty(Board& board)
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->pattern = Pattern(QStringLiteral("nothing"));
    c->pattern.body = new Pattern::Data(10, 10, nullptr, true);
    c->pattern.body->depth = 2;
    return c;
}

class Slicing : public ::testing::Test {
protected:
    Slicing() : board(128, 96, 64, 16, Board::Inches, "s", false, false, false, false)
    {
        BoardRenderer::install();
        board.renderDeferral = 1;
        spec.thickness = 0.125;
        spec.maxLayers = 64;
    }
    // The slicers are local to the tests, so the instance is reset here; otherwise the next test
    // would find a pointer to a destroyed one.
    ~Slicing() override { BoardLayerSlicer::setInstance(nullptr); }

    Board board;
    LayerSliceSpec spec;
    QList<LayerSlice> slices;
};

// The height starts at 9 to show that a refusal still sets it to 0. No slicer is installed, yet
// the messages concern the input, so these checks come before the search for a slicer.
TEST_F(Slicing, RefusedBeforeAnythingIsRendered)
{
    Carving* c = steps(board);
    struct Case {
        QList<Carving*> carvings;
        double thickness;
        const char* message;
    } cases[] = {
        {{}, 0.125, "Select a carving to slice into layers."},
        {{nullptr}, 0.125, "Select a carving to slice into layers."},
        {{c}, 0, "Material thickness must be greater than zero."},
        {{c}, -1, "Material thickness must be greater than zero."},
    };
    for (const Case& k : cases) {
        spec.thickness = k.thickness;
        double height = 9;
        QString error;
        board.renderRequested = false;
        EXPECT_FALSE(board.sliceRelief(k.carvings, spec, slices, &height, error));
        EXPECT_EQ(error, QString::fromUtf8(k.message));
        EXPECT_EQ(height, 0);
        EXPECT_FALSE(board.renderRequested);
    }
}

// The refusal comes after rendering, so the board must be put back even on this path, and a new
// render is asked for. The state is recorded once both carvings exist.
TEST_F(Slicing, NothingCarvedIsRefused)
{
    Carving* c = empty(board);
    steps(board, "another"); // hidden while slicing: its cells do not count
    const BoardState before(board);
    double height = 9;
    QString error;
    EXPECT_FALSE(board.sliceRelief({c}, spec, slices, &height, error));
    EXPECT_EQ(error, "The selection has no carved relief to slice.");
    EXPECT_EQ(height, 0);
    EXPECT_EQ(BoardState(board), before);
    EXPECT_TRUE(board.renderRequested);
}

TEST_F(Slicing, TheSlicerGetsTheReliefOfTheOwnedCells)
{
    RecordingSlicer slicer;
    BoardLayerSlicer::setInstance(&slicer);
    Carving* c = steps(board);
    steps(board, "over it");
    // At factor 2 the working map has half the cells a side. The slicer must still get 20 by 12,
    // which shows the relief is rendered at full resolution, and the comparison below expects the
    // factor to be 2 again.
    ASSERT_TRUE(board.setResolutionSubsampleFactor(2, false));
    const BoardState before(board);
    // What the list held before is released first.
    LayerSlice old;
    old.paths.append(new Path(1));
    slices.append(old);

    // The stale error must be cleared on success. The expected height is 4 / 128 = 0.03125 inches,
    // the same number the relief carries as its rise.
    double height = 0;
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(board.sliceRelief({c}, spec, slices, &height, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(slicer.frees, 1);
    ASSERT_EQ(slices.size(), 2);
    EXPECT_EQ(slices[1].z, 0.125);
    EXPECT_EQ(slicer.width, 20);
    EXPECT_EQ(slicer.height, 12);
    EXPECT_EQ(slicer.atX, c->renderX);
    EXPECT_EQ(slicer.atY, c->renderY);
    EXPECT_DOUBLE_EQ(slicer.thickness, 0.125);
    EXPECT_NEAR(height, 4.0 / 128, 1e-6);
    EXPECT_DOUBLE_EQ(height, slicer.rise);
    EXPECT_EQ(BoardState(board), before);
    EXPECT_TRUE(board.renderRequested);
    freeLayerSlices(slices);
}

// The relief is measured before the slicer runs, so its failure leaves the list empty but not the
// height.
TEST_F(Slicing, HeightIsReportedWhenTheSlicerFails)
{
    RecordingSlicer slicer;
    slicer.layers = 0;
    BoardLayerSlicer::setInstance(&slicer);
    Carving* c = steps(board);
    double height = 0;
    QString error;
    EXPECT_FALSE(board.sliceRelief({c}, spec, slices, &height, error));
    EXPECT_EQ(error, "Slicing produced no layers -- try a thinner material.");
    EXPECT_TRUE(slices.isEmpty());
    EXPECT_NEAR(height, 4.0 / 128, 1e-6);
}

// A missing slicer is an error for sliceRelief but not for reliefHeight, which needs only the
// measurement.
TEST_F(Slicing, WithoutASlicerOnlyTheHeight)
{
    Carving* c = steps(board);
    double height = 0;
    QString error;
    EXPECT_FALSE(board.sliceRelief({c}, spec, slices, &height, error));
    EXPECT_EQ(error, "Slicing into layers is not available.");
    EXPECT_NEAR(height, 4.0 / 128, 1e-6);
    EXPECT_NEAR(board.reliefHeight({c}), 4.0 / 128, 1e-6);
}

// The thickness is so large that the whole relief falls into one layer. Two releases are counted,
// one more than the single release of the old list seen in a successful sliceRelief, and an empty
// selection has height 0.
TEST_F(Slicing, ReliefHeightSlicesOneThickLayer)
{
    RecordingSlicer slicer;
    slicer.layers = 1;
    BoardLayerSlicer::setInstance(&slicer);
    Carving* c = steps(board);
    const BoardState before(board);
    EXPECT_NEAR(board.reliefHeight({c}), 4.0 / 128, 1e-6);
    EXPECT_EQ(slicer.maxLayers, 1);
    EXPECT_GE(slicer.thickness, 1000000.0);
    // The slices it made are released.
    EXPECT_EQ(slicer.frees, 2);
    EXPECT_EQ(BoardState(board), before);
    EXPECT_EQ(board.reliefHeight({}), 0);
}

// Slice to Layers is a laser command: a relief on a laser board, which the
// view paints in laser colours, measures and slices like any other.
TEST_F(Slicing, ALaserBoardsReliefHasItsHeight)
{
    board.setLaser(true);
    Carving* c = steps(board);
    c->setLaserSettings(LaserSettings::fromMaterial(board.laserMaterial(), LaserSettings::Raster), false);
    board.applyLaserSettings();
    ASSERT_TRUE(c->usesLaserBit());
    double height = 0;
    QString error;
    // The result is not checked: no slicer is installed, and only the height matters here.
    board.sliceRelief({c}, spec, slices, &height, error);
    // The laser settings give the relief its depth, within the board's thickness.
    EXPECT_GT(height, 0) << error.toStdString();
    EXPECT_LE(height, 16.0 / 128 + 1e-6);
    EXPECT_DOUBLE_EQ(board.reliefHeight({c}), height);
}

TEST_F(Slicing, FullResolutionThatDoesNotFit)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no address-space cap under a sanitizer");
    Board big(128, 4000, 4000, 16, Board::Inches, "big", false, false, false, false);
    big.renderDeferral = 1;
    Carving* c = steps(big);
    // At factor 8 the map is 500 by 500 cells, while full resolution needs 16 million. At 4 bytes
    // a depth that is 64,000,000 bytes, more than the 40 MiB, or 41,943,040 bytes, given below.
    ASSERT_TRUE(big.setResolutionSubsampleFactor(8, false));
    const BoardState before(big);
    double height = 9;
    QString error;
    // Starts as true, so the check after the block passes only if the call itself returned false.
    bool ok = true;
    {
        // The limit ends with this block, so the checks after it can allocate again. The trial of
        // 100 MiB makes sure the limit bites; memory the allocator already holds could otherwise
        // let the render succeed.
        MemoryLimit limit(40LL << 20);
        if (!limit.refuses(size_t(100) << 20))
            HB_ABSENT("the allocator still holds enough memory");
        ok = big.sliceRelief({c}, spec, slices, &height, error);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "There is not enough memory to render the relief at full resolution.");
    EXPECT_EQ(height, 0);
    EXPECT_EQ(BoardState(big), before);
    EXPECT_TRUE(big.renderRequested);
}

} // namespace

} // namespace reliefslicetest
