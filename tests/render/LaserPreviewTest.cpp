// The laser preview of the front face: when a board gets an overlay, what a
// relief and a vector group's region paint into it, the owner cells they
// claim, the log lines of a failed allocation and of a region off the face,
// and the focus-height field of a laser raster.
#include "render/LaserPreview.h"
#include "render/BoardRenderer.h"
#include "render/LaserDither.h"
#include "support/Absent.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"

#include "support/LogCapture.h"
#include "support/MemoryLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A relief of w x h cells, every cell at `level` of `levels`, placed over the
// unit box [x, x + bw) x [y, y + bh) of face 0.
Carving* relief(Board& board, int w, int h, float level, int levels, double x, double y, double bw, double bh)
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->pattern = Pattern(QStringLiteral("r"));
    c->pattern.body = new Pattern::Data(w, h, nullptr, true);
    c->pattern.body->depth = levels;
    std::fill(c->pattern.body->grid, c->pattern.body->grid + w * h, level);
    for (QPointF p : {QPointF(x, y), QPointF(x + bw, y), QPointF(x + bw, y + bh), QPointF(x, y + bh)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    return c;
}

// A region that is on inside a rectangle of the board.
class BoxRegion : public CarvingVectorGroupData {
public:
    BoxRegion(double x0, double y0, double x1, double y1) : box(x0, y0, x1 - x0, y1 - y0) {}
    bool save(Fio*) const override { return false; }
    void bind(CarvingVectorGroup*) override {}
    bool init(CarvingVectorGroup*, const QList<CarvingNode*>&) override { return false; }
    TykMath::Rect2d bounds() override { return box; }
    bool isOnPixel(int x, int y) const override
    {
        return x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2 && !empty;
    }
    TykMath::Rect2d box;
    bool empty = false;
};

class Preview : public ::testing::Test {
protected:
    Preview()
    {
        BoardRenderer::install();
        board.laser = true;
    }
    QRgb pixel(int x, int y) const { return board.laserOverlay.pixel(x, y); }
    quint16& owner(int x, int y) { return board.grids[0].owner[qsizetype(y) * board.grids[0].columns() + x]; }
    int inked() const
    {
        int n = 0;
        for (int y = 0; y < board.laserOverlay.height(); ++y)
            for (int x = 0; x < board.laserOverlay.width(); ++x)
                n += qAlpha(board.laserOverlay.pixel(x, y)) != 0;
        return n;
    }

    Board board{128, 64, 48, 96, Board::Inches, "l", false, false, false, false};
};

} // namespace

TEST_F(Preview, OnlyTheFrontFaceOfALaserBoardGetsAnOverlay)
{
    EXPECT_FALSE(LaserPreview::ensureLaserPreview(board, Board::Face3));
    EXPECT_TRUE(board.laserOverlay.isNull());
    ASSERT_TRUE(LaserPreview::ensureLaserPreview(board, Board::Face0));
    EXPECT_EQ(board.laserOverlay.size(), QSize(64, 48));
    EXPECT_EQ(board.laserOverlay.format(), QImage::Format_ARGB32);
    EXPECT_EQ(inked(), 0);

    // A kept overlay is cleared once a render asks for it.
    board.laserOverlay.setPixel(1, 1, LaserPreview::Ink);
    ASSERT_TRUE(LaserPreview::ensureLaserPreview(board, Board::Face0));
    EXPECT_EQ(inked(), 1);
    board.laserNeedsClear = true;
    ASSERT_TRUE(LaserPreview::ensureLaserPreview(board, Board::Face0));
    EXPECT_EQ(inked(), 0);
    EXPECT_FALSE(board.laserNeedsClear);

    Board router(128, 64, 48, 96, Board::Inches, "r", false, false, false, false);
    EXPECT_FALSE(LaserPreview::ensureLaserPreview(router, Board::Face0));
}

