// Feathering, draft, the lift above the board surface and the letter print,
// on a 64 x 64 face with reliefs whose heights can be checked by hand.
#include "render/BoardRenderer.h"
#include "render/FeatherDraft.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class EnvScope {
public:
    // The environment belongs to the whole process, so the value holds until the scope ends. It is
    // then unset, not put back to an earlier value. The name is kept as a bare pointer and must
    // outlive the scope, as a literal does.
    EnvScope(const char* name, const QByteArray& value) : name(name) { qputenv(name, value); }
    ~EnvScope() { qunsetenv(name); }
    const char* name;
};

class Shaping : public ::testing::Test {
protected:
    Shaping() { BoardRenderer::install(); }

    // A relief of level 1 over [x, x + w) x [y, y + h) of face 0 whose cells
    // hold depth z and the carving's render index.
    Carving* relief(int x, int y, int w, int h, float depth, int id)
    {
        // The tests call the shaping steps directly, with no render before them, so the carving's
        // pattern, its placement and the face's depth and owner maps are all filled by hand and
        // must agree. The rectangle has to fit the 64 x 64 face, because the accessors do not
        // check.
        auto* c = new Carving(&board, 0, Carving::PatternCarving);
        c->renderPattern = Pattern(QStringLiteral("r"));
        c->renderPattern.body = new Pattern::Data(w, h, nullptr, true);
        std::fill(c->renderPattern.body->grid, c->renderPattern.body->grid + w * h, 1.0f);
        c->renderX = x;
        c->renderY = y;
        c->renderWidth = w;
        c->renderHeight = h;
        c->renderId = id;
        for (int i = y; i < y + h; ++i)
            for (int j = x; j < x + w; ++j) {
                z(j, i) = depth;
                owner(j, i) = static_cast<quint16>(id);
            }
        return c;
    }

    // Returns a reference, so tests set up cells through it as well as read them. It looks the
    // grid up on each call and therefore follows a swap of the board's grids.
    float& z(int x, int y)
    {
        FaceGrid& g = board.grids[0];
        const int s = board.resolutionShift;
        return g.z[static_cast<size_t>(y >> s) * g.columns() + (x >> s)];
    }
    quint16& owner(int x, int y)
    {
        FaceGrid& g = board.grids[0];
        const int s = board.resolutionShift;
        return g.owner[static_cast<size_t>(y >> s) * g.columns() + (x >> s)];
    }
    // Copies the whole map, so a result taken before a step stays unchanged for comparison
    // afterwards.
    std::vector<float> zMap()
    {
        const FaceGrid& g = board.grids[0];
        return std::vector<float>(g.z.get(), g.z.get() + static_cast<size_t>(g.columns()) * g.rows());
    }

    Board board{128, 64, 64, 96, Board::Inches, "f", false, false, false, false};
};

} // namespace

TEST_F(Shaping, FaceIsAtFullResolution)
{
    // The other tests count cells as board units, which holds only while the shift is 0.
    ASSERT_EQ(board.resolutionShift, 0);
    ASSERT_EQ(board.grids[0].columns(), 64);
}

TEST_F(Shaping, SmoothOuterRampWithoutSmoothing)
{
    // A straight wall: 8 steps of ramp from the edge height 160 down to 0.
    EnvScope passes("HB_FSMOOTH", "0");
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    FeatherDraft::featherSmooth(board, c, 8, 160, false);
    struct Case {
        // The relief starts at x = 16, so x = 15 is one step out: (1 - 1/8) * 160 = 140. At x = 8
        // the distance equals the width and the ramp has reached 0, while x = 16 is in the relief
        // and keeps its 160.
        int x;
        float z;
    } cases[] = {{15, 140}, {14, 120}, {12, 80}, {9, 20}, {8, 0}, {4, 0}, {16, 160}};
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(z(k.x, 32), k.z) << "x " << k.x;
    // The high bit marks a cell as feather of carving 3, as opposed to its relief. The cell where
    // the ramp ends at 0 is not claimed at all.
    EXPECT_EQ(owner(12, 32), 3 | 0x8000);
    EXPECT_EQ(owner(8, 32), 0);
    // Round the corner the distance is the diagonal one.
    EXPECT_NEAR(z(12, 12), (1 - std::sqrt(32.0) / 8) * 160, 1e-3);
}

