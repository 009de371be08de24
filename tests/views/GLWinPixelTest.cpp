// Height fields as pixels: 128 x 128 orthographic renders at scale 1, where a
// world point (x, y) lands on image pixel (x + 64, 63 - y).
#include "TestView.h"

#include "geometry/Quaternion.h"

#include <QTest>

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

bool isClear(QRgb p)
{
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

int maxChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class GLWinPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        GLWin::_ambientLight = 2;
        GLWin::_lightPos = 0;
        GLWin::_perspectiveLevel = 3;
        ASSERT_TRUE(view.showAt(128, 128));
    }
    void TearDown() override
    {
        GLWin::_ambientLight = GLWin::_lightPos = GLWin::_perspectiveLevel = -1;
    }

    // A grid drawn with its centre at the origin.
    QImage renderGrid(const std::vector<float>& grid, int W, int H)
    {
        view.scene = [&grid, W, H](TestView& v, int step, bool interruptible) {
            glPushMatrix();
            glTranslatef(-W / 2.0f, -H / 2.0f, 0.0f);
            const bool done =
                v.drawSurface(grid.data(), W, H, 4, 1.0f, -1.0f, step, step, nullptr, interruptible, false, false);
            glPopMatrix();
            return done;
        };
        return view.render();
    }

    // Two pixels a sample in a larger view: finer than the surfaces ever
    // decimate to.
    void showLarge()
    {
        ASSERT_TRUE(view.showAt(300, 260));
        view.m_viewScale = 2.0f;
    }

    // At every render: the grid at `step`, with its centre at the origin.
    void drawGridAt(const std::vector<float>& grid, int W, int H, int step)
    {
        view.scene = [&grid, W, H, step](TestView& v, int, bool) {
            glPushMatrix();
            glTranslatef(-W / 2.0f, -H / 2.0f, 0.0f);
            const bool done = v.drawSurface(grid.data(), W, H, 4, 1.0f, -1.0f, step, step, nullptr, false, false, false);
            glPopMatrix();
            return done;
        };
    }

    // One quad with normal +z over the same square.
    QImage renderQuad(float half)
    {
        view.scene = [half](TestView& v, int, bool) {
            v.setLighting(true);
            v.normal(0.0f, 0.0f, v.glScale());
            v.beginPrim(GL_QUADS);
            v.vertex(-half, -half, 0.0f);
            v.vertex(half, -half, 0.0f);
            v.vertex(half, half, 0.0f);
            v.vertex(-half, half, 0.0f);
            v.endPrim();
            return true;
        };
        return view.render();
    }

    static QRgb at(const QImage& image, int x, int y) { return image.pixel(x + 64, 63 - y); }

    TestView view;
};

std::vector<float> dome(int size, float height, float radius)
{
    std::vector<float> grid(size * size, 0.0f);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const float d2 = float((c - size / 2) * (c - size / 2) + (r - size / 2) * (r - size / 2));
            grid[r * size + c] = std::max(0.0f, height * (1.0f - d2 / (radius * radius)));
        }
    return grid;
}

} // namespace

TEST_F(GLWinPixels, AFlatFieldLooksLikeOneFlatQuad)
{
    const std::vector<float> zeros(64 * 64, 0.0f);
    const QImage field = renderGrid(zeros, 64, 64);
    const QImage quad = renderQuad(32.0f);
    for (const auto& p : {QPoint(0, 0), QPoint(-20, 15), QPoint(25, -25), QPoint(-30, -30)})
        EXPECT_LE(maxChannelDifference(at(field, p.x(), p.y()), at(quad, p.x(), p.y())), 1)
            << p.x() << "," << p.y();
    EXPECT_TRUE(isClear(at(field, 50, 50)));
}

