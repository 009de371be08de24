// The raster emission of the compile pass: the splitting of a rectangle into
// raster pieces, the roughing hash, the roughing and finishing passes with
// their pass kinds, the upscale bracket, the members with bits of their own
// and the laser group's raster.
#include "render/RasterEmission.h"

#include "render/BoardRenderer.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/TargetNames.h"

#include "RecordingScript.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cfloat>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Records the bit applications (with the face's z map as each one found it)
// and stands in for the feathering and the laser field.
class RecordingRenderer : public BoardRenderer {
public:
    // Holds whole-face copies of z and owner, not pointers into the grid: emission puts the face
    // back after a pass, and a pointer would then show the restored cells. Both copies are indexed
    // y * columns + x in working cells.
    struct Apply {
        int face, x0, y0, x1, y1;
        Bit* bit;
        int mode;
        int flags;
        std::vector<float> z;
        std::vector<quint16> owner;
    };
    void applyBit(Board* board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode, OfflineTask*,
                  int flags) override
    {
        const FaceGrid& g = board->grids[face];
        const size_t n = size_t(g.columns()) * g.rows();
        // The copies are taken before the loop below writes, so an entry shows what the bit found
        // and not what it left.
        applies.push_back({face, x0, y0, x1, y1, bit, mode, flags, std::vector<float>(g.z.get(), g.z.get() + n),
                           std::vector<quint16>(g.owner.get(), g.owner.get() + n)});
        // The fit changes the relief.
        if (fitWrites)
            for (int r = y0; r < y1; ++r)
                for (int c = x0; c < x1; ++c)
                    g.z[r * g.columns() + c] += 1;
    }
    // Returns the surface chosen by the test and leaves the relief alone, so the before and after
    // lines logged around the call show the same z range.
    int featherAboveBoard(Board*, int, int, int, int, int, int margin) override
    {
        feathered.append(margin);
        return surface;
    }
    // No pointer to the zeroed array is kept here, so its ownership passes to the caller. At least
    // one element is allocated, even for an empty rectangle.
    float* buildLaserSurfaceField(Board*, int, const float*, int, int, int w, int h) override
    {
        fields.append(QRect(0, 0, w, h));
        return new float[size_t(std::max(1, w * h))]();
    }
    std::vector<Apply> applies;
    bool fitWrites = false;
    QList<int> feathered;
    int surface = 0;
    QList<QRect> fields;
};

// Swaps the renderer service for the recorder for the length of a test and gives the board a
// recording script. A test carves cells on face 0, calls RasterEmission directly and then reads
// what the renderer and the script collected.
class Emission : public ::testing::Test {
protected:
    Emission()
    {
        BoardRenderService::setInstance(&renderer);
        // The cases carve the face by hand and emit from it: a render started
        // by a setting would run on a worker while they write the same cells.
        ++board->renderDeferral;
        board->setPatternBit(&patternBit, false);
        board->setScript(&script);
    }
    // Runs while the members are still alive, so the board lets go of the script and the service
    // of the recorder before either is destroyed. Clearing the variable here also covers a test
    // that returned early from a failed assertion; the setting cannot reach the next test.
    ~Emission() override
    {
        board->setScript(nullptr);
        BoardRenderer::install();
        qunsetenv("HB_SKIP_ROUGH_FIT");
    }

    // Sets the z of the unit cells [x0, x1) x [y0, y1) of face 0 (working
    // cells at the current factor).
    void carve(int x0, int y0, int x1, int y1, float z = 32, quint16 owner = 1)
    {
        FaceGrid& g = board->grids[0];
        const int s = board->resolutionShift;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The shift turns board units into cells. At factor 2 the units 4 to 19 land in
                // cells 2 to 9, and the four units of a cell write it in turn, the last one
                // winning. There is no bounds check, so the rectangle must lie on the face.
                g.z[(y >> s) * g.columns() + (x >> s)] = z;
                g.owner[(y >> s) * g.columns() + (x >> s)] = owner;
            }
    }
    std::vector<float> faceZ() const
    {
        const FaceGrid& g = board->grids[0];
        return std::vector<float>(g.z.get(), g.z.get() + size_t(g.columns()) * g.rows());
    }
    // The corners are half-open: x1 and y1 lie one past the last unit. Laser flag, margin, members
    // and the kept z maps stay at their defaults until a test sets them.
    RasterEmission::Group group(int x0, int y0, int x1, int y1)
    {
        RasterEmission::Group g;
        g.x0 = x0;
        g.y0 = y0;
        g.x1 = x1;
        g.y1 = y1;
        g.bit = &groupBit;
        return g;
    }

    // The bits outlive the board that points at them.
    Bit groupBit{QStringLiteral("group"), Bit::BallnoseType, 0.125f, 0, 0};
    Bit roughBit{QStringLiteral("rough"), Bit::Straight, 0.25f, 0, 0};
    Bit patternBit{QStringLiteral("pattern"), Bit::BallnoseType, 0.125f, 0, 0};
    RecordingRenderer renderer;
    RecordingScript script;
    std::unique_ptr<Board> board = std::make_unique<Board>(128, 64, 32, 16, Board::Inches, QString(), false, false,
                                                           false, false);
};