TEST_F(Shaping, SmoothingChangesTheCornerOnly)
{
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    const std::vector<float> before = zMap();
    // HB_FSMOOTH is not set here, so the default smoothing runs.
    FeatherDraft::featherSmooth(board, c, 8, 160, false);
    // Along a straight wall the distances are linear, so the 3 x 3 mean
    // keeps them.
    EXPECT_FLOAT_EQ(z(12, 32), 80);
    EXPECT_GT(std::fabs(z(12, 12) - (1 - std::sqrt(32.0) / 8) * 160), 0.01);
    (void)before;
}

TEST_F(Shaping, OuterFeatherTakesOnlyFreeOrFeatheredCells)
{
    EnvScope passes("HB_FSMOOTH", "0");
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    // The cases share x = 12, four steps out, where the ramp offers 80. What differs is the depth
    // and owner found there, and a refused cell must keep both.
    struct Case {
        int y;
        float z0;
        quint16 owner0;
        float z;
        quint16 owner;
        const char* label;
    } cases[] = {
        {20, 200, 0, 200, 0, "a deeper free cell is not made shallower"},
        {24, 0, 5, 0, 5, "a cell another carving owns is not taken"},
        {28, 10, 5 | 0x8000, 80, 3 | 0x8000, "another feather's cell is raised and taken"},
        {32, 0, 0, 80, 3 | 0x8000, "a free cell"},
    };
    for (const Case& k : cases) {
        z(12, k.y) = k.z0;
        owner(12, k.y) = k.owner0;
    }
    FeatherDraft::featherSmooth(board, c, 8, 160, false);
    for (const Case& k : cases) {
        EXPECT_FLOAT_EQ(z(12, k.y), k.z) << k.label;
        EXPECT_EQ(owner(12, k.y), k.owner) << k.label;
    }
}

TEST_F(Shaping, InnerFeatherRisesFromTheOutline)
{
    EnvScope passes("HB_FSMOOTH", "0");
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    FeatherDraft::featherSmooth(board, c, 8, 160, true);
    // The nearest point outside is one step beyond the first cell.
    struct Case {
        int x;
        float z;
    } cases[] = {{16, 20}, {19, 80}, {23, 160}, {32, 160}, {15, 0}};
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(z(k.x, 32), k.z) << "x " << k.x;
    // An inner feather reshapes the carving's own cells, so the owner stays 3 without the feather
    // bit.
    EXPECT_EQ(owner(16, 32), 3);
}

TEST_F(Shaping, ValidMappingGivesTheEdgeHeight)
{
    EnvScope passes("HB_FSMOOTH", "0");
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    c->depthMapValid = true;
    c->depthMapOffset = 40;
    c->depthMapSlope = 0;
    // The height passed in is 0, so the result can only come from the mapping: offset 40 with
    // slope 0 gives an edge height of 40 at any level, and half of it is left at 4 steps of 8.
    FeatherDraft::featherSmooth(board, c, 8, 0, false);
    EXPECT_FLOAT_EQ(z(12, 32), 20);
}