TEST_F(GLWinPixels, TheFieldBrightensWithTheAmbientLight)
{
    const std::vector<float> zeros(64 * 64, 0.0f);
    int previous = -1;
    for (int level = 0; level <= 4; ++level) {
        GLWin::_ambientLight = level;
        const int grey = qGreen(at(renderGrid(zeros, 64, 64), 0, 0));
        EXPECT_GT(grey, previous) << level;
        previous = grey;
    }
}

TEST_F(GLWinPixels, ADomeIsLitFromTheLightsSide)
{
    // Setting 3 puts the light on the +x side of the view.
    GLWin::_lightPos = 3;
    const std::vector<float> bump = dome(64, 20.0f, 20.0f);
    const QImage image = renderGrid(bump, 64, 64);
    EXPECT_GT(qGreen(at(image, 10, 0)), qGreen(at(image, -10, 0)) + 20);
    // The flat rim is the flat field under the same light.
    const QImage flat = renderGrid(std::vector<float>(64 * 64, 0.0f), 64, 64);
    EXPECT_LE(maxChannelDifference(at(image, -28, -28), at(flat, -28, -28)), 1);
    EXPECT_LE(maxChannelDifference(at(image, 27, 25), at(flat, 27, 25)), 1);
}

TEST_F(GLWinPixels, ADomeSeenEdgeOnIsItsHeightTall)
{
    const std::vector<float> bump = dome(64, 20.0f, 20.0f);
    view.arcBall().setRotation(TykMath::Quaternion::rotationDegrees(-90.0, 1.0, 0.0, 0.0));
    const QImage image = renderGrid(bump, 64, 64);
    view.resetView();
    int top = -1;
    for (int y = 0; y < 128 && top < 0; ++y)
        for (int x = 0; x < 128; ++x)
            if (!isClear(image.pixel(x, y))) {
                top = y;
                break;
            }
    ASSERT_GE(top, 0);
    // The base lies on image row 63.5 (window row 64): the top is 20 pixels above it.
    EXPECT_NEAR(64 - top, 20, 1);
}

TEST_F(GLWinPixels, HolesShowTheClearColourWhereTheyLie)
{
    std::vector<float> grid(64 * 64, 0.0f);
    for (int r = 20; r < 30; ++r)
        for (int c = 20; c < 30; ++c)
            grid[r * 64 + c] = -1.0f;
    const QImage image = renderGrid(grid, 64, 64);
    // Grid cells 20..29 are world -12..-3; the quads touching them go.
    for (int y = -11; y <= -4; ++y)
        for (int x = -11; x <= -4; ++x)
            EXPECT_TRUE(isClear(at(image, x, y))) << x << "," << y;
    for (const auto& p : {QPoint(-15, -8), QPoint(0, -8), QPoint(-8, -15), QPoint(-8, 0)})
        EXPECT_FALSE(isClear(at(image, p.x(), p.y()))) << p.x() << "," << p.y();
}

TEST_F(GLWinPixels, ALoneSampleDrawsNothing)
{
    std::vector<float> grid(64 * 64, -1.0f);
    grid[32 * 64 + 32] = 3.0f;
    const QImage image = renderGrid(grid, 64, 64);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_TRUE(isClear(image.pixel(x, y))) << x << "," << y;
}