// A piece keeps one empty cell round the wood where the rectangle has room, and its size is last
// index minus first. Material in columns 5 to 9 and rows 2 to 5 gives 4 to 10 by 1 to 6, hence
// QRect(4, 1, 6, 5). With columns 10 to 12 empty the next block joins the piece, which then ends
// at 18 with width 14; with 10 to 13 empty a second piece starts at 13.
TEST_F(Emission, SplittingKeepsOnePassOverNarrowGapsAndTrimsEmptyWood)
{
    const struct {
        const char* what;
        QList<QRect> material;
        QRect rect;
        // Given in board units like the material, not relative to rect: the offset case expects
        // 29, 9.
        QList<QRect> pieces;
    } cases[] = {
        {"three empty columns between", {QRect(5, 2, 5, 4), QRect(13, 2, 5, 4)}, QRect(0, 0, 40, 10),
         {QRect(4, 1, 14, 5)}},
        {"four empty columns between", {QRect(5, 2, 5, 4), QRect(14, 2, 5, 4)}, QRect(0, 0, 40, 10),
         {QRect(4, 1, 6, 5), QRect(13, 1, 6, 5)}},
        {"material to the last column and bottom row", {QRect(0, 0, 10, 6)}, QRect(0, 0, 10, 6),
         {QRect(0, 0, 9, 5)}},
        {"no material", {}, QRect(0, 0, 20, 10), {}},
        {"material only in the last column", {QRect(19, 2, 1, 3)}, QRect(0, 0, 20, 10), {}},
        {"an offset rectangle", {QRect(30, 10, 3, 3)}, QRect(20, 5, 20, 15), {QRect(29, 9, 4, 4)}},
    };
    for (const auto& c : cases) {
        // Wipes the material of the previous case, which would otherwise add to the pieces of this
        // one. Faces without a grid have no array to fill.
        for (FaceGrid& g : board->grids)
            if (!g.isEmpty())
                std::fill(g.z.get(), g.z.get() + g.columns() * g.rows(), 0.0f);
        for (const QRect& m : c.material)
            carve(m.x(), m.y(), m.x() + m.width(), m.y() + m.height());
        // The far corner is x + width, because QRect::right() is one less and would cut the last
        // column off the half-open range.
        EXPECT_EQ(RasterEmission::split(*board, 0, c.rect.x(), c.rect.y(), c.rect.x() + c.rect.width(),
                                        c.rect.y() + c.rect.height()),
                  c.pieces)
            << c.what;
    }
}

TEST_F(Emission, TheSmallestNormalFloatCountsAsEmpty)
{
    // FLT_MIN is greater than zero, so a plain comparison with zero would find a 4 x 4 block here.
    carve(2, 2, 6, 6, FLT_MIN);
    EXPECT_TRUE(RasterEmission::split(*board, 0, 0, 0, 10, 10).isEmpty());
    // One cell of 1e-30, which is above FLT_MIN, makes a piece from 2 to 4 both ways, so its size
    // is 2. The FLT_MIN cells left round it do not widen it.
    carve(3, 3, 4, 4, 1e-30f);
    EXPECT_EQ(RasterEmission::split(*board, 0, 0, 0, 10, 10), QList<QRect>({QRect(2, 2, 2, 2)}));
}