TEST_F(Shaping, ClipOnTheWayUp)
{
    struct Case {
        CarvingNode::ClipType clip;
        bool flip;
        bool changes;
        const char* label;
    } cases[] = {
        {CarvingNode::ClipInclusive, false, false, "inclusive stops outer feathering"},
        {CarvingNode::ClipInclusive, true, true, "inclusive keeps inner feathering"},
        {CarvingNode::ClipExclusive, false, true, "exclusive does not stop it"},
    };
    for (const Case& k : cases) {
        Board local(128, 64, 64, 96, Board::Inches, "c", false, false, false, false);
        // Must come before relief, which writes into whatever grid the board holds at that moment.
        // Otherwise the feather of the previous case would still be in the map.
        board.grids[0].swap(local.grids[0]); // work on fresh maps
        auto* group = new CarvingGroup(&board, 0, nullptr);
        group->clipType = k.clip;
        Carving* c = relief(16, 16, 32, 32, 160, 3);
        // The clip type sits on the group, not on the carving, so the carving has to be inside the
        // group for the clip to be found through its parent.
        ASSERT_TRUE(c->moveTo(group, nullptr));
        const std::vector<float> before = zMap();
        FeatherDraft::feather(board, c, 8, 160, k.flip);
        EXPECT_EQ(zMap() != before, k.changes) << k.label;
    }
}

TEST_F(Shaping, WidthBelowTheFactorChangesNothing)
{
    ASSERT_TRUE(board.setResolutionSubsampleFactor(4, false));
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    const std::vector<float> before = zMap();
    // A width of 3 units is less than one cell of 4, so there is no step to ramp over and the map
    // must stay as it was.
    FeatherDraft::featherSmooth(board, c, 3, 160, false);
    EXPECT_EQ(zMap(), before);
}

TEST_F(Shaping, LegacyOuterKernel)
{
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    FeatherDraft::featherLegacy(board, c, 8, 160, false);
    // K at 4 units of 8 is 65: (160 * 64) >> 7.
    EXPECT_FLOAT_EQ(z(12, 32), 80);
    EXPECT_EQ(owner(12, 32), 3 | 0x8000);
    // x = 7 is 9 steps out, past the width of 8.
    EXPECT_FLOAT_EQ(z(7, 32), 0);
}

