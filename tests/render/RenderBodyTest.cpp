// The render body: the piece a compiled board is with its default name, the
// faces announced in a compile pass, a render without grids, and the closing
// task's repair of cells at the rim of through-holes.
#include "render/BoardRenderer.h"
#include "render/RenderBody.h"
#include "render/RenderTasks.h"

#include "board/Board.h"
#include "board/BoardScript.h"
#include "carving/Carving.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what the render hands the program builder.
class RecordingScript : public BoardScript {
public:
    // The geometry calls are dropped. Only addBoard and addFace leave a trace, so a test sees
    // which piece and which faces were announced, and in what order, without any program being
    // built.
    void vectorBegin(Bit*, unsigned short, double) override {}
    void vectorOptimal(double, double, double, double) override {}
    void vectorPoint(int, int, int) override {}
    void vectorFlush() override {}
    void vectorEnd() override {}
    void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short, unsigned short,
                  unsigned short, Bit*, Path*, unsigned short) override
    {}
    void cutSetTabList(QList<TykMath::Point2d>*) override {}
    void cutEnd() override {}
    void drill(int, Bit*, double, double, double, unsigned short) override {}
    void drill(int, Bit*, double, double, double, double, unsigned short) override {}
    void keyhole(int, int, Bit*, int, int, int) override {}
    void edgeRout(Bit*, int, int, unsigned short, bool) override {}
    // Appends rather than overwrites: comparing with a one-element list also fails when a render
    // announces the piece twice.
    void addBoard(Board*, unsigned short kind) override { kinds.append(kind); }
    void addFace(int face) override { faces.append(face); }
    void carveRaster(Board*, int, int, int, int, int, Bit*, int, bool, unsigned short, float*, const float*) override {}
    void vectorMarkPocket() override {}
    void updateBackDepth(int) override {}
    QByteArray data() override { return {}; }
    QList<QByteArray> multiData() override { return {}; }
    QString errorText() const override { return {}; }
    int xMin() const override { return 0; }
    int xMax() const override { return 0; }

    QList<int> kinds;
    QList<int> faces;
};

// Installs the renderer before the test body runs, since these tests go through the board's own
// renderReal. The Diagnostics tests further down call RenderBody directly and do without the
// fixture.
class Body : public ::testing::Test {
protected:
    Body() { BoardRenderer::install(); }
};

TEST_F(Body, PieceKindsByFlagOrderAndDefaultNames)
{
    // The rows overlap on purpose: the first sets all three flags and still expects 1, the second
    // drops co2Car and expects 2. That pins the precedence co2Car, rotary, sled, with 0 when none
    // is set.
    const struct {
        bool co2Car, rotary, sled;
        int kind;
        const char* name;
    } cases[] = {
        {true, true, true, 1, "CO2 Car"},
        {false, true, true, 2, "Rotary Jig"},
        {false, false, true, 3, "Sled"},
        {false, false, false, 0, "Board"},
    };
    for (const auto& c : cases) {
        // Built afresh for each row with a null name, because a board that already has a name
        // keeps it and would hide the next default.
        Board board(128, 64, 64, 10, Board::Inches, QString(), false, false, false, false);
        board.co2Car = c.co2Car;
        board.rotary = c.rotary;
        board.sled = c.sled;
        RecordingScript script;
        board.setScript(&script);
        board.renderReal();
        EXPECT_EQ(script.kinds, QList<int>({c.kind})) << c.name;
        EXPECT_EQ(board.name(), c.name);
        // The script is declared after the board and so is destroyed first; detaching it keeps the
        // board from holding a dead pointer while it is torn down.
        board.setScript(nullptr);
    }
    // A named board keeps its name.
    Board named(128, 64, 64, 10, Board::Inches, "Racer", true, false, false, false);
    RecordingScript script;
    named.setScript(&script);
    named.renderReal();
    EXPECT_EQ(named.name(), "Racer");
    named.setScript(nullptr);
}