TEST_F(Emission, SurfaceHashOfKnownRegions)
{
    // A single cell of z 0 has the bit pattern 0, so the expected value is the start value of
    // byUnit in the next test times its multiplier.
    EXPECT_EQ(RasterEmission::surfaceHash(*board, 0, 0, 0, 1, 1), 0xaf63bd4c8601b7dfull);
    // Four different depths make the value depend on the order of the cells; a scan by columns
    // instead of rows would give another one.
    carve(0, 0, 1, 1, 16);
    carve(1, 0, 2, 1, 32);
    carve(0, 1, 1, 2, 48);
    carve(1, 1, 2, 2, 64);
    EXPECT_EQ(RasterEmission::surfaceHash(*board, 0, 0, 0, 2, 2), 0x6df123fd698e13f5ull);
}

// Units off the face (left of it, above it, past its grid) read 0 as the
// units on it read their working cell, at full and at half resolution.
TEST_F(Emission, SurfaceHashReadsUnitsOffTheGridAsZero)
{
    for (const int factor : {1, 2}) {
        SCOPED_TRACE(factor);
        ASSERT_TRUE(board->setResolutionSubsampleFactor(factor, false));
        // Read after the factor is set, since columns, rows and shift belong to the resolution in
        // force.
        const FaceGrid& g = board->grids[0];
        const int s = board->resolutionShift;
        const int width = g.columns() << s, height = g.rows() << s;
        // At factor 2 several units may fall in one cell: (0, 0) writes 1 and (1, 1) then replaces
        // it with 4. The comparison does not suffer, because byUnit reads the grid after the
        // filling is done.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x * 7 + y * 3) % 5 == 0)
                    carve(x, y, x + 1, y + 1, float(1 + x + 2 * y));
        // The reference for surfaceHash: row by row, one 32-bit word per unit. A unit off the face
        // still goes in as a word 0 with its multiplication, so leaving it out would change the
        // result. At half resolution a cell is hashed once for every unit of the rectangle that it
        // covers.
        auto byUnit = [&](int x0, int y0, int x1, int y1) {
            quint64 h = 0xcbf29ce484222325ull;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // Decided before the index is formed, since a coordinate below zero or past
                    // the grid would read outside the array.
                    const bool on = x >= 0 && y >= 0 && x < width && y < height;
                    const float z = on ? g.z[qsizetype(y >> s) * g.columns() + (x >> s)] : 0.0f;
                    quint32 word;
                    std::memcpy(&word, &z, sizeof word);
                    h ^= word;
                    h *= 0x100000001b3ull;
                }
            return h;
        };
        // In turn: over the top left corner, over the bottom right corner, wholly left of the
        // face, wholly below it, and the face itself.
        const QRect rects[] = {QRect(-3, -2, 9, 7), QRect(width - 4, height - 3, 9, 8), QRect(-5, 1, 3, 3),
                               QRect(2, height + 1, 4, 2), QRect(0, 0, width, height)};
        for (const QRect& r : rects)
            EXPECT_EQ(RasterEmission::surfaceHash(*board, 0, r.left(), r.top(), r.left() + r.width(),
                                                  r.top() + r.height()),
                      byUnit(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

// Pass kind 0 is a single pass, 1 the roughing pass and 2 the finishing pass, which carries the
// roughed mark. The lists are compared in order, so roughing has to be handed over first.
TEST_F(Emission, RoughingOnlyOnTheNewerLineWithADifferentRoughingBit)
{
    // The roughing bit is compared with the board's pattern bit, not with the bit of the group:
    // the group cuts with groupBit throughout, yet a roughing bit equal to patternBit gives a
    // single pass.
    Bit* pattern = &patternBit;
    const struct {
        const char* what;
        const char* target;
        Bit* rough;
        QList<int> kinds;
    } cases[] = {
        {"newer line, own roughing bit", tarvishTargetName, &roughBit, {1, 2}},
        {"second newer-line model", tarvish2TargetName, &roughBit, {1, 2}},
        {"older line", "", &roughBit, {0}},
        {"roughing bit is the pattern bit", tarvishTargetName, pattern, {0}},
        {"no roughing bit", tarvishTargetName, nullptr, {0}},
    };
    for (const auto& c : cases) {
        board->machineTarget = QString::fromLatin1(c.target);
        board->roughingBit = c.rough;
        // The script goes on collecting from case to case, so the list is emptied before the next
        // count.
        script.rasters.clear();
        carve(4, 4, 20, 20);
        RasterEmission::emitGroup(*board, group(0, 0, 32, 32), 0);
        QList<int> kinds;
        for (const auto& r : script.rasters)
            kinds.append(r.passKind);
        EXPECT_EQ(kinds, c.kinds) << c.what;
        if (c.kinds.size() == 2) {
            EXPECT_EQ(script.rasters[0].bit, &roughBit) << c.what;
            EXPECT_FALSE(script.rasters[0].roughed) << c.what;
            EXPECT_EQ(script.rasters[1].bit, &groupBit) << c.what;
            EXPECT_TRUE(script.rasters[1].roughed) << c.what;
        }
    }
    board->roughingBit = nullptr;
}

// Skipping drops the fit alone: the roughing pass is still announced and its surface hash still
// logged once. Text that merely contains the digit, such as "10" or " 1", does not skip.
TEST_F(Emission, TheRoughingFitIsUndoneAndCanBeSkippedOnlyByTheDigitOne)
{
    board->machineTarget = QString::fromLatin1(tarvishTargetName);
    board->roughingBit = &roughBit;
    // Makes the fit add 1 to the cells of its rectangle, so a fit that was not undone would differ
    // from the copy taken below.
    renderer.fitWrites = true;
    carve(4, 4, 20, 20);
    const std::vector<float> before = faceZ();
    const struct {
        const char* value; // null: unset
        bool fits;
    } cases[] = {{nullptr, true}, {"1", false}, {"10", true}, {"0", true}, {" 1", true}, {"yes", true}};
    for (const auto& c : cases) {
        if (c.value)
            qputenv("HB_SKIP_ROUGH_FIT", c.value);
        else
            qunsetenv("HB_SKIP_ROUGH_FIT");
        renderer.applies.clear();
        LogCapture log;
        // The 7 is expected back as the flags of the fit, which shows that the last argument is
        // handed through.
        RasterEmission::emitGroup(*board, group(0, 0, 32, 32), 7);
        // The group has no members and the finishing pass applies no bit, so an entry can come
        // from the roughing fit alone.
        const bool fitted = !renderer.applies.empty();
        EXPECT_EQ(fitted, c.fits) << (c.value ? c.value : "unset");
        if (fitted) {
            EXPECT_EQ(renderer.applies[0].mode, Board::BitFit);
            EXPECT_EQ(renderer.applies[0].bit, &roughBit);
            EXPECT_EQ(renderer.applies[0].flags, 7);
        }
        EXPECT_EQ(log.contains(QStringLiteral("ROUGH FIT SKIPPED (HB_SKIP_ROUGH_FIT)")), !c.fits);
        EXPECT_TRUE(log.contains(QStringLiteral("*** processing roughing pass with bit: rough ***")));
        EXPECT_EQ(log.lines().filter(QStringLiteral("ROUGH EMIT surface hash ")).size(), 1);
        // The logged region is the rectangle of the group, not the smaller piece round the wood at
        // 4 to 19.
        EXPECT_TRUE(log.contains(QStringLiteral("region 0,0 32x32")));
        // The finishing pass and the preview keep the relief as it was.
        EXPECT_EQ(faceZ(), before);
        // Nothing may stay behind in zSnapshot either, whether the fit ran or was skipped.
        EXPECT_TRUE(board->zSnapshot.empty());
    }
    board->roughingBit = nullptr;
}

// The expected start at x = 3 tells the scales apart. The material starts at unit 4 and the piece
// one unit before it, while a piece made from the half-resolution cells would start at cell 1,
// which is unit 2.
TEST_F(Emission, EveryPassIsHandedOverAtFullResolution)
{
    ASSERT_TRUE(board->setResolutionSubsampleFactor(2, false));
    board->machineTarget = QString::fromLatin1(tarvishTargetName);
    board->roughingBit = &roughBit;
    carve(4, 4, 20, 20);
    RasterEmission::emitGroup(*board, group(0, 0, 32, 32), 0);
    ASSERT_EQ(script.rasters.size(), 2u);
    for (const auto& r : script.rasters)
        EXPECT_TRUE(r.fullResolution);
    // The upscale lasts no longer than the emission: afterwards the board is back at factor 2 with
    // upscaleFace at -1.
    EXPECT_EQ(board->subsampleFactor, 2);
    EXPECT_EQ(board->upscaleFace, -1);
    // The pieces are those of the upscaled relief, in board units.
    EXPECT_EQ(script.rasters[1].x, 3);
    board->roughingBit = nullptr;
}

TEST_F(Emission, NothingIsHandedOverWithoutABuilderOrWithRastersSkipped)
{
    carve(4, 4, 20, 20);
    board->skipRaster = true;
    RasterEmission::emitGroup(*board, group(0, 0, 32, 32), 0);
    EXPECT_TRUE(script.rasters.empty());
    board->skipRaster = false;
    // With no script attached the emission has to return without using the null pointer. The
    // recorder still exists and shows that nothing reached it.
    board->setScript(nullptr);
    RasterEmission::emitGroup(*board, group(0, 0, 32, 32), 0);
    EXPECT_TRUE(script.rasters.empty());
}

// Larger z is deeper. Sixteen cells lie at 16 and four at 64, so with a surface of 40 the sixteen
// count as at or above it. The inch figures follow from 2048 z steps to the inch: 16 / 2048 is
// 0.0078 and 40 / 2048 is 0.0195.
TEST_F(Emission, FeatheringAboveTheBoardLogsAndGivesTheSurface)
{
    carve(4, 4, 8, 8, 16);
    carve(8, 8, 10, 10, 64);
    renderer.surface = 40;
    LogCapture log;
    RasterEmission::Group g = group(0, 0, 32, 32);
    EXPECT_EQ(RasterEmission::featherAbove(*board, g), 0); // no margin
    EXPECT_TRUE(renderer.feathered.isEmpty());
    g.margin = 12;
    EXPECT_EQ(RasterEmission::featherAbove(*board, g), 40);
    EXPECT_EQ(renderer.feathered, QList<int>({12}));
    EXPECT_TRUE(log.contains(QStringLiteral("FEATHER-ABOVE plateau: 16 cells at the shallowest z, 16 within 0.004in of it")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("FEATHER-ABOVE before: z 16..64 (0.0078..0.0313 in)  allowance 0.040 in  width 12")))
        << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "FEATHER-ABOVE after : z 16..64 (0.0078..0.0313 in)  zSurface 40 (0.0195 in)  cells at/above surface 16")));
    // The margin of 12 is still set, so the 0 below is due to the laser flag.
    g.laser = true;
    EXPECT_EQ(RasterEmission::featherAbove(*board, g), 0);
}