TEST_F(Shaping, CaptureFileReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The variable names the folder, and it has to be set before the feather runs for the capture
    // to land there.
    EnvScope folder("HB_FEATHER_CAPTURE", dir.path().toLocal8Bit());
    Carving* c = relief(16, 16, 8, 4, 160, 3);
    FeatherDraft::feather(board, c, 2, 160, false);
    const QStringList files = QDir(dir.path()).entryList({"fcap_*_id3_outer.bin"});
    ASSERT_EQ(files.size(), 1);
    QFile f(dir.filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 92 bytes are the 8 of the tag and 21 integers of 4 bytes. The size is checked first because
    // the copy below reads that far.
    ASSERT_GE(bytes.size(), 92);
    EXPECT_EQ(bytes.left(8), QByteArray("FCAP0001"));
    qint32 header[21];
    std::memcpy(header, bytes.constData() + 8, sizeof header);
    // The first integer is the number of header values that follow it.
    EXPECT_EQ(header[0], 20);
    // Region: x0 = 16 - 2 - 1 = 13, columns up to min(16 + 8 + 1 + 2, 64).
    const qint32 expected[20] = {3, 0, 1, 2, 160, 2, 16, 16, 8, 4, 64, 64, 0, 0, 13, 13, 14, 10, 0, 1};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(header[i + 1], expected[i]) << "header value " << i;
    const int cells = 14 * 10;
    // After the header come the 8 x 4 levels, the depths before, the 16-bit owners and the depths
    // after, with no padding between them.
    ASSERT_EQ(bytes.size(), 92 + 4 * 8 * 4 + 4 * cells + 2 * cells + 4 * cells);
    auto floatAt = [&](qsizetype at) {
        float v;
        // Copied byte by byte because a position in the byte array need not be aligned for a
        // float.
        std::memcpy(&v, bytes.constData() + at, 4);
        return v;
    };
    auto shortAt = [&](qsizetype at) {
        quint16 v;
        std::memcpy(&v, bytes.constData() + at, 2);
        return v;
    };
    EXPECT_EQ(floatAt(92), 1.0f) << "first level";
    const qsizetype zBefore = 92 + 4 * 32;
    const qsizetype owners = zBefore + 4 * cells;
    const qsizetype zAfter = owners + 2 * cells;
    // Region cell (3, 3) is board point (16, 16), inside the relief.
    EXPECT_EQ(floatAt(zBefore + 4 * (3 * 14 + 3)), 160.0f);
    EXPECT_EQ(shortAt(owners + 2 * (3 * 14 + 3)), 3);
    // Region cell (3, 2) is (15, 16): raised by the feather.
    EXPECT_EQ(floatAt(zBefore + 4 * (3 * 14 + 2)), 0.0f);
    EXPECT_EQ(floatAt(zAfter + 4 * (3 * 14 + 2)), z(15, 16));
    EXPECT_GT(z(15, 16), 0);
}

TEST_F(Shaping, DraftMultipliers)
{
    struct Case {
        int level;
        double mult;
    } cases[] = {{0, 0}, {1, 1}, {2, 4}, {3, 8}, {101, 0.5}, {132, 16}};
    for (const Case& k : cases)
        EXPECT_EQ(FeatherDraft::draftMultiplier(k.level), k.mult) << k.level;
}

TEST_F(Shaping, DraftLevelZeroLogsAndChangesNothing)
{
    Carving* c = relief(16, 16, 32, 32, 160, 3);
    // One deep cell in the relief makes a wall for a draft to cut back, so an unchanged map shows
    // that the work was really skipped.
    z(40, 32) = 1000;
    const std::vector<float> before = zMap();
    LogCapture log;
    FeatherDraft::doDraft(board, c, 0);
    EXPECT_TRUE(log.contains("draftLev is 0"));
    EXPECT_FALSE(log.contains("drafMult"));
    EXPECT_EQ(zMap(), before);
}

TEST_F(Shaping, DraftCapsUnderTheConeInEveryMode)
{
    // A shallow half (100) beside a deep half (1000) of one carving; the
    // foot at (31, 16) is the first the scan meets. Small draft: r = 12,
    // T = 1536, so K = trunc(d * 128 + 1).
    for (const char* mode : {"0", "1", "2"}) {
        Board local(128, 64, 64, 96, Board::Inches, "d", false, false, false, false);
        board.grids[0].swap(local.grids[0]);
        EnvScope fast("HB_DRAFT_FAST", mode);
        Carving* c = relief(16, 16, 32, 32, 100, 3);
        for (int y = 16; y < 48; ++y)
            for (int x = 32; x < 48; ++x)
                z(x, y) = 1000;
        FeatherDraft::doDraft(board, c, 1);
        // The cap rises by 128 a cell from the foot's 100: one step gives 228, four steps give
        // 612. At nine steps it would be 1252, above the 1000 already there, so that cell is left
        // alone. The foot itself keeps its depth.
        EXPECT_FLOAT_EQ(z(32, 16), 228) << mode;
        EXPECT_FLOAT_EQ(z(35, 16), 612) << mode;
        EXPECT_FLOAT_EQ(z(40, 16), 1000) << mode;
        EXPECT_FLOAT_EQ(z(31, 16), 100) << mode;
        EXPECT_EQ(owner(35, 16), 3) << mode;
    }
}

TEST_F(Shaping, PointsNearTheFaceEdgesAreNeverWallFeet)
{
    // Every cell is deep but the outermost ring, which is at 0: only ring
    // points could be feet.
    Carving* c = relief(0, 0, 64, 64, 1000, 3);
    for (int i = 0; i < 64; ++i) {
        // The step from 0 to 1000 is steep enough to be cut back if a ring cell counted as a foot,
        // so any such use would show in the map.
        z(0, i) = z(63, i) = z(i, 0) = z(i, 63) = 0;
    }
    const std::vector<float> before = zMap();
    FeatherDraft::doDraft(board, c, 1);
    EXPECT_EQ(zMap(), before);
}

TEST_F(Shaping, FeatherAboveBoardLiftsAndGrowsAFringe)
{
    // A plateau rising to the right, one cut-through cell, the rest untouched.
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            z(x, y) = static_cast<float>(x - 19);
    // A negative depth stands for a cell cut right through, which must not be lifted.
    z(50, 50) = -1;
    const int lift = FeatherDraft::featherAboveBoard(board, 0, 0, 0, 64, 64, 8);
    // The product is 0.04 * 128 * 16 = 81.92, which becomes 82, so the plateau's first column goes
    // from 1 to 83.
    EXPECT_EQ(lift, 82); // 0.04 inch at 128 units per inch, in sixteenths
    EXPECT_FLOAT_EQ(z(20, 30), 83);
    EXPECT_FLOAT_EQ(z(50, 50), -1) << "cut through stays";
    EXPECT_FLOAT_EQ(z(10, 10), 0) << "untouched stays";
    EXPECT_FLOAT_EQ(z(40, 30), 0) << "beside the high side (a > b counts for nothing)";
    EXPECT_FLOAT_EQ(z(30, 19), 0) << "beside a flat edge (a = b counts for nothing)";
    // The fringe falls off quickly away from the low side: 83 on the plateau, then 5, 1 and 0.
    EXPECT_FLOAT_EQ(z(19, 30), 5);
    EXPECT_FLOAT_EQ(z(18, 30), 1);
    EXPECT_FLOAT_EQ(z(17, 30), 0);
}

TEST_F(Shaping, FeatherAboveBoardReachBoundsThePasses)
{
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            z(x, y) = static_cast<float>(x - 19);
    // A reach of 1 allows one ring of fringe, so x = 18 stays at 0 where the longer reach gave it
    // 1.
    FeatherDraft::featherAboveBoard(board, 0, 0, 0, 64, 64, 1);
    EXPECT_FLOAT_EQ(z(19, 30), 5);
    EXPECT_FLOAT_EQ(z(18, 30), 0);
}

TEST_F(Shaping, FeatherAboveBoardTrimsLoneFringeCells)
{
    // One row: each fringe cell has at most one non-zero neighbour once the
    // outer one goes.
    for (int x = 20; x < 40; ++x)
        z(x, 30) = static_cast<float>(x - 19);
    FeatherDraft::featherAboveBoard(board, 0, 0, 0, 64, 64, 8);
    // The cell at x = 18 has just x = 19 beside it and goes first. That leaves x = 19 with the
    // relief as its one neighbour, so it goes too. In the plateau above, the rows over and under
    // keep the fringe alive.
    EXPECT_FLOAT_EQ(z(18, 30), 0);
    EXPECT_FLOAT_EQ(z(19, 30), 0);
    EXPECT_FLOAT_EQ(z(20, 30), 83);
}

TEST_F(Shaping, ShowDataLetters)
{
    z(0, 0) = 0;
    z(1, 0) = 50;
    z(2, 0) = 100;
    // Letters spread from the lowest to the highest depth of the window, so 50 of 100 falls on n
    // and 100 on z. A depth of 0 prints as a blank, not as a.
    EXPECT_EQ(FeatherDraft::showData(board, "l", 0, 0, 0, 3, 1), QString("=== l === z: 0 .. 100\n nz\n"));
    // One level, not 0: no spread to scale by.
    z(0, 1) = z(1, 1) = z(2, 1) = 7;
    EXPECT_EQ(FeatherDraft::showData(board, "e", 0, 0, 1, 3, 1), QString("=== e === z: 7 .. 7\naaa\n"));
    // Row 2 was never written, so its zeros print as blanks even though here too there is no
    // spread.
    EXPECT_EQ(FeatherDraft::showData(board, "0", 0, 0, 2, 3, 1), QString("=== 0 === z: 0 .. 0\n   \n"));
}