TEST_F(Body, CompilePassAnnouncesEachFace)
{
    Board car(128, 64, 64, 10, Board::Inches, "car", true, false, false, false);
    // Work on face 0 alone, so the 3 expected below cannot come from a carving on that face.
    new Carving(&car, 0, Carving::VectorOutline);
    RecordingScript script;
    car.setScript(&script);
    car.renderReal();
    // Front work only: the back face still goes into the program, after it.
    EXPECT_EQ(script.faces, QList<int>({0, 3}));
    car.setScript(nullptr);

    // Outside the compile pass a laser board renders face 0 once its
    // preview was painted.
    Board laser(128, 64, 64, 10, Board::Inches, "l", false, false, false, false);
    laser.laser = true;
    // No script is attached to this board, which is what puts it outside the compile pass. Only
    // laserPainted changes between the two checks.
    EXPECT_TRUE(RenderBody::faceOrder(laser).isEmpty());
    laser.laserPainted = true;
    EXPECT_EQ(RenderBody::faceOrder(laser), QList<int>({0}));
}

TEST_F(Body, MissingGridsSkipTheRenderAndPostNothing)
{
    Board board(128, 64, 64, 10, Board::Inches, "g", false, false, false, false);
    // One cleared grid is enough: the front grid is still there, and the whole render is skipped
    // all the same.
    board.grids[3].clear();
    LogCapture log;
    board.renderReal();
    bool skipped = false;
    for (const QString& line : log.lines())
        if (line.startsWith("renderReal: face heightmaps missing") &&
            line.endsWith("-- out of memory at this resolution; skipping this render"))
            skipped = true;
    EXPECT_TRUE(skipped) << log.lines().join("\n").toStdString();
    EXPECT_FALSE(log.contains("renderEnd: front grid 64x64, shift 0, factor 1"));
    // No closing task was queued under the group.
    board.cancelTasks();
}

TEST_F(Body, RenderEndRepairsOnlyCellsCarvedFromBothSidesNextToAHole)
{
    Board board(128, 16, 1024, 100, Board::Inches, "e", false, false, false, false);
    // Has to succeed before anything is indexed: at factor 4 the 1024 units become 256 rows, and
    // the writes below reach row 255.
    ASSERT_TRUE(board.setResolutionSubsampleFactor(4, false));
    FaceGrid& front = board.grids[0];
    FaceGrid& back = board.grids[3];
    ASSERT_EQ(front.rows(), 256);
    // Returns a reference, so the same helper plants a depth and reads the result. Cells lie row
    // by row; nothing checks the indices.
    auto F = [&](int row, int column) -> float& { return front.z[row * front.columns() + column]; };
    auto B = [&](int row, int column) -> float& { return back.z[row * back.columns() + column]; };
    // e = 1020: front row 254 (unit 1016) faces back row 1 (unit 4).
    F(254, 2) = 100;
    B(1, 2) = 200;
    // The negative cell in the neighbouring column is the through-hole whose rim is repaired.
    F(254, 1) = -1;
    // Carved from the front only: left alone.
    F(100, 2) = 100;
    // The facing back row is (1020 - 400) / 4 = 155, where nothing is planted, so the hole alone
    // must not trigger a repair.
    F(100, 1) = -1;
    // Row 255 (unit 1020) is not visited.
    F(255, 2) = 100;
    B(0, 2) = 200;
    // Row 255 gets both depths and a hole, so only the end of the loop can explain its unchanged
    // values.
    F(255, 1) = -1;
    RenderEndTask task(nullptr, &board);
    LogCapture log;
    RenderBody::renderEnd(board, &task);
    EXPECT_FLOAT_EQ(F(254, 2), 1600 - 200);
    // Both results come from the depths before the repair: 1400 in front, 1500 behind. Computed
    // from the already repaired front, this would be 1600 - 1400 = 200, the old value.
    EXPECT_FLOAT_EQ(B(1, 2), 1600 - 100);
    EXPECT_FLOAT_EQ(F(100, 2), 100);
    EXPECT_FLOAT_EQ(F(255, 2), 100);
    EXPECT_FLOAT_EQ(B(0, 2), 200);
    // Progress counts in units, not rows: the last row visited is 254, and 254 * 4 = 1016.
    EXPECT_EQ(task.progressValue.load(), 1016);
    EXPECT_TRUE(log.contains("renderEnd: front grid 4x256, shift 2, factor 4")) << log.lines().join("\n").toStdString();
    QCoreApplication::removePostedEvents(&board);
}

} // namespace