// A laser group is neither split nor trimmed: the wood starts at 4, 4, yet the raster starts at
// the group's 2, 3. Its size is again last minus first, 30 - 2 - 1 = 27 and 25 - 3 - 1 = 21.
TEST_F(Emission, ALaserGroupIsOneRasterWithItsFieldWhenMillingWasKept)
{
    carve(4, 4, 20, 20);
    RasterEmission::Group g = group(2, 3, 30, 25);
    g.laser = true;
    RasterEmission::emitGroup(*board, g, 0);
    ASSERT_EQ(script.rasters.size(), 1u);
    const auto& r = script.rasters[0];
    EXPECT_EQ(QList<int>({r.x, r.y, r.w, r.h}), QList<int>({2, 3, 27, 21}));
    EXPECT_FALSE(r.laserField);
    EXPECT_TRUE(renderer.fields.isEmpty());
    // The group holds a bare pointer to this copy, so the vector must live until the emission is
    // over.
    const std::vector<float> milling = faceZ();
    g.millingZ = milling.data();
    RasterEmission::emitGroup(*board, g, 0);
    ASSERT_EQ(script.rasters.size(), 2u);
    EXPECT_TRUE(script.rasters[1].laserField);
    EXPECT_EQ(renderer.fields, QList<QRect>({QRect(0, 0, 27, 21)}));
}