namespace {

struct CylinderCase {
    const char* label;
    bool widthAxis;
};

// The widest run of drawn pixels in an image row.
int drawnWidth(const QImage& image, int row)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (!isClear(image.pixel(x, row))) {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

TEST_F(GLWinPixels, CylindersAreClosedAlongTheirSeam)
{
    const double radius = 256.0 / (2.0 * std::numbers::pi);
    const CylinderCase cases[] = {{"rotary, around the rows", false}, {"fourth axis, around the columns", true}};
    for (const CylinderCase& c : cases) {
        // 256 samples around, 64 along the axis, all at height 0.
        const int W = c.widthAxis ? 64 : 256, H = c.widthAxis ? 256 : 64;
        const std::vector<float> grid(W * H, 0.0f);
        view.scene = [&](TestView& v, int step, bool interruptible) {
            glPushMatrix();
            // The axis x = W/2 to the centre; the rows (or columns) run from y -32 to 32.
            glTranslatef(-W / 2.0f, c.widthAxis ? -32.0f : -32.0f, 0.0f);
            const bool done =
                c.widthAxis
                    ? v.drawRadialSurfaceWidthAxis(grid.data(), W, H, 4, 1.0f, -1.0f, step, step, nullptr,
                                                   interruptible, false, false)
                    : v.drawRadialSurfaceHeightAxis(grid.data(), W, H, 4, 1.0f, -1.0f, step, step, nullptr,
                                                    interruptible, false, false);
            glPopMatrix();
            return done;
        };
        // Turned half round: the seam at the back faces the eye.
        view.arcBall().setRotation(TykMath::Quaternion::rotationDegrees(180.0, 0.0, 1.0, 0.0));
        const QImage image = view.render();
        view.resetView();
        EXPECT_NEAR(drawnWidth(image, 64), 2.0 * radius, 2.0) << c.label;
        // Along the seam the outer wall faces the eye; a slit would show the
        // dark inside of the far wall (or the clear colour) there.
        for (int y = 36; y <= 90; ++y) {
            const int beside = std::min(qGreen(image.pixel(56, y)), qGreen(image.pixel(72, y)));
            ASSERT_GT(beside, 0) << c.label;
            for (int x = 60; x <= 68; ++x)
                ASSERT_GE(qGreen(image.pixel(x, y)), beside * 9 / 10) << c.label << " at " << x << "," << y;
        }
    }
}

TEST_F(GLWinPixels, WrappedBoardsAreClosedByTheirEndDiscs)
{
    // Discs of radius 30 about the axis through the origin, 40 apart along
    // it. Seen down the axis each end is a filled round of that radius.
    struct Case {
        const char* label;
        bool widthAxis;
    } const cases[] = {{"rotary ends", false}, {"fourth-axis ends", true}};
    for (const Case& c : cases) {
        view.scene = [&](TestView& v, int, bool) {
            v.setLighting(false);
            glColor3f(1.0f, 1.0f, 1.0f);
            if (c.widthAxis)
                v.drawRadialEndsWidthAxis(30.0, 0.0, 40.0);
            else
                v.drawRadialEndsHeightAxis(30.0, 0.0, 40.0);
            return true;
        };
        view.arcBall().setRotation(TykMath::Quaternion::rotationDegrees(90.0, 1.0, 0.0, 0.0));
        const QImage image = view.render();
        view.resetView();
        EXPECT_FALSE(isClear(at(image, 0, 0))) << c.label;
        EXPECT_FALSE(isClear(at(image, 25, 0))) << c.label;
        EXPECT_FALSE(isClear(at(image, 0, -25))) << c.label;
        EXPECT_TRUE(isClear(at(image, 35, 0))) << c.label;
        EXPECT_TRUE(isClear(at(image, 0, 35))) << c.label;
        EXPECT_TRUE(isClear(at(image, 24, 24))) << c.label; // beyond the rim on the diagonal
    }
}

namespace {

// A relief over several tiles with holes across a tile edge and a lone
// sample: what the buffered surfaces must draw as the strips do.
std::vector<float> reliefWithHoles(int W, int H)
{
    std::vector<float> grid(size_t(W) * H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            grid[size_t(r) * W + c] = 8.0f + 6.0f * float(std::sin(c / 7.0) * std::cos(r / 9.0));
    for (int r = 40; r < 80; ++r)
        for (int c = 55; c < 75; ++c)
            grid[size_t(r) * W + c] = -1.0f;
    grid[size_t(20) * W + 20] = -1.0f;
    return grid;
}

} // namespace

TEST_F(GLWinPixels, BufferedSurfacesDrawWhatTheStripsDraw)
{
    constexpr int W = 120, H = 100;
    const std::vector<float> grid = reliefWithHoles(W, H);
    GLWin::_lightPos = 3;
    showLarge();
    for (const int step : {1, 3}) {
        drawGridAt(grid, W, H, step);
        const size_t before = view.surfaceTilesBuilt();
        const QImage buffered = view.render();
        EXPECT_GT(view.surfaceTilesBuilt(), before) << "step " << step; // it did draw from buffers
        GLWin::Capture capture;
        capture.keepVertices = false;
        view.setCapture(&capture);
        const QImage strips = view.render();
        view.setCapture(nullptr);
        ASSERT_GT(capture.vertexCount, 0u);
        int worst = 0, lit = 0;
        for (int y = 0; y < strips.height(); ++y)
            for (int x = 0; x < strips.width(); ++x) {
                worst = std::max(worst, maxChannelDifference(buffered.pixel(x, y), strips.pixel(x, y)));
                lit += !isClear(strips.pixel(x, y));
            }
        EXPECT_GT(lit, 100 * 80) << "step " << step;
        // Normals normalised by GL rather than scaled by hand: rounding apart, the same.
        EXPECT_LE(worst, 2) << "step " << step;
    }
}

TEST_F(GLWinPixels, AChangedPatchRebuildsOnlyItsTilesAndShows)
{
    constexpr int W = 120, H = 100;
    std::vector<float> grid = reliefWithHoles(W, H);
    showLarge();
    drawGridAt(grid, W, H, 1);
    const QImage before = view.render();
    const size_t first = view.surfaceTilesBuilt();
    ASSERT_EQ(first, 4u); // two by two tiles of 64 quads
    view.render();
    EXPECT_EQ(view.surfaceTilesBuilt(), first) << "an unchanged field builds nothing";
    // A pit well inside the first tile (columns and rows 0 to 64).
    for (int r = 10; r < 30; ++r)
        for (int c = 30; c < 45; ++c)
            grid[size_t(r) * W + c] = -1.0f;
    const QImage after = view.render();
    EXPECT_EQ(view.surfaceTilesBuilt(), first + 1);
    // The pit shows, nothing else changed: world (c - 60, r - 50) at pixel
    // (150 + 2 (c - 60), 129 - 2 (r - 50)).
    const auto pixel = [](int c, int r) { return QPoint(150 + 2 * (c - 60), 129 - 2 * (r - 50)); };
    EXPECT_FALSE(isClear(before.pixel(pixel(37, 20))));
    EXPECT_TRUE(isClear(after.pixel(pixel(37, 20))));
    EXPECT_EQ(after.pixel(pixel(90, 20)), before.pixel(pixel(90, 20)));
    EXPECT_EQ(after.pixel(pixel(37, 80)), before.pixel(pixel(37, 80)));
}

TEST_F(GLWinPixels, AChangeTwoSamplesPastATileRebuildsItToo)
{
    // The normals of a tile's edge samples read two samples past it: a
    // change there shades the tile's edge differently, so that tile is
    // built again too, and the picture is the one drawn afresh.
    constexpr int W = 120, H = 100;
    showLarge();
    struct Case {
        int c, r;
        const char* where;
    };
    // Tiles of 64 quads: lattice rows and columns 0 to 64, then 64 on.
    for (const Case& k : {Case{90, 62, "two rows before the second row of tiles"},
                          Case{90, 66, "two rows past the first row of tiles"},
                          Case{62, 20, "two columns before the second column of tiles"},
                          Case{66, 20, "two columns past the first column of tiles"}}) {
        std::vector<float> grid(size_t(W) * H, 0.0f);
        drawGridAt(grid, W, H, 1);
        view.render();
        const size_t built = view.surfaceTilesBuilt();
        grid[size_t(k.r) * W + k.c] = 6.0f;
        const QImage buffered = view.render();
        EXPECT_EQ(view.surfaceTilesBuilt(), built + 2) << k.where;
        GLWin::Capture capture;
        capture.keepVertices = false;
        view.setCapture(&capture);
        const QImage strips = view.render();
        view.setCapture(nullptr);
        int worst = 0;
        for (int y = 0; y < strips.height(); ++y)
            for (int x = 0; x < strips.width(); ++x)
                worst = std::max(worst, maxChannelDifference(buffered.pixel(x, y), strips.pixel(x, y)));
        EXPECT_LE(worst, 2) << k.where;
    }
}

TEST_F(GLWinPixels, AChangeWithinAWallsAverageOfATileRebuildsItToo)
{
    // Beside a flat carving's wall a sample is drawn at an average of the
    // samples up to six cells round it, and its normal reads two more: a
    // change that far past a tile changes the tile's edge, so that tile is
    // built again too, and the picture is the one drawn afresh.
    constexpr int W = 140, H = 100;
    showLarge();
    // The wall runs down from about column 69, past the first column of tiles (0 to 64).
    std::vector<float> grid(size_t(W) * H, 0.0f);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            if (c > 69 + 0.3 * (r - 50))
                grid[size_t(r) * W + c] = -12.0f;
    drawGridAt(grid, W, H, 1);
    view.render();
    const size_t built = view.surfaceTilesBuilt();
    // A notch in the floor eight columns past the tile's last.
    grid[size_t(50) * W + 72] = 0.0f;
    const QImage buffered = view.render();
    EXPECT_EQ(view.surfaceTilesBuilt(), built + 2);
    const std::vector<float> copy = grid;
    drawGridAt(copy, W, H, 1);
    const QImage fresh = view.render();
    int worst = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            worst = std::max(worst, maxChannelDifference(buffered.pixel(x, y), fresh.pixel(x, y)));
    EXPECT_EQ(worst, 0);
}

// While a background render writes the field the view draws what it built;
// the change shows once the hold ends.
TEST_F(GLWinPixels, AHeldSurfaceKeepsItsTilesUntilTheHoldEnds)
{
    constexpr int W = 120, H = 100;
    std::vector<float> grid = reliefWithHoles(W, H);
    showLarge();
    drawGridAt(grid, W, H, 1);
    const QImage before = view.render();
    const size_t built = view.surfaceTilesBuilt();
    for (int r = 10; r < 30; ++r)
        for (int c = 30; c < 45; ++c)
            grid[size_t(r) * W + c] = -1.0f;
    const auto pixel = [](int c, int r) { return QPoint(150 + 2 * (c - 60), 129 - 2 * (r - 50)); };
    view.setHoldSurfaces(true);
    const QImage held = view.render();
    view.setHoldSurfaces(false);
    EXPECT_EQ(view.surfaceTilesBuilt(), built);
    EXPECT_EQ(held.pixel(pixel(37, 20)), before.pixel(pixel(37, 20)));
    const QImage after = view.render();
    EXPECT_EQ(view.surfaceTilesBuilt(), built + 1);
    EXPECT_TRUE(isClear(after.pixel(pixel(37, 20))));
}

TEST_F(GLWinPixels, ASurfaceFirstDrawnWhileHeldIsBuiltOnceTheHoldEnds)
{
    constexpr int W = 120, H = 100;
    std::vector<float> grid = reliefWithHoles(W, H);
    showLarge();
    drawGridAt(grid, W, H, 1);
    // A sample of the relief away from its holes.
    const QPoint middle(150 + 2 * (37 - 60), 129 - 2 * (20 - 50));
    view.setHoldSurfaces(true);
    const QImage held = view.render();
    view.setHoldSurfaces(false);
    // Nothing was read from the maps a render is writing.
    EXPECT_EQ(view.surfaceTilesBuilt(), 0u);
    EXPECT_TRUE(isClear(held.pixel(middle)));
    const QImage after = view.render();
    EXPECT_GT(view.surfaceTilesBuilt(), 0u);
    EXPECT_FALSE(isClear(after.pixel(middle)));
}

// Drawn in immediate mode (no buffer objects, or a capture) the view keeps
// nothing of a surface, so while the maps are written it reads none of them.
TEST_F(GLWinPixels, AnImmediateModeSurfaceReadsNothingWhileHeld)
{
    constexpr int W = 120, H = 100;
    std::vector<float> grid = reliefWithHoles(W, H);
    showLarge();
    drawGridAt(grid, W, H, 1);
    const QPoint middle(150 + 2 * (37 - 60), 129 - 2 * (20 - 50));
    GLWin::Capture capture;
    view.setCapture(&capture);
    const QImage drawn = view.render();
    const size_t whole = capture.vertexCount;
    capture = {};
    view.setHoldSurfaces(true);
    const QImage held = view.render();
    view.setHoldSurfaces(false);
    const size_t whileHeld = capture.vertexCount;
    capture = {};
    const QImage after = view.render();
    view.setCapture(nullptr);
    ASSERT_GT(whole, 0u);
    EXPECT_FALSE(isClear(drawn.pixel(middle)));
    EXPECT_LT(whileHeld, whole / 10) << "the surface's strips were drawn from maps being written";
    EXPECT_TRUE(isClear(held.pixel(middle)));
    EXPECT_EQ(capture.vertexCount, whole);
    EXPECT_FALSE(isClear(after.pixel(middle)));
}

TEST_F(GLWinPixels, ACoarseStepCostsWhatTheWindowHoldsWhateverTheGridsSize)
{
    // Grids of 512 and 2048 cells a side fitted into the same 128 pixels, and
    // one of 128 cells at a pixel each: a pass at step 3 lays its samples at
    // least 3/4 x 3 pixels apart on the first two, so both draw as many
    // triangles, and keeps its 3 cells on the last, whose cells are wide enough.
    const auto drawn = [&](int size, int step) {
        const std::vector<float> grid(size_t(size) * size, 4.0f);
        view.m_viewScale = 128.0f / float(size);
        view.scene = [&](TestView& v, int, bool) {
            glPushMatrix();
            glTranslatef(-size / 2.0f, -size / 2.0f, 0.0f);
            const bool done =
                v.drawSurface(grid.data(), size, size, 4, 1.0f, -1.0f, step, step, nullptr, false, false, true);
            glPopMatrix();
            return done;
        };
        const size_t before = view.surfaceTrianglesDrawn();
        const QImage image = view.render();
        EXPECT_FALSE(isClear(image.pixel(64, 64)));
        return view.surfaceTrianglesDrawn() - before;
    };
    const size_t small = drawn(512, 3), large = drawn(2048, 3);
    EXPECT_GT(small, 0u);
    EXPECT_EQ(large, small);
    EXPECT_LE(small, size_t(2 * (128 / 2.25 + 2) * (128 / 2.25 + 2)));
    // Finer than the window's pixels at step 1 still: one sample in a pixel and a half.
    EXPECT_GT(drawn(2048, 1), 2 * small);
    const size_t cells = drawn(128, 3);
    EXPECT_GE(cells, size_t(2 * (128 / 3 - 1) * (128 / 3 - 1)));
    EXPECT_LE(cells, size_t(2 * (128 / 3 + 2) * (128 / 3 + 2)));
}

TEST_F(GLWinPixels, SurfacesAreDecimatedToThePixelsAndCulledToTheView)
{
    // 512 x 512 samples into 128 x 128 pixels: at most about one sample in
    // every pixel and a half each way is drawn.
    constexpr int Size = 512;
    const std::vector<float> grid(size_t(Size) * Size, 4.0f);
    const auto drawn = [&](float scale, float shiftX) {
        view.m_viewScale = scale;
        view.scene = [&](TestView& v, int, bool) {
            glPushMatrix();
            glTranslatef(-Size / 2.0f + shiftX, -Size / 2.0f, 0.0f);
            const bool done = v.drawSurface(grid.data(), Size, Size, 4, 1.0f, -1.0f, 1, 1, nullptr, false, false, true);
            glPopMatrix();
            return done;
        };
        const size_t before = view.surfaceTrianglesDrawn();
        const QImage image = view.render();
        EXPECT_FALSE(isClear(image.pixel(64, 64)));
        return view.surfaceTrianglesDrawn() - before;
    };
    const size_t whole = drawn(0.25f, 0.0f);
    EXPECT_GT(whole, 0u);
    EXPECT_LE(whole, size_t(2 * (128 / 1.5 + 2) * (128 / 1.5 + 2)));
    // Zoomed in 8 times on the middle: only the tiles in view, at full density.
    const size_t middle = drawn(2.0f, 0.0f);
    EXPECT_LT(middle, size_t(2 * Size * Size) / 4);
    // The field moved so that only its last column of tiles is in view: the
    // others are not drawn.
    const size_t side = drawn(2.0f, -Size / 2.0f + 16.0f);
    EXPECT_LE(side, size_t(2 * 2 * 64 * 64));
    EXPECT_LT(side, middle);
}

namespace {

// A flat-bottomed round pocket, as a flat carving cuts one: its wall a
// single-sample step all the way round, so it runs at every angle.
std::vector<float> roundPocket(int size, float radius, float depth)
{
    std::vector<float> grid(size_t(size) * size, 0.0f);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const float dx = c - size / 2.0f + 0.5f, dy = r - size / 2.0f + 0.5f;
            if (dx * dx + dy * dy < radius * radius)
                grid[size_t(r) * size + c] = -depth;
        }
    return grid;
}

} // namespace

TEST_F(GLWinPixels, TheWallOfAFlatPocketShadesEvenlyAlongItsRun)
{
    // Seen from the front and above, lit from the side, the far wall of a
    // round pocket faces the eye across its whole run.
    constexpr int Size = 100;
    const std::vector<float> grid = roundPocket(Size, 30.0f, 20.0f);
    GLWin::_lightPos = 3;
    showLarge();
    view.arcBall().setRotation(TykMath::Quaternion::rotationDegrees(-35.0, 1.0, 0.0, 0.0));
    for (const int step : {1, 2}) {
        drawGridAt(grid, Size, Size, step);
        const QImage image = view.render();
        // Down each column of pixels, the middle of the wall's run of pixels
        // (those not shaded as the flat ground round it): its shade beside
        // the next column's.
        const QRgb ground = image.pixel(60, 200);
        const auto onWall = [ground](QRgb c) { return !isClear(c) && maxChannelDifference(c, ground) > 8; };
        int worst = 0, columns = 0;
        QRgb previous = 0;
        for (int x = 115; x < 185; ++x) {
            int top = -1, bottom = -1;
            for (int y = 0; y < image.height() / 2; ++y)
                if (onWall(image.pixel(x, y))) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            ASSERT_GE(top, 0) << "step " << step << " x " << x;
            const QRgb middle = image.pixel(x, (top + bottom) / 2);
            if (columns++ > 0)
                worst = std::max(worst, maxChannelDifference(middle, previous));
            previous = middle;
        }
        // Summed triangle faces changed it by over 30 from one column to
        // the next at the stair's treads.
        EXPECT_LE(worst, 24) << "step " << step;
    }
    view.resetView();
}

namespace {

// The pixels' mean of red, green and blue.
double luma(QRgb p)
{
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
}

// The most the values, taken at evenly spaced angles round a full turn,
// stray from their mean over the `half` values either side: what the light
// makes of a round wall turns slowly round it, while each stair of the
// staircase its samples make swings the shade over a few degrees.
double strayFromRunningMean(const std::vector<double>& values, int half)
{
    const int count = int(values.size());
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        double sum = 0.0;
        for (int d = -half; d <= half; ++d)
            sum += values[size_t((i + d + count) % count)];
        worst = std::max(worst, std::abs(values[size_t(i)] - sum / (2 * half + 1)));
    }
    return worst;
}

} // namespace

TEST_F(GLWinPixels, TheLipRoundAFlatPocketShadesSmoothlyRoundItsWall)
{
    // A board's face as the board view draws it: depths drawn with a
    // negative scale, a round flat pocket a quarter inch deep at 64 samples
    // an inch, seen from above under the default light, three pixels a
    // sample. Its wall is sampled as a staircase; the lip one and two samples
    // outside it is shaded by how the light falls on the round wall alone.
    constexpr int Size = 160;
    constexpr float Radius = 50.0f, Depth = 16.0f, Scale = -1.0f / 16;
    std::vector<float> grid(size_t(Size) * Size, 0.0f);
    for (int r = 0; r < Size; ++r)
        for (int c = 0; c < Size; ++c) {
            const float dx = c - Size / 2.0f, dy = r - Size / 2.0f;
            if (dx * dx + dy * dy < Radius * Radius)
                grid[size_t(r) * Size + c] = Depth / -Scale;
        }
    const std::vector<float> flat(grid.size(), 0.0f);
    ASSERT_TRUE(view.showAt(500, 500));
    view.m_viewScale = 3.0f;
    const auto render = [this](const std::vector<float>& field) {
        view.scene = [&field](TestView& v, int step, bool interruptible) {
            glPushMatrix();
            glTranslatef(-Size / 2.0f, -Size / 2.0f, 0.0f);
            const bool done = v.drawSurface(field.data(), Size, Size, 4, Scale, -1.0f, step, step, nullptr,
                                            interruptible, false, false);
            glPopMatrix();
            return done;
        };
        return view.render();
    };
    const QImage pocket = render(grid);
    const QImage ground = render(flat);
    // The shade at a field point (x, y), whose pixel is (250 + 3 (x - 80),
    // 249 - 3 (y - 80)), read between the four pixels round it: rounded to
    // a pixel, a point beside the steep wall would swing with the rounding.
    const auto shade = [&pocket](double x, double y) {
        const double px = 250.0 + 3.0 * (x - Size / 2.0), py = 249.0 - 3.0 * (y - Size / 2.0);
        const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
        const double fx = px - x0, fy = py - y0;
        return (1 - fy) * ((1 - fx) * luma(pocket.pixel(x0, y0)) + fx * luma(pocket.pixel(x0 + 1, y0))) +
               fy * ((1 - fx) * luma(pocket.pixel(x0, y0 + 1)) + fx * luma(pocket.pixel(x0 + 1, y0 + 1)));
    };
    for (const double out : {1.0, 2.0}) {
        std::vector<double> lip;
        for (int i = 0; i < 720; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 720.0;
            lip.push_back(shade(Size / 2.0 + (Radius + out) * std::cos(a), Size / 2.0 + (Radius + out) * std::sin(a)));
        }
        // Drawn as sampled, each stair tilted its own triangles: the lip
        // swung by 21 (one sample out) and 40 (two) about its mean over six
        // degrees; what is left is the shade's interpolation across a cell.
        EXPECT_LE(strayFromRunningMean(lip, 6), 12.0) << out << " samples outside the wall";
    }
    // Ground farther from the wall than its smoothing reads is drawn as the
    // flat field is, to the bit: outside the pocket and on its floor.
    for (const auto& [x, y] : {std::pair{250, 10}, std::pair{10, 250}, std::pair{480, 480}, std::pair{250, 250},
                               std::pair{250, 330}, std::pair{330, 250}})
        EXPECT_EQ(pocket.pixel(x, y), ground.pixel(x, y)) << x << ", " << y;
    view.resetView();
}