namespace {

TEST(Diagnostics, ProfileWithAnEmptyRangeLogsTheAngleLinesOnly)
{
    Board board(128, 64, 64, 10, Board::Inches, "z", false, false, false, false);
    LogCapture log;
    // The fields are the centre, then the inner and outer radius. From 10 to 5 there is nothing to
    // sample, so each line ends at its colon and no half-depth summary follows.
    RenderBody::heightProfile(board, "32,32,10,5");
    QStringList lines;
    for (const QString& line : log.lines())
        if (line.startsWith("ZPROF"))
            lines << line;
    EXPECT_EQ(lines, QStringList({"ZPROF ssf=1 ang=  0 nonMono=0:", "ZPROF ssf=1 ang= 90 nonMono=0:",
                                  "ZPROF ssf=1 ang=180 nonMono=0:", "ZPROF ssf=1 ang=270 nonMono=0:"}));
    // Too few fields: nothing.
    LogCapture quiet;
    RenderBody::heightProfile(board, "32,32,10");
    EXPECT_TRUE(quiet.lines().isEmpty());
}

TEST(Diagnostics, ProfileFindsTheHalfDepthRadius)
{
    Board board(128, 64, 64, 10, Board::Inches, "z", false, false, false, false);
    // The rim is inclusive: (42, 32) gives 100 and is in the pit, (43, 32) gives 121 and is not.
    FaceGrid& g = board.grids[0];
    // A round pit 100 deep, radius 10 around (32, 32).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            g.z[y * 64 + x] = (x - 32) * (x - 32) + (y - 32) * (y - 32) <= 100 ? 100 : 0;
    LogCapture log;
    // Radii 0 to 20 cross the rim at 10, where the depth falls from 100 to 0 and so passes the
    // half, 50.
    RenderBody::heightProfile(board, "32,32,0,20");
    bool summary = false;
    for (const QString& line : log.lines())
        if (line.startsWith("ZPROF ssf=1 floor=100 half=50: half-depth radius over 36 angles"))
            summary = true;
    EXPECT_TRUE(summary) << log.lines().join("\n").toStdString();
}

TEST(Diagnostics, HeightImageIsWritten)
{
    Board board(128, 64, 64, 10, Board::Inches, "z", false, false, false, false);
    QTemporaryDir dir;
    const QString path = dir.filePath("z.png");
    LogCapture log;
    // Radius 8 takes the centre cell and eight on either side: 2 * 8 + 1 = 17.
    RenderBody::heightImage(board, QStringLiteral("32,32,8,%1").arg(path));
    EXPECT_TRUE(log.contains(QStringLiteral("ZIMG ssf=1 wrote 17x17 cells to %1").arg(path)))
        << log.lines().join("\n").toStdString();
    QImage image(path);
    // That is 0.826 * 255 = 210.63, cut to 210 by the cast; rounding would give 211.
    EXPECT_EQ(image.size(), QSize(17, 17));
    // A flat face shades evenly: (0.768 * 0.75 + 0.25) * 255.
    EXPECT_EQ(qGray(image.pixel(8, 8)), static_cast<int>((0.768 * 0.75 + 0.25) * 255));
    // The subdirectory was never created, so the image cannot be saved; the failure shows only as
    // a log line.
    RenderBody::heightImage(board, QStringLiteral("32,32,8,%1").arg(dir.filePath("missing/z.png")));
    EXPECT_TRUE(log.contains(QStringLiteral("ZIMG failed to write %1").arg(dir.filePath("missing/z.png"))));
}

} // namespace