class IndividualBits : public Emission {
protected:
    IndividualBits()
    {
        member = new Carving(board.get(), 0, Carving::PatternCarving);
        // The member's relief: a plus sign in a 6 x 6 square.
        std::vector<float> cells(36, 0.0f);
        // Fills row 2 and column 2 of the square. Placed at 10, 8 they become row y = 10 and
        // column x = 12, the same cells that the two narrow carves below give to owner 1.
        for (int i = 0; i < 6; ++i)
            cells[2 * 6 + i] = cells[i * 6 + 2] = 1;
        member->pattern = Pattern(QStringLiteral("plus"), 6, 6, cells.data(), 1, 0, 0, 6, 36);
        member->renderPattern = member->pattern;
        member->renderX = 10;
        member->renderY = 8;
        member->renderWidth = 6;
        member->renderHeight = 6;
        member->renderId = 1;
        member->renderDepth = 2;
        member->name = QStringLiteral("plus");
        // The face: other carvings' relief over the whole group, the
        // member's cells deeper.
        carve(0, 0, 32, 32, 20, 2);
        // Carved after the wide field, because these cells replace its z and owner.
        carve(10, 10, 16, 11, 50, 1);
        carve(12, 8, 13, 14, 50, 1);
        // The kept copy is 100 deeper than the face, so 150 instead of 50 at the bit proves that
        // the member's cells came from the copy.
        kept = faceZ();
        for (float& z : kept)
            z += 100;
    }
    Carving* member = nullptr;
    std::vector<float> kept;
    // Belongs to the derived fixture and is therefore destroyed before the board in the base. The
    // tests take it off the cut before they end.
    Bit ownBit{QStringLiteral("own"), Bit::Straight, 0.0625f, 0, 0};
};

