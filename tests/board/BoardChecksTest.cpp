// The board's questions before a compile: off-board carvings with and
// without a carve band, carvings too deep for their bit, failed conforming
// cuts, a board too thick to cut, the Z load of a relief and its message
// argument, whether a jig is needed and the edge rows a jig leaves, hidden
// carvings, duplicate vertices, the patterns to extract, and the per-compile
// jig options that no project record keeps.
#include "board/Board.h"
#include "board/BoardEditorLauncher.h"
#include "board/BoardMessages.h"
#include "board/BoardRenderService.h"
#include "board/ProjectFile.h"
#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "patterns/Surface.h"

#include "support/LogCapture.h"
#include "support/NullRenderService.h"
#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace boardcheckstest {

namespace {

// Positions, sizes and depths in the tests below are in these units unless they say otherwise: a
// carving 12 units deep asks 12 / 32 = 0.375 in, and one that ends past x 384 or y 256 hangs off
// face 0.
std::unique_ptr<Board> makeBoard()
{
    // 12 x 8 in at 32 units per inch, 3/4 in thick.
    return std::make_unique<Board>(32, 384, 256, 24, Board::Inches, QString(), false, false, false, false);
}

Carving* box(Board* board, double x, double y, double w, double h, Carving::Type type = Carving::VectorOutline)
{
    return TestOutlines::rectangle(board, 0, x, y, w, h, type);
}

// Face 0's grid with every column a saw tooth of height h (sixteenths)
// along the board.
void sawTooth(Board& board, float h)
{
    FaceGrid& g = board.grids[0];
    // Odd rows get h and even rows 0, so each step from one row to the next climbs or falls by h,
    // while steps along a row are level. That is why the cross load is expected to be exactly 0.
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            g.z[qsizetype(r) * g.columns() + c] = (r % 2) ? h : 0;
}

// A one-cell relief pattern named `name`.
Pattern onePattern(const QString& name)
{
    const unsigned short value = 1;
    return Pattern(name, 1, 1, &value, 1, 0, 0, 1, 1);
}

// Counts the renders the board asks for.
class CountingRenderer : public NullRenderService {
public:
    // The constructor installs the object as the global render service and the destructor takes it
    // out again. It has to be declared before the board that uses it, so that it is destroyed
    // after that board.
    CountingRenderer() { BoardRenderService::setInstance(this); }
    ~CountingRenderer() override { BoardRenderService::setInstance(nullptr); }
    void render(Board*, bool, bool) override { ++renders; }
    int renders = 0;
};

// Records the messages the board shows.
class RecordedMessages : public BoardMessages {
public:
    RecordedMessages() { BoardMessages::setInstance(this); }
    ~RecordedMessages() override { BoardMessages::setInstance(nullptr); }
    // Just the id is kept, in the order shown, so a test can count repeats by the size of the
    // list.
    void show(Kind, MessageID id, const QString&, bool) override { shown.append(id); }
    QList<MessageID> shown;
};

} // namespace