TEST(LaserPreviewMemory, AnOverlayWithoutRoomIsLoggedAndSkipped)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no address-space cap under a sanitizer");
    BoardRenderer::install();
    // 40 x 40 in at 64 units per inch: a 26 MB overlay; the grids are made first.
    Board board(64, 2560, 2560, 48, Board::Inches, "big", false, false, false, false);
    board.laser = true;
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    LogCapture log;
    bool made = true;
    {
        MemoryLimit limit(8ll << 20);
        // What the process freed before (a compile has the heap keep blocks
        // of up to 32 MiB for reuse) is taken, so that the overlay needs
        // memory of its own.
        if (!limit.active() || !limit.refuses(size_t(2560) * 2560 * 4))
            HB_ABSENT("the cap does not hold here");
        made = LaserPreview::ensureLaserPreview(board, Board::Face0);
        // Painting goes on without an overlay.
        LaserPreview::buildLaserPreview(board, Board::Face0, 0, 0, 10, 10, {c}, 0, false);
    }
    EXPECT_FALSE(made);
    EXPECT_TRUE(board.laserOverlay.isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("ensureLaserPreview: no room for a 2560 x 2560 overlay (25 MB)")))
        << log.lines().join("\n").toStdString();
    // The memory figures are a debug line (hb.memory), off by default.
    EXPECT_FALSE(log.contains(QStringLiteral("laser preview alloc failed")));
    EXPECT_FALSE(board.laserPainted);
}

TEST_F(Preview, AReliefOfEqualLevelsPaintsFullStrengthGreyInk)
{
    Carving* c = relief(board, 8, 6, 3, 10, 4, 2, 8, 6);
    c->renderId = 5;
    owner(5, 3) = 2; // another carving's cell
    const int version = board.laserPreviewVersion;
    LaserPreview::buildLaserPreview(board, Board::Face0, 0, 0, 64, 48, {c}, DitherRaster, false);
    EXPECT_TRUE(board.laserPainted);
    EXPECT_EQ(board.laserPreviewVersion, version + 1);
    EXPECT_EQ(inked(), 48);
    // The placed relief keeps a rim of level 1 around its cells at level 3:
    // the cells of the relief's own level get full strength, the rim a third.
    EXPECT_EQ(pixel(5, 3), LaserPreview::Ink);
    EXPECT_EQ(pixel(10, 6), LaserPreview::Ink);
    EXPECT_EQ(pixel(4, 2), qRgba(40, 25, 15, 85));
    EXPECT_EQ(qAlpha(pixel(12, 7)), 0);
    // Unowned cells are claimed; owned ones only in the laser edit mode.
    EXPECT_EQ(owner(4, 2), 5);
    EXPECT_EQ(owner(5, 3), 2);
    board.laserEditMode = true;
    LaserPreview::buildLaserPreview(board, Board::Face0, 0, 0, 64, 48, {c}, DitherRaster, false);
    EXPECT_EQ(owner(5, 3), 5);
}

TEST_F(Preview, ARasterSettingInvertsTheTone)
{
    Carving* c = relief(board, 6, 6, 2, 4, 0, 0, 6, 6); // half the scale, a rim at a quarter
    LaserSettings raster;
    raster.op = LaserSettings::Raster;
    c->setLaserSettings(raster, false);
    LaserPreview::buildLaserPreview(board, Board::Face0, 0, 0, 64, 48, {c}, DitherRaster, false);
    EXPECT_EQ(qAlpha(pixel(2, 2)), 128); // 1 - 0.5, of 255
    EXPECT_EQ(qAlpha(pixel(0, 0)), 191); // 1 - 0.25
    EXPECT_EQ(pixel(0, 0) & 0xFFFFFF, LaserPreview::Ink & 0xFFFFFF);
}