TEST_F(IndividualBits, TheMemberIsCutAloneAndTheFaceIsPutBack)
{
    member->defaultCut->bit = &ownBit;
    member->defaultCut->fullDepth = true;
    const std::vector<float> before = faceZ();
    const FaceGrid& grid = board->grids[0];
    // Owners are compared as well, because isolating the member clears the owner of foreign cells
    // inside its rectangle.
    const std::vector<quint16> ownersBefore(grid.owner.get(), grid.owner.get() + grid.columns() * grid.rows());
    renderer.fitWrites = true;
    RasterEmission::Group g = group(0, 0, 32, 32);
    g.members = {member};
    // Covers the whole face and is indexed like the grid, not relative to the member's rectangle.
    g.keptZ = kept.data();
    RasterEmission::emitGroup(*board, g, 5);
    ASSERT_EQ(renderer.applies.size(), 1u);
    const auto& a = renderer.applies[0];
    EXPECT_EQ(QList<int>({a.x0, a.y0, a.x1, a.y1}), QList<int>({10, 8, 16, 14}));
    EXPECT_EQ(a.mode, Board::BitOptimize);
    EXPECT_EQ(a.bit, &ownBit);
    // At the bit: the member's own cells from the kept copy, the others
    // empty and unowned; outside its rectangle the face as it was.
    const int w = grid.columns();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int i = y * w + x;
            const bool inRect = x >= 10 && x < 16 && y >= 8 && y < 14;
            const bool own = inRect && (x == 12 || y == 10);
            if (own)
                EXPECT_EQ(a.z[i], kept[i]) << x << "," << y;
            else if (inRect)
                EXPECT_TRUE(a.z[i] == 0 && a.owner[i] == 0) << x << "," << y;
            else
                EXPECT_EQ(a.z[i], before[i]) << x << "," << y;
        }
    // After the pass the face equals the face before it.
    EXPECT_EQ(faceZ(), before);
    EXPECT_EQ(std::vector<quint16>(grid.owner.get(), grid.owner.get() + grid.columns() * grid.rows()), ownersBefore);
    // Its raster: pass kind 0, its own bit and full-depth switch.
    ASSERT_EQ(script.rasters.size(), 2u);
    const auto& r = script.rasters[1];
    EXPECT_EQ(r.bit, &ownBit);
    EXPECT_EQ(r.passKind, 0);
    EXPECT_TRUE(r.fullDepth);
    EXPECT_EQ(r.surfaceZ, 5);
    member->defaultCut->bit = nullptr;
}

TEST_F(IndividualBits, ABitThatCannotCarveARasterLeavesTheMemberToTheGroupBit)
{
    ownBit.description.toolType = Bit::Endmill;
    member->defaultCut->bit = &ownBit;
    RasterEmission::Group g = group(0, 0, 32, 32);
    g.members = {member};
    LogCapture log;
    RasterEmission::emitGroup(*board, g, 0);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "carving \"plus\" has individual bit \"own\", which cannot carve a raster -- using the global bit instead")));
    ASSERT_EQ(script.rasters.size(), 1u);
    EXPECT_EQ(script.rasters[0].bit, &groupBit);
    EXPECT_TRUE(renderer.applies.empty());
    // The pattern bit is no individual bit either.
    member->defaultCut->bit = &patternBit;
    // patternBit has the same type as the group bit, so its type is no obstacle. The member stays
    // with the group because this is the board's pattern bit.
    script.rasters.clear();
    RasterEmission::emitGroup(*board, g, 0);
    EXPECT_EQ(script.rasters.size(), 1u);
    EXPECT_TRUE(renderer.applies.empty());
    member->defaultCut->bit = nullptr;
}

} // namespace