// Each row sets up one carving on a fresh board and checks which of the two lists it lands in. A
// carving partly outside is cut off at the edge, one wholly outside is an error, and a drill is an
// error as soon as part of it is outside.
TEST(BoardChecks, OffBoardCarvingsByKindAndBand)
{
    struct Row {
        const char* label;
        double x, y, w, h;
        Carving::Type type;
        bool band;
        bool error;   // listed as an error (selected)
        bool clipped; // listed as cut off at the edge
    };
    // The face ends at x 384 and y 256. "past the side" runs from 350 to 414 and crosses the side,
    // "wholly off" starts at 400, beyond it, and "past the end" runs from 230 to 294 in y. With a
    // band set, overrunning the end is no longer reported, but overrunning the side still is.
    const Row rows[] = {
        {"inside", 64, 64, 64, 64, Carving::VectorOutline, false, false, false},
        {"past the side", 350, 64, 64, 64, Carving::VectorOutline, false, false, true},
        {"wholly off", 400, 64, 64, 64, Carving::VectorOutline, false, true, false},
        {"drill partly off", 370, 64, 32, 32, Carving::Drill, false, true, false},
        {"past the end", 64, 230, 64, 64, Carving::VectorOutline, false, false, true},
        {"past the end, band set", 64, 230, 64, 64, Carving::VectorOutline, true, false, false},
        {"past the side, band set", 350, 64, 64, 64, Carving::VectorOutline, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto board = makeBoard();
        Carving* c = box(board.get(), row.x, row.y, row.w, row.h, row.type);
        c->name = QStringLiteral("C");
        if (row.band)
            board->setCarveBand(0, 128, 0, 0);
        QList<QString> errors, clipped;
        // Clipped carvings alone do not fail the check while a list is there to receive them; a
        // false answer means there is at least one error.
        EXPECT_EQ(board->validateCarvings(errors, &clipped), !row.error);
        EXPECT_EQ(errors.size(), row.error ? 1 : 0);
        EXPECT_EQ(clipped.size(), row.clipped ? 1 : 0);
        // Carvings in error are left selected so that the user can find them; clipped ones are
        // not.
        EXPECT_EQ(c->selected, row.error);
        // Without a list for clipped carvings every outside one is an error.
        errors.clear();
        EXPECT_EQ(board->validateCarvings(errors, nullptr), !(row.error || row.clipped));
    }
}

TEST(BoardChecks, ZLoadMeasuresClimbPerInchAndReversals)
{
    auto board = makeBoard();
    ASSERT_FALSE(board->grids[0].isEmpty());
    // A grid cell is 2^resolutionShift board units long. With a shift of 2, for example, it is 4
    // units, or 4 / 32 = 0.125 in.
    const double cellInches = double(1 << board->resolutionShift) / 32.0;
    const int rows = board->grids[0].rows();
    // A climb of one cell length on every cell gives 1.0 in per in.
    for (const double perInch : {1.0, 0.99}) {
        // Converts a climb in inches to the grid's sixteenths of a unit: inches times 32 units
        // times 16. With a 0.125 in cell and 1.0 in per in, that is 0.125 * 512 = 64. For 1.0 the
        // height is a power of two, which a float holds exactly, so the input adds no rounding
        // error to the comparison at 1.0 below.
        sawTooth(*board, float(perInch * cellInches * 16 * 32));
        Board::ZLoad load;
        ASSERT_TRUE(board->zAxisLoad(Board::Face0, load));
        EXPECT_NEAR(load.zPerInch, perInch, 1e-6);
        EXPECT_EQ(load.zPerInch >= 1.0, perInch >= 1.0);
        // A column of rows cells has rows - 1 steps and turns between each pair of neighbouring
        // steps, which makes rows - 2 reversals over a length of rows - 1 cells. Five rows would
        // give 3 reversals in 4 cell lengths.
        EXPECT_NEAR(load.reversalsPerInch, double(rows - 2) / ((rows - 1) * cellInches), 1e-6);
        EXPECT_DOUBLE_EQ(load.zPerInchCross, 0);
        EXPECT_NEAR(load.maxDepth, perInch * cellInches, 1e-6);
    }
    Board::ZLoad load;
    load.zPerInch = 1.21;
    load.reversalsPerInch = 3.4;
    const QString argument = Board::zLoadWarning(load);
    // The argument packs the climb to one decimal, the reversals as a whole number and the advice,
    // separated by colons: 1.21 becomes 1.2 and 3.4 becomes 3. With no texture in the record the
    // advice starts with the general one about Height.
    EXPECT_TRUE(argument.startsWith(QStringLiteral("1.2:3:Lowering the Height"))) << argument.toStdString();
    // A face without a grid, or one cell wide, is no measure.
    board->grids[1].clear();
    EXPECT_FALSE(board->zAxisLoad(Board::Face1, load));
    // The record still held 1.21 from above, so the zero shows that a failed measurement also
    // resets it.
    EXPECT_DOUBLE_EQ(load.zPerInch, 0);
}

// Carving in the middle of a face leaves the board able to go without a jig; a single carved cell
// in the last row is enough to need one.
TEST(BoardChecks, JigNeededOnlyWhenCarvingReachesAnEndRow)
{
    auto board = makeBoard();
    FaceGrid& g = board->grids[0];
    g.z[qsizetype(g.rows() / 2) * g.columns() + 3] = 16;
    EXPECT_FALSE(board->needJig());
    FaceGrid& back = board->grids[3];
    // (rows - 1) * columns is the first cell of the last row. Using face 3 shows that the end rows
    // of faces other than 0 count as well.
    back.z[qsizetype(back.rows() - 1) * back.columns()] = 16;
    EXPECT_TRUE(board->needJig());
}

TEST(BoardChecks, HiddenAndZeroDepthCarvingsAreListed)
{
    auto board = makeBoard();
    Carving* hidden = box(board.get(), 10, 10, 20, 20);
    hidden->name = QStringLiteral("Hidden");
    hidden->hidden = true;
    Carving* flat = box(board.get(), 50, 10, 20, 20);
    flat->name = QStringLiteral("Flat");
    flat->defaultCut->depth = 0;
    // A drill of depth 0 is the exception: unlike the flat outline it is neither listed nor
    // selected.
    Carving* drill = box(board.get(), 90, 10, 20, 20, Carving::Drill);
    drill->defaultCut->depth = 0;
    box(board.get(), 130, 10, 20, 20)->name = QStringLiteral("Fine");
    QList<QString> names;
    EXPECT_FALSE(board->findHiddenCarvings(names));
    // Sorted because the order in which carvings are found is not part of what is tested.
    names.sort();
    EXPECT_EQ(names, (QList<QString>{QStringLiteral("Flat"), QStringLiteral("Hidden")}));
    EXPECT_TRUE(hidden->selected && flat->selected && !drill->selected);
}

TEST(BoardChecks, ClearJigDropsTheJigAndItsOptions)
{
    auto board = makeBoard();
    board->setJig(QStringLiteral("Sled"), 1, 2, 3, 4);
    board->setUseFeelpoint(true);
    board->setUseManualPlacement(true);
    board->setKeepUnderRollers(true);
    QString name;
    float w1, w2, l, c;
    board->getJig(name, w1, w2, l, c);
    EXPECT_EQ(name, QStringLiteral("Sled"));
    // Four different values are used so that a mix-up in the order of the offsets between setJig
    // and getJig would show.
    EXPECT_EQ(QList<float>({w1, w2, l, c}), QList<float>({1, 2, 3, 4}));
    board->clearJig();
    board->getJig(name, w1, w2, l, c);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(QList<float>({w1, w2, l, c}), QList<float>({0, 0, 0, 0}));
    // The three options were set separately from the jig, yet clearing the jig has to switch them
    // off too, or they would apply to a later compile without one.
    EXPECT_FALSE(board->useFeelpoint || board->useManualPlacement || board->keepUnderRollers);
}

// Two textured carvings differ in depth, and the record has to describe the deeper one. The saw
// tooth supplies the climb; the texture fields come from the carvings' own surface and cut
// settings.
TEST(BoardChecks, ZLoadNamesTheTextureAndTheWarningAdvisesOnIt)
{
    auto board = makeBoard();
    sawTooth(*board, 64);
    Carving* shallow = box(board.get(), 10, 10, 50, 50);
    Carving* deep = box(board.get(), 100, 10, 50, 50);
    for (Carving* c : {shallow, deep}) {
        c->surface->type = Surface::TypeTexture;
        c->surface->style = 2;
        c->surface->interval = 0.25f;
        c->defaultCut->rise = 40;
    }
    shallow->defaultCut->depth = 2;
    deep->name = QStringLiteral("Bark");
    deep->defaultCut->depth = 4; // 1/8 in
    Board::ZLoad load;
    ASSERT_TRUE(board->zAxisLoad(Board::Face0, load));
    EXPECT_EQ(load.textureCarving, deep);
    EXPECT_EQ(load.textureKind, 2);
    // 4 units / 32 = 0.125 in; the shallow carving would have given 2 / 32 = 0.0625.
    EXPECT_DOUBLE_EQ(load.textureDepth, 0.125);
    EXPECT_TRUE(load.heightIsPercent);
    EXPECT_DOUBLE_EQ(load.textureHeight, 40);
    const QString text = Board::zLoadWarning(load);
    EXPECT_TRUE(text.contains(QStringLiteral("The texture on \"Bark\" repeats every 0.250 in and is 0.125 in deep, at 40% Height.")))
        << text.toStdString();
    // The advice offers two ways out: half the Height, from 40% to 20%, or twice the interval,
    // from 0.250 in to 0.500 in.
    EXPECT_TRUE(text.contains(QStringLiteral("to around 20%")));
    EXPECT_TRUE(text.contains(QStringLiteral("A texture interval of 0.500 in instead of 0.250 in")));
}

TEST(BoardChecks, OnlyCarvingsDrawnFromOutlinesAreCheckedForPlacement)
{
    // Wholly off the board: each would be an error if it were checked.
    struct Row {
        const char* label;
        Carving::Type type;
        int renderMode; // -1: no pattern body
        bool hidden;
        bool region;
        bool checked;
    };
    // Each carving starts at x 400, past the side at 384, so an empty error list can only mean
    // that the carving was skipped. A pattern is checked when its body is drawn along a
    // centreline; relief patterns, patterns without a body, hidden carvings and regions are passed
    // over.
    const Row rows[] = {
        {"vector-drawn pattern", Carving::PatternCarving, int(Pattern::Centerline), false, false, true},
        {"relief pattern", Carving::PatternCarving, int(Pattern::Raster), false, false, false},
        {"pattern without body", Carving::PatternCarving, -1, false, false, false},
        {"hidden outline", Carving::VectorOutline, -1, true, false, false},
        {"region", Carving::VectorOutline, -1, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto board = makeBoard();
        Carving* c = box(board.get(), 400, 64, 32, 32, row.type);
        // -1 leaves the carving without a pattern body, which has to be skipped and not
        // dereferenced.
        if (row.renderMode >= 0) {
            c->pattern = onePattern(QStringLiteral("p"));
            ASSERT_TRUE(c->pattern.body);
            c->pattern.body->renderMode = Pattern::RenderMode(row.renderMode);
        }
        c->hidden = row.hidden;
        c->region = row.region;
        QList<QString> errors, clipped;
        EXPECT_EQ(board->validateCarvings(errors, &clipped), !row.checked);
        EXPECT_EQ(errors.size(), row.checked ? 1 : 0);
    }
}

TEST(BoardChecks, TooDeepListsHiddenCarvingsOnceWithTheLogLine)
{
    // The bit is declared before the board because the cuts keep a plain pointer to it: it must
    // outlive the carvings.
    Bit bit(QStringLiteral("Quarter"), Bit::Straight, 0.125f, 0, 0);
    bit.description.maxDepth = 0.25f; // 8 units at 32 per inch
    auto board = makeBoard();
    Carving* hidden = box(board.get(), 10, 10, 40, 40);
    hidden->name = QStringLiteral("Deep and hidden");
    hidden->hidden = true;
    hidden->defaultCut->bit = &bit;
    hidden->defaultCut->depth = 12;
    // An outline whose own cut is fine but two of its points ask too much.
    Carving* points = box(board.get(), 100, 10, 40, 40);
    points->name = QStringLiteral("Points");
    points->defaultCut->bit = &bit;
    points->defaultCut->depth = 4;
    // Both added points ask 10 units where the bit reaches 8, while the carving's own cut asks 4.
    // The depth of each point's cut therefore has to be looked at, and two offending points must
    // still give one entry.
    for (int i = 0; i < 2; ++i) {
        auto* v = new Vertex(points, Vertex::DistancePoint, 100 + 10 * i, 10);
        points->vertices().append(v);
        v->inList = true;
        v->cut = points->makeCut();
        v->cut->bit = &bit;
        v->cut->depth = 10;
    }
    Carving* fine = box(board.get(), 200, 10, 40, 40);
    fine->defaultCut->bit = &bit;
    // The limit is inclusive: 8 units / 32 = 0.25 in equals the bit's maxDepth and passes.
    fine->defaultCut->depth = 8; // exactly the reach
    // Capturing has to begin before the check runs, or its log line would be missed.
    LogCapture log;
    QList<QString> names;
    EXPECT_FALSE(board->validateCarveDepth(names));
    names.sort();
    EXPECT_EQ(names, (QList<QString>{QStringLiteral("Deep and hidden"), QStringLiteral("Points")}));
    EXPECT_TRUE(hidden->selected && points->selected && !fine->selected);
    // The figures are 12 / 32 = 0.375 in asked, 0.25 in of bit reach and 24 / 32 = 0.75 in of
    // board. Being hidden does not exempt a carving from this check.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "too deep: \"Deep and hidden\" wants 0.3750in; bit reach 0.2500in, board 0.7500in")))
        << log.lines().join('\n').toStdString();
}

// The compile's refusal says, for each carving, the depth it asks, the
// deepest its bits and the board allow, what bounds that and what to change:
// a vector cut by its bit, a relief on the machines that rough first by the
// roughing bit, a relief whose bit reaches past the board by the board.
TEST(BoardChecks, TooDeepReasonsGiveTheDepthsAndWhatToChange)
{
    Bit quarter(QStringLiteral("Quarter"), Bit::Straight, 0.125f, 0, 0);
    quarter.description.maxDepth = 0.25f;
    Bit eighth(QStringLiteral("Eighth"), Bit::Straight, 0.125f, 0, 0);
    eighth.description.maxDepth = 0.125f;
    Bit long_(QStringLiteral("Long"), Bit::Straight, 0.25f, 0, 0);
    long_.description.maxDepth = 1.0f;
    const float one = 1000.0f;
    // In the relief rows the allowed depth is the smallest reach plus 0.027 in: 0.125 gives 0.152,
    // 0.250 gives 0.277 and the 0.750 board gives 0.777. The reach asked for takes the same amount
    // off again, 0.500 - 0.027 = 0.473. The vector row has no such margin: its limit is the bit's
    // 0.250 in exactly, and it asks for a bit reaching the full 0.375.
    struct Row {
        const char* what;
        bool relief;
        Bit* bit;
        Bit* rough;
        double depth; // units, 32 per inch
        const char* said;
    } const rows[] = {
        {"vector cut past its bit", false, &quarter, nullptr, 12,
         "\"Deep\" asks 0.375 in; the board and its bits allow 0.250 in (the Quarter bit reaches 0.250 in, the board "
         "is 0.750 in thick). Make it 0.250 in deep or less, or give it a bit that reaches 0.375 in."},
        {"relief past the roughing bit", true, &quarter, &eighth, 16,
         "\"Deep\" asks 0.500 in; the board and its bits allow 0.152 in (the Quarter bit reaches 0.250 in, the "
         "roughing bit Eighth reaches 0.125 in, the board is 0.750 in thick). Make it 0.152 in deep or less, or choose "
         "a roughing bit that reaches 0.473 in."},
        {"relief past both bits alike", true, &quarter, &quarter, 16,
         "\"Deep\" asks 0.500 in; the board and its bits allow 0.277 in (the Quarter bit reaches 0.250 in, the "
         "roughing bit Quarter reaches 0.250 in, the board is 0.750 in thick). Make it 0.277 in deep or less, or give "
         "it a bit, and the board a roughing bit, that reach 0.473 in."},
        {"relief past the board", true, &long_, nullptr, 30,
         "\"Deep\" asks 0.938 in; the board and its bits allow 0.777 in (the Long bit reaches 1.000 in, the board is "
         "0.750 in thick). Make it 0.777 in deep or less, or make the board thicker."},
    };
    for (const Row& row : rows) {
        auto board = makeBoard();
        Carving* c = nullptr;
        if (row.relief) {
            // Rows with a roughing bit also name a machine that roughs first; the others leave the
            // target empty, so no roughing limit enters their message.
            board->machineTarget = row.rough ? QStringLiteral("Tarvish2") : QString();
            board->setPatternBit(row.bit, false);
            if (row.rough)
                board->setRoughBit(row.rough, false);
            c = new Carving(board.get(), 0, Pattern(QStringLiteral("R"), 1, 1, &one, 1, 0, 0, 1, 1), 10, 10, 64, 64, 0);
        } else {
            c = box(board.get(), 10, 10, 40, 40);
            // A vector carries its bit in its own cut, whereas the reliefs above get theirs from
            // the board.
            c->defaultCut->bit = row.bit;
        }
        c->name = QStringLiteral("Deep");
        ASSERT_TRUE(c->currentCut) << row.what;
        c->currentCut->depth = row.depth;
        QList<QString> names, reasons;
        EXPECT_FALSE(board->validateCarveDepth(names, &reasons)) << row.what;
        EXPECT_EQ(names, QList<QString>{QStringLiteral("Deep")}) << row.what;
        // The reasons run parallel to the names. The size is asserted because the next line reads
        // the first entry.
        ASSERT_EQ(reasons.size(), 1) << row.what;
        EXPECT_EQ(reasons[0].toStdString(), std::string(row.said)) << row.what;
        // The bits are locals of the test, so the cut and the board let go of them before the
        // board is destroyed at the end of the pass.
        c->currentCut->bit = nullptr;
        board->setPatternBit(nullptr, false);
        board->setRoughBit(nullptr, false);
    }
}

TEST(BoardChecks, ConformCheckNamesFlaggedCarvingsAndGroupsAndRendersOnlyOnChange)
{
    // Installed before the board exists and removed after it is gone, so renders asked for during
    // either are caught as well.
    CountingRenderer renderer;
    auto board = makeBoard();
    Carving* a = box(board.get(), 10, 10, 20, 20);
    a->name = QStringLiteral("A");
    QList<QString> names;
    EXPECT_TRUE(board->checkConform(names));
    // Nothing was flagged or selected, so there is no change to draw and no render is asked for.
    EXPECT_EQ(renderer.renders, 0);

    a->conformFailed = true;
    EXPECT_FALSE(board->checkConform(names));
    EXPECT_EQ(names, QList<QString>{QStringLiteral("A")});
    EXPECT_TRUE(a->selected);
    EXPECT_EQ(renderer.renders, 1);

    // Clearing the selection alone is a change worth showing.
    a->conformFailed = false;
    // Emptied so that the name from the failed check cannot be taken for a new result.
    names.clear();
    EXPECT_TRUE(board->checkConform(names));
    EXPECT_FALSE(a->selected);
    // The second render comes from a check that passed: deselecting A changed the picture although
    // no carving failed.
    EXPECT_EQ(renderer.renders, 2);
}

TEST(BoardChecks, TooThickAtOneInchAndAHundredthShownOncePerThickness)
{
    RecordedMessages messages;
    struct Row {
        int thickness;
        bool tooThick;
    };
    // 128 units per inch: 129 units is 1.0078 in, 130 is 1.0156 in.
    for (const Row row : {Row{128, false}, Row{129, false}, Row{130, true}}) {
        SCOPED_TRACE(row.thickness);
        // A new board for each thickness starts with no message shown yet, so the counts below do
        // not depend on the earlier rows.
        Board board(128, 1024, 1024, row.thickness, Board::Inches, QString(), false, false, false, false);
        messages.shown.clear();
        EXPECT_EQ(board.tooThickToCut(false), row.tooThick);
        // Asked twice on purpose: the answer stays the same, but the message is shown just the
        // first time.
        EXPECT_EQ(board.tooThickToCut(false), row.tooThick);
        EXPECT_EQ(messages.shown.size(), row.tooThick ? 1 : 0);
        // Passing true shows the message again even though this thickness has already been
        // reported, which brings the count to 2.
        EXPECT_EQ(board.tooThickToCut(true), row.tooThick);
        EXPECT_EQ(messages.shown.size(), row.tooThick ? 2 : 0);
        if (row.tooThick) {
            EXPECT_EQ(messages.shown.first(), 7);
        }
    }
}

TEST(BoardChecks, ZLoadFailsOnAFaceOneCellWideAndIsZeroOnAFlatFace)
{
    // One unit across leaves a single column, so there is no neighbouring cell to measure a cross
    // step against.
    Board narrow(32, 1, 256, 24, Board::Inches, QString(), false, false, false, false);
    Board::ZLoad load;
    // Leftovers are planted in the record to show that a refused measurement clears it and does
    // not hand back an earlier face's figures.
    load.zPerInch = 5;
    load.textureName = QStringLiteral("stale");
    EXPECT_FALSE(narrow.zAxisLoad(Board::Face0, load));
    EXPECT_EQ(load.travel, 0);
    EXPECT_EQ(load.zPerInch, 0);
    EXPECT_EQ(load.maxDepth, 0);
    EXPECT_TRUE(load.textureName.isEmpty());
    EXPECT_EQ(load.textureCarving, nullptr);

    auto flat = makeBoard();
    // A flat face is a valid measurement: it succeeds, reports the distance travelled and has zero
    // climb, unlike the narrow face, which fails.
    ASSERT_TRUE(flat->zAxisLoad(Board::Face0, load));
    EXPECT_GT(load.travel, 0);
    EXPECT_EQ(load.zPerInch, 0);
    EXPECT_EQ(load.reversalsPerInch, 0);
    // A face number past the last face is no measure.
    EXPECT_FALSE(flat->zAxisLoad(Board::Face(6), load));
}

TEST(BoardChecks, ZLoadWarningWithoutPercentHeightAdvisesLoweringFurther)
{
    Board::ZLoad load;
    load.zPerInch = 1.05;
    load.reversalsPerInch = 12.6;
    // The pointer is not a real carving and must not be followed. The warning has to take the
    // name, interval, depth and height from the record's own fields.
    load.textureCarving = reinterpret_cast<Carving*>(1); // only its presence is read
    load.textureName = QStringLiteral("Sand");
    load.textureInterval = 0.1;
    load.textureDepth = 0.05;
    load.textureHeight = 25;
    load.heightIsPercent = true; // 25 % is not above the line
    const QString text = Board::zLoadWarning(load);
    // Rounding at work: 1.05 is printed as 1.1 and 12.6 as 13. The texture sentence comes straight
    // after the second colon.
    EXPECT_TRUE(text.startsWith(QStringLiteral("1.1:13:The texture on \"Sand\" repeats every 0.100 in and is 0.050 in deep, at 25% Height.\n\n")))
        << text.toStdString();
    // At 25% the fixed target of 20% is not offered; the text asks for less Height in general.
    EXPECT_TRUE(text.contains(QStringLiteral("Bring the texture's Height down further.")));
    EXPECT_FALSE(text.contains(QStringLiteral("to around 20%")));
}

TEST(BoardChecks, ShallowestRowDepthStopsAtUntouchedCellsAndAnswersMaxOffTheFace)
{
    auto board = makeBoard();
    FaceGrid& g = board->grids[0];
    const int s = board->resolutionShift;
    const int row = 40;
    // The row is given in board units and shifted down to a grid row, so neighbouring units can
    // share one line of cells.
    const qsizetype line = qsizetype(row >> s) * g.columns();
    for (int c = 0; c < g.columns(); ++c)
        g.z[line + c] = 50.75f;
    g.z[line + 2] = 20.5f;
    // The line holds 50.75 except for one cell of 20.5. The smallest value wins and its fraction
    // is dropped, giving 20, still in the grid's own units.
    EXPECT_EQ(board->minZRowDepth(row), 20.0f);
    g.z[line + 1] = 0.5f; // truncates to 0: untouched
    EXPECT_EQ(board->minZRowDepth(row), 0.0f);
    // faceHeightUnits is one past the last row. Outside the face the answer is the largest float,
    // so a caller taking a minimum over rows is not pulled down by a row that does not exist.
    EXPECT_EQ(board->minZRowDepth(board->faceHeightUnits(0)), std::numeric_limits<float>::max());
    EXPECT_EQ(board->minZRowDepth(-1), std::numeric_limits<float>::max());
}

TEST(BoardChecks, DuplicateVertexOfAClosedFourVertexOutlineIsKept)
{
    auto board = makeBoard();
    Carving* c = box(board.get(), 10, 10, 40, 40);
    board->flagDuplicateVertex(c->vertices().at(2));
    // The return value is the number of vertices removed. The flagged one stays, since the outline
    // has just four, but the list of flags is emptied all the same, so the vertex is not
    // considered again on the next call.
    EXPECT_EQ(board->removeDuplicateVertices(), 0);
    EXPECT_EQ(c->vertices().size(), 4);
    EXPECT_TRUE(board->duplicateVertices.isEmpty());
}

TEST(BoardChecks, PatternsSharedByTwoCarvingsAreExtractedOnce)
{
    auto board = makeBoard();
    const Pattern shared = onePattern(QStringLiteral("Leaf"));
    const Pattern other = onePattern(QStringLiteral("Vine"));
    // Leaf goes to two carvings and Vine to one. The pattern list must hold Leaf once, and must
    // leave out the pattern of the hidden carving added below.
    for (const Pattern* p : {&shared, &shared, &other}) {
        Carving* c = box(board.get(), 10, 10, 20, 20, Carving::PatternCarving);
        c->pattern = *p;
    }
    Carving* hidden = box(board.get(), 50, 10, 20, 20, Carving::PatternCarving);
    hidden->pattern = onePattern(QStringLiteral("Hidden"));
    hidden->hidden = true;
    QStringList names;
    for (const Pattern* p : board->patternsToExtract())
        names.append(p->name);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Leaf"), QStringLiteral("Vine")}));
    // No pattern library at hand: nothing is saved.
    EXPECT_FALSE(board->extractPatterns());

    // With one: the category offered is the board's name; each pattern is
    // saved once into the category given, then the library rescans.
    board->setName(QStringLiteral("Garden sign"));
    QString offered;
    QString answer = QStringLiteral("Garden");
    QStringList saved;
    int rescans = 0;
    // These hooks are shared by the whole program, and the lambdas hold references to locals of
    // this test. They must be cleared before the test returns, or a later call would reach
    // variables that no longer exist.
    BoardEditorLauncher::newPatternCategory = [&](const QString& proposed) {
        offered = proposed;
        return answer;
    };
    BoardEditorLauncher::savePatternInto = [&](const Pattern& pattern, const QString& category) {
        saved.append(category + QLatin1Char('/') + pattern.name);
        return true;
    };
    BoardEditorLauncher::rescanPatterns = [&] { ++rescans; };
    EXPECT_TRUE(board->extractPatterns());
    EXPECT_EQ(offered, QStringLiteral("Garden sign"));
    saved.sort();
    EXPECT_EQ(saved, (QStringList{QStringLiteral("Garden/Leaf"), QStringLiteral("Garden/Vine")}));
    EXPECT_EQ(rescans, 1);

    // Cancelled: nothing saved, no rescan.
    answer.clear();
    saved.clear();
    EXPECT_FALSE(board->extractPatterns());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(rescans, 1);
    BoardEditorLauncher::clear();
}

TEST(BoardJig, AJigNeedsAnOffsetNotJustAName)
{
    auto board = makeBoard();
    board->setJig(QString(), 0, 0, 0, 0);
    EXPECT_FALSE(board->hasJig());
    board->setJig(QStringLiteral("Named only"), 0, 0, 0, 0);
    EXPECT_FALSE(board->hasJig());
    // A single non-zero offset is enough, here the last of the four; in the call above, the name
    // with four zeros was not.
    board->setJig(QStringLiteral("Corner"), 0, 0, 0, 0.5f);
    EXPECT_TRUE(board->hasJig());
    board->clearJig();
    EXPECT_FALSE(board->hasJig());
}

TEST(BoardJig, EdgeCheckCountsUntouchedCellsWithinTheGivenFace)
{
    auto board = makeBoard();
    const int s = board->resolutionShift;
    // Face 0: one carved cell in row 0 of column 0.
    board->grids[0].z[0] = 16;
    // An empty range, 5 to 5, and a reversed one, 8 to 2, contain no rows and so cannot supply the
    // one that is asked for.
    EXPECT_FALSE(board->checkJigEdge(Board::Face0, 5, 5, 1));
    EXPECT_FALSE(board->checkJigEdge(Board::Face0, 8, 2, 1));
    // The range is in board units with its end left out, so 2 << s covers grid rows 0 and 1.
    // Column 0 is carved in row 0 and has one untouched cell left: enough for 1, too few for 2. A
    // third row brings the count to two.
    EXPECT_TRUE(board->checkJigEdge(Board::Face0, 0, 2 << s, 1));
    EXPECT_FALSE(board->checkJigEdge(Board::Face0, 0, 2 << s, 2));
    EXPECT_TRUE(board->checkJigEdge(Board::Face0, 0, 3 << s, 2));
    // A side face is narrower and shorter than face 0: its own grid bounds
    // the scan, and rows past its end count as missing.
    const int sideRows = board->faceHeightUnits(2);
    EXPECT_LT(board->faceWidthUnits(2), board->faceWidthUnits(0));
    EXPECT_TRUE(board->checkJigEdge(Board::Face2, 0, sideRows, 1));
    // The range runs 4096 units past the end of the side face and asks for more untouched cells
    // than the face has rows. It must fail, because rows beyond the grid are not counted as
    // untouched.
    EXPECT_FALSE(board->checkJigEdge(Board::Face2, 0, sideRows + 4096, sideRows + 1));
    // Starting on the last unit of the face still finds one real row, so an end far beyond the
    // face does no harm by itself.
    EXPECT_TRUE(board->checkJigEdge(Board::Face2, sideRows - 1, sideRows + 4096, 1));
}

TEST(BoardJig, OptionsAreNotPartOfTheProjectRecord)
{
    auto board = makeBoard();
    board->setJig(QStringLiteral("Corner"), 0.5f, 0, 1, 0);
    board->setUseFeelpoint(true);
    board->setGenerateGCodeOutput(true);
    board->setGCodeMachineType(QStringLiteral("Router"));
    QString error;
    // The copy goes through the project record, so anything the record leaves out comes back at
    // its default. The original has a non-zero offset, so the missing jig on the copy is due to
    // the record.
    std::unique_ptr<Board> copy(ProjectFile::copy(*board, &error));
    ASSERT_TRUE(copy) << error.toStdString();
    EXPECT_FALSE(copy->hasJig());
    EXPECT_FALSE(copy->useFeelpoint);
    EXPECT_FALSE(copy->generateGCodeOutput);
    EXPECT_TRUE(copy->gCodeMachineType().isEmpty());
}

} // namespace boardcheckstest