TEST_F(Preview, ACarvingNarrowerThanADotGetsOneDotColumn)
{
    // A laser with a tenth of an inch between dots: 12.8 units a dot.
    Bit coarse;
    coarse.description.toolType = Bit::Laser;
    coarse.description.diameter = 0.1f;
    for (Bit::CarveData& carve : coarse.description.carve)
        carve.stepover = 100;
    Carving* c = relief(board, 8, 8, 2, 2, 10, 10, 4, 8);
    c->defaultCut->bit = &coarse;
    c->currentCut = c->defaultCut;
    LaserPreview::buildLaserPreview(board, Board::Face0, 0, 0, 64, 48, {c}, DitherFloydSteinberg, false);
    // One full-tone dot column covers the whole carving with solid ink.
    EXPECT_EQ(inked(), 32);
    for (int y = 10; y < 18; ++y)
        for (int x = 10; x < 14; ++x)
            EXPECT_EQ(pixel(x, y), LaserPreview::Ink) << x << "," << y;
}

TEST_F(Preview, ARegionIsPaintedAndAnEmptyOneIsLogged)
{
    BoxRegion region(10.5, 4, 20, 8);
    LogCapture log;
    LaserPreview::paintLaserRegion(board, Board::Face0, &region, DitherRaster, false);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "paintLaserRegion: bounds 10.5,4.0..20.0,8.0 -> clamped 10,4..20,8 (face 64x48, img 64x48)")))
        << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("paintLaserRegion:   painted 36 of 40 on-pixels")));
    EXPECT_EQ(inked(), 36);
    EXPECT_TRUE(board.laserPainted);

    // Off the face: clamped to nothing.
    BoxRegion off(70, 50, 90, 60);
    LaserPreview::paintLaserRegion(board, Board::Face0, &off, DitherRaster, false);
    EXPECT_TRUE(log.contains(
        QStringLiteral("paintLaserRegion:   EMPTY after clamping -- the region is off the face")));

    BoxRegion empty(0, 0, 4, 4);
    empty.empty = true;
    LaserPreview::paintLaserRegion(board, Board::Face0, &empty, DitherRaster, false);
    EXPECT_TRUE(log.contains(
        QStringLiteral("paintLaserRegion:   painted 0 of 16 on-pixels   <-- the region mask is EMPTY")));

    LaserPreview::paintLaserRegion(board, Board::Face0, nullptr, DitherRaster, false);
    EXPECT_TRUE(
        log.contains(QStringLiteral("paintLaserRegion: nothing to paint on (pData=0 previewImg 64x48)")));
}

TEST_F(Preview, ARenderThatPaintsNothingReleasesTheOverlay)
{
    ASSERT_TRUE(LaserPreview::ensureLaserPreview(board, Board::Face0));
    board.laserPainted = false;
    board.render(false, false);
    EXPECT_TRUE(board.laserOverlay.isNull());
    EXPECT_TRUE(board.laserNeedsClear);
}

TEST(LaserSurfaceField, FocusStepsFollowTheSurfaceAwayFromTheEdge)
{
    BoardRenderer::install();
    // 16 x 16 in at 32 units per inch: blocks of 4 units, an erosion reach of
    // 5 blocks, quarter-inch steps of 128 sixteenths.
    Board board(32, 512, 512, 96, Board::Inches, "f", false, false, false, false);
    FaceGrid& g = board.grids[0];
    std::vector<float> heights(size_t(g.columns()) * g.rows(), 1000.0f);
    std::unique_ptr<float[]> field(board.buildLaserSurfaceField(0, heights.data(), 0, 0, 256, 256));
    ASSERT_NE(field, nullptr);
    // Inside: the surface (1000) rounded to a step (1024), within a step of
    // the shallowest depth nearby (1000 + 128).
    EXPECT_EQ(field[size_t(128) * 256 + 128], 1024.0f);
    // Within the reach of the edge the surface is not trusted: one step.
    EXPECT_EQ(field[size_t(128) * 256 + 3], 128.0f);
    EXPECT_EQ(field[size_t(2) * 256 + 128], 128.0f);
    EXPECT_EQ(board.buildLaserSurfaceField(0, nullptr, 0, 0, 4, 4), nullptr);
    EXPECT_EQ(board.buildLaserSurfaceField(0, heights.data(), 0, 0, 0, 4), nullptr);
}
