// Tiles and carve bands: the layout of a project divided into boards, the
// band queries, clearing the grids outside a band and the stand-alone board
// of one tile.
#include "board/Board.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"

#include "support/LogCapture.h"
#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <memory>

// Shows a layout in a failure as its five values.
void PrintTo(const Board::TileLayout& t, std::ostream* os)
{
    *os << "{" << t.stock << ", " << t.supportBefore << ", " << t.supportAfter << ", " << t.start << ", " << t.end
        << "}";
}

namespace boardtilestest {

namespace {

// Tiles divide the height of face 0, so the second argument is the number of rows to be shared
// out. All boards here have 128 units per inch.
std::unique_ptr<Board> makeBoard(int width, int height, int thickness = 96)
{
    return std::make_unique<Board>(128, width, height, thickness, Board::Inches, QString(), false, false, false,
                                   false);
}

// A closed rectangular outline on a face of the board.
Carving* box(Board* board, double x, double y, double w, double h, int face = 0)
{
    return TestOutlines::rectangle(board, face, x, y, w, h);
}

// Marks a working row of face 0 as carved in one cell.
void carveRow(Board& board, int row)
{
    // The row is given in board units and shifted down to a grid row: with a shift of 2, row 40 is
    // grid row 10. The grid is stored row by row, and one non-zero cell in the first column is
    // enough to make the row count as carved.
    FaceGrid& g = board.grids[0];
    g.z[static_cast<qsizetype>(row >> board.resolutionShift) * g.columns()] = 32;
}

void tile(Board& board, QList<int> lengths, int support)
{
    board.tiled = true;
    board.tileLengths = lengths;
    board.tileSupport = support;
    // The layout is cached. The fields are written directly here, so the cache has to be marked
    // stale by hand or the old layout would be answered.
    board.tileLayoutValid = false;
}

TEST(Tiles, AnUntiledBoardIsOneTile)
{
    auto board = makeBoard(200, 1500);
    EXPECT_EQ(board->tileCount(), 1);
    Board::TileLayout t;
    ASSERT_TRUE(board->tileLayout(0, t));
    // The five values are the stock length, the support before and after, and the first and end
    // row of the design, the end being exclusive.
    EXPECT_EQ(t, (Board::TileLayout{1500, 0, 0, 0, 1500}));
    // Tiled with an empty list is still one tile.
    board->tiled = true;
    EXPECT_EQ(board->tileCount(), 1);
}

TEST(Tiles, ThreeTilesWithWorkAtBothEnds)
{
    auto board = makeBoard(200, 1500);
    // Work in the first and last rows is what calls for support at the two outer ends of the
    // tiling.
    carveRow(*board, 0);
    carveRow(*board, 1499);
    tile(*board, {600, 600, 600}, 64);
    // A tile of 600 with 64 of support on both sides leaves 600 - 128 = 472 design rows. The last
    // tile takes all that remains, 1500 - 944 = 556 rows, so its stock grows to 556 + 128 = 684
    // whatever length was listed.
    const Board::TileLayout expected[] = {{600, 64, 64, 0, 472}, {600, 64, 64, 472, 944}, {684, 64, 64, 944, 1500}};
    for (int n = 0; n < 3; ++n) {
        Board::TileLayout t;
        EXPECT_TRUE(board->tileLayout(n, t)) << n;
        EXPECT_EQ(t, expected[n]) << n;
    }
    int start = -1, end = -1, before = -1, after = -1;
    board->tileBand(1, start, end);
    board->tileSupportFor(1, before, after);
    EXPECT_EQ(QList<int>({start, end, before, after}), QList<int>({472, 944, 64, 64}));
    EXPECT_EQ(board->tileStock(2), 684);
    // Outside the tiling: outputs untouched, supports zeroed, stock 0.
    Board::TileLayout untouched{1, 2, 3, 4, 5};
    EXPECT_FALSE(board->tileLayout(3, untouched));
    EXPECT_EQ(untouched, (Board::TileLayout{1, 2, 3, 4, 5}));
    start = end = 7;
    // An index outside the tiling leaves the band outputs as they were, so a caller has to set
    // them beforehand. The support query below differs and writes zeros.
    board->tileBand(-1, start, end);
    EXPECT_EQ(start, 7);
    board->tileSupportFor(3, before, after);
    EXPECT_EQ(before + after, 0);
    EXPECT_EQ(board->tileStock(3), 0);
}

TEST(Tiles, NoSupportAtAnEndWithoutWork)
{
    auto board = makeBoard(200, 1500);
    carveRow(*board, 1499);
    tile(*board, {600, 900}, 64);
    Board::TileLayout t;
    ASSERT_TRUE(board->tileLayout(0, t));
    // Row 0 is not carved, so the first tile needs no support before it and has 600 - 64 = 536
    // design rows.
    EXPECT_EQ(t, (Board::TileLayout{600, 0, 64, 0, 536}));
    ASSERT_TRUE(board->tileLayout(1, t));
    // The last tile covers 1500 - 536 = 964 rows; with support on both sides its stock is 1092,
    // not the 900 listed.
    EXPECT_EQ(t, (Board::TileLayout{64 + 964 + 64, 64, 64, 536, 1500}));
}

TEST(Tiles, WorkAtTheEndsFromTheCarvingsWithoutGrids)
{
    auto board = makeBoard(200, 1000);
    // With the grids emptied, only the outlines of the carvings can tell whether an edge has work.
    for (FaceGrid& g : board->grids)
        g.clear();
    box(board.get(), 10, 0, 50, 40);
    // Within the 0.01 inch tolerance (1 unit at 128) of the end.
    box(board.get(), 10, 900, 50, 99);
    EXPECT_TRUE(board->edgeHasWork(0));
    EXPECT_TRUE(board->edgeHasWork(1000));
    // Row 500 lies between the two boxes, and the two rows below lie off the board; none of them
    // counts as work.
    EXPECT_FALSE(board->edgeHasWork(500));
    EXPECT_FALSE(board->edgeHasWork(-1));
    EXPECT_FALSE(board->edgeHasWork(1001));
}

TEST(Tiles, TilesShorterThanTheirSupportsHaveNoDesignRows)
{
    auto board = makeBoard(200, 1500);
    carveRow(*board, 0);
    carveRow(*board, 1499);
    tile(*board, {100, 600, 900}, 64);
    Board::TileLayout t;
    // The supports alone need 128 of the 100 units, so no design rows are left. The call answers
    // false but still fills in the layout, with start and end equal, unlike a call with an index
    // outside the tiling.
    EXPECT_FALSE(board->tileLayout(0, t));
    EXPECT_EQ(t, (Board::TileLayout{100, 64, 64, 0, 0}));
    // The next tile starts where the short one does, never before row 0.
    EXPECT_TRUE(board->tileLayout(1, t));
    EXPECT_EQ(t, (Board::TileLayout{600, 64, 64, 0, 472}));
}

TEST(Tiles, TilesAfterTheBoardEndStayEmpty)
{
    auto board = makeBoard(200, 500);
    tile(*board, {600, 600}, 0);
    Board::TileLayout t;
    EXPECT_TRUE(board->tileLayout(0, t));
    // The first tile already holds all 500 rows and keeps its full stock of 600. Nothing is left
    // for the second one, which answers false and a default layout.
    EXPECT_EQ(t, (Board::TileLayout{600, 0, 0, 0, 500}));
    EXPECT_FALSE(board->tileLayout(1, t));
    EXPECT_EQ(t, Board::TileLayout());
}

TEST(Tiles, ACutOutRaisesTheSupportToHalfAnInch)
{
    auto board = makeBoard(200, 1500);
    board->tileSupport = 10;
    EXPECT_EQ(board->tileSupportValue(), 10);
    box(board.get(), 10, 10, 50, 50)->cutOut = true;
    EXPECT_TRUE(board->hasCutOut());
    // 64 units are half an inch at 128 per inch. The minimum applies as soon as a cut-out exists,
    // whatever smaller or negative value is set.
    EXPECT_EQ(board->tileSupportValue(), 64);
    board->tileSupport = -5;
    board->cutSupportOff = false;
    EXPECT_EQ(board->tileSupportValue(), 64);
}

TEST(Tiles, NegativeSupportCountsAsNone)
{
    auto board = makeBoard(200, 1500);
    board->tileSupport = -5;
    EXPECT_EQ(board->tileSupportValue(), 0);
    // This flag alone raises the support to half an inch: the board has no carving at all here.
    board->cutSupportOff = true;
    EXPECT_EQ(board->tileSupportValue(), 64);
}

TEST(Tiles, RowDepthsOfFaceZero)
{
    auto board = makeBoard(200, 100, 10);
    FaceGrid& g = board->grids[0];
    g.z[5 * g.columns() + 7] = 50;
    g.z[5 * g.columns() + 9] = 80;
    // The answer is the deepest cell of the row, not the first carved one, and it is not limited
    // to the board's thickness of 10.
    EXPECT_EQ(board->maxZRowDepth(5), 80);
    EXPECT_EQ(board->maxZRowDepth(6), 0);
    // Valid rows are 0 to 99. A row off either end answers 0, the same as an uncarved one.
    EXPECT_EQ(board->maxZRowDepth(100), 0);
    EXPECT_EQ(board->maxZRowDepth(-1), 0);
}

TEST(CarveBand, QueriesForAStripWindowABandAndNeither)
{
    auto board = makeBoard(200, 1500);
    int lo = -1, hi = -1, sLo = -1, sHi = -1;
    EXPECT_FALSE(board->carveBandRenderY(lo, hi));
    EXPECT_FALSE(board->carveBandBoardY(lo, hi, &sLo, &sHi));
    EXPECT_FALSE(board->carveBandEmitY(lo, hi));
    EXPECT_FALSE(board->carveBandSupportLo());
    EXPECT_FALSE(board->carveBandSupportHi());

    // A tile board's band.
    board->bandStart = 64;
    board->bandEnd = 536;
    EXPECT_TRUE(board->carveBandBoardY(lo, hi, &sLo, &sHi));
    // Outside the band everything counts as support: 64 rows before it and 1500 - 536 = 964 after
    // it.
    EXPECT_EQ(QList<int>({lo, hi, sLo, sHi}), QList<int>({64, 536, 64, 964}));
    EXPECT_TRUE(board->carveBandEmitY(lo, hi));
    EXPECT_EQ(QList<int>({lo, hi}), QList<int>({64, 536}));
    EXPECT_TRUE(board->carveBandSupportLo());
    EXPECT_TRUE(board->carveBandSupportHi());
    // A band that reaches the end of the board leaves no rows behind it, so there is no support on
    // that side.
    board->bandEnd = 1500;
    EXPECT_FALSE(board->carveBandSupportHi());

    // The strip window takes precedence.
    board->stripStart = 472;
    board->stripEnd = 944;
    board->stripSupportBefore = 64;
    board->stripSupportAfter = 0;
    EXPECT_TRUE(board->carveBandEmitY(lo, hi));
    // Emitted rows are counted from the start of the strip's own stock, so the support comes
    // first: the strip starts at 64 and ends at 64 + (944 - 472) = 536.
    EXPECT_EQ(QList<int>({lo, hi}), QList<int>({64, 536}));
    // Either support output may be null. The band itself comes back in rows of the whole board,
    // 472 to 944, not shifted as for emitting.
    EXPECT_TRUE(board->carveBandBoardY(lo, hi, nullptr, &sHi));
    EXPECT_EQ(QList<int>({lo, hi, sHi}), QList<int>({472, 944, 0}));
    EXPECT_TRUE(board->carveBandRenderY(lo, hi));
    EXPECT_EQ(QList<int>({lo, hi}), QList<int>({472, 944}));
    EXPECT_TRUE(board->carveBandSupportLo());
    EXPECT_FALSE(board->carveBandSupportHi());
}

TEST(CarveBand, TheWidestCutOutBitOfTheRootLists)
{
    auto board = makeBoard(400, 400);
    EXPECT_EQ(board->cutBitWidthUnits(), 0);
    Bit quarter(QStringLiteral("quarter"), Bit::Straight, 0.25f, 0, 0);
    Bit half(QStringLiteral("half"), Bit::Straight, 0.5f, 0, 0);
    Bit laser(QStringLiteral("laser"), Bit::Straight, 1.0f, 0, 0);
    laser.description.toolType = Bit::Laser;
    Carving* a = box(board.get(), 10, 10, 50, 50);
    a->cutOut = true;
    a->defaultCut->cutBit = &quarter;
    // 0.25 inch at 128 units per inch is 32 units.
    EXPECT_EQ(board->cutBitWidthUnits(), 32);
    // This cut-out is on face 3, so the search has to go through the root lists of the other faces
    // as well.
    Carving* b = box(board.get(), 100, 10, 50, 50, 3);
    b->cutOut = true;
    b->defaultCut->cutBit = &half;
    Carving* c = box(board.get(), 200, 10, 50, 50);
    c->cutOut = true;
    c->defaultCut->cutBit = &laser;
    Carving* d = box(board.get(), 300, 10, 50, 50);
    d->defaultCut->cutBit = &laser; // not a cut-out
    // The half inch bit gives 64. The laser would give 128, but it is left out although c is a
    // cut-out.
    EXPECT_EQ(board->cutBitWidthUnits(), 64);
    // The bits are declared after the board and are destroyed first, so the cuts must let go of
    // them while they still exist.
    for (Carving* x : {a, b, c, d})
        x->defaultCut->cutBit = nullptr;
}

// Fills both faces' grids with a value and answers which working rows of a
// face still hold it.
QList<int> keptRows(const Board& board, int face)
{
    // Only the first cell of each row is looked at. That is enough here because fill() sets whole
    // rows and clearing works on whole rows too.
    QList<int> rows;
    const FaceGrid& g = board.grids[face];
    for (int r = 0; r < g.rows(); ++r)
        if (g.z[static_cast<qsizetype>(r) * g.columns()] != 0)
            rows.append(r);
    return rows;
}

void fill(Board& board)
{
    // Faces 0 and 3 are the front and the back. The owner array is filled along with the depths so
    // that a test can see both being cleared.
    for (int f : {0, 3}) {
        FaceGrid& g = board.grids[f];
        std::fill(g.z.get(), g.z.get() + static_cast<qsizetype>(g.columns()) * g.rows(), 16.0f);
        std::fill(g.owner.get(), g.owner.get() + static_cast<qsizetype>(g.columns()) * g.rows(), quint16(1));
    }
}

TEST(CarveBand, ClearingOutsideTheBandKeepsTheCutOutBitWidth)
{
    auto board = makeBoard(16, 40);
    fill(*board);
    // With neither a strip window nor a band set, the call leaves both faces as they are.
    board->clearOutsideCarveBand();
    EXPECT_EQ(keptRows(*board, 0).size(), 40);
    EXPECT_EQ(keptRows(*board, 3).size(), 40);

    Bit bit(QStringLiteral("b"), Bit::Straight, 2.0f / 128, 0, 0); // two units wide
    Carving* c = box(board.get(), 2, 2, 5, 5);
    c->cutOut = true;
    c->defaultCut->cutBit = &bit;
    board->bandStart = 10;
    board->bandEnd = 20;
    board->clearOutsideCarveBand();
    QList<int> front, back;
    // The band 10 to 20 is widened by the bit's two units on each side, so rows 8 to 21 stay.
    for (int r = 8; r < 22; ++r)
        front.append(r);
    // The back face is turned over, so its rows count from the other end: front rows 8 to 22 of 40
    // become 18 to 32, end exclusive.
    for (int r = 40 - 22; r < 40 - 8; ++r)
        back.append(r);
    EXPECT_EQ(keptRows(*board, 0), front);
    EXPECT_EQ(keptRows(*board, 3), back);
    EXPECT_EQ(board->grids[0].owner[0], 0);
    // Index 8 * 16 is the first cell of row 8, the first row kept; the owners are cleared with the
    // depths and kept with them.
    EXPECT_EQ(board->grids[0].owner[8 * 16], 1);
    c->defaultCut->cutBit = nullptr;
}

TEST(CarveBand, ClearingAtAWorkingShift)
{
    auto board = makeBoard(64, 64);
    // A factor of 4 leaves 16 grid rows for 64 units. It is set before the grids are filled, so
    // that the fill covers them at their working size.
    ASSERT_TRUE(board->setResolutionSubsampleFactor(4, false));
    fill(*board);
    board->stripStart = 16;
    board->stripEnd = 40;
    board->clearOutsideCarveBand();
    // 16 / 4 = 4 is the first row and 40 / 4 = 10 the end. No cut-out exists, so the band is not
    // widened.
    EXPECT_EQ(keptRows(*board, 0), QList<int>({4, 5, 6, 7, 8, 9}));
    // Rows 24 .. 48 of the back face.
    EXPECT_EQ(keptRows(*board, 3), QList<int>({6, 7, 8, 9, 10, 11}));
}

// The copy the project record will make: the size and tiling fields and the
// outlines, carving by carving.
Board* copyByHand(const Board& source, QString&)
{
    auto* copy = new Board(source.upm, source.faceWidthUnits(0), source.faceHeightUnits(0),
                           source.faceDepthUnits(0), source.measureSystem, source.name(), false, false, false, false);
    copy->tiled = source.tiled;
    copy->tileLengths = source.tileLengths;
    copy->tileSupport = source.tileSupport;
    copy->cutSupportOff = source.cutSupportOff;
    for (int f = 0; f < Board::FaceCount; ++f)
        for (CarvingNode* n : source.rootList(f)) {
            // The cast holds because the source boards here have only carvings in their root
            // lists; a group would break it.
            auto* c = static_cast<Carving*>(n);
            double x, y, w, h;
            c->dimensions(&x, &y, &w, &h);
            // Only the bounding box and the name are carried over, which is a full copy for the
            // rectangles these tests use.
            box(copy, x, y, w, h, f)->name = c->name;
        }
    return copy;
}

// The defaulted comparison is exact, which suits checking that the source was not touched; moved
// outlines are compared with a tolerance instead.
struct Dims {
    QString name;
    double y, h;
    bool operator==(const Dims&) const = default;
};

QList<Dims> dims(Board& board)
{
    QList<Dims> out;
    for (CarvingNode* n : board.rootList(0)) {
        auto* c = static_cast<Carving*>(n);
        double x, y, w, h;
        c->dimensions(&x, &y, &w, &h);
        out.append({c->name, y, h});
    }
    return out;
}

class TileBoard : public ::testing::Test {
protected:
    TileBoard()
    {
        // The copier is shared by all boards, not held by one, so the destructor has to reset it
        // along with the band callbacks, or they would act in later tests.
        Board::setRecordCopier(copyByHand);
        carveRow(*source, 0);
        carveRow(*source, 1499);
        // Same tiling as in the test with three tiles: the bands are 0 to 472, 472 to 944 and 944
        // to 1500. The boxes below are placed around the middle one: "across" spans its start at
        // 400 to 500, while "after" begins exactly at its end.
        tile(*source, {600, 600, 600}, 64);
        box(source.get(), 10, 100, 40, 40)->name = QStringLiteral("first");
        box(source.get(), 10, 500, 40, 100)->name = QStringLiteral("inside");
        box(source.get(), 10, 400, 40, 100)->name = QStringLiteral("across");
        box(source.get(), 10, 944, 40, 100)->name = QStringLiteral("after");
        box(source.get(), 10, 372, 40, 100)->name = QStringLiteral("touching");
    }
    ~TileBoard() override
    {
        Board::setRecordCopier({});
        Board::setBandCompletion({}, {});
    }
    // Initialised before the constructor body runs, so the body can already carve and tile it.
    std::unique_ptr<Board> source = makeBoard(200, 1500);
};

TEST_F(TileBoard, TheMiddleTileOfThree)
{
    const QList<Dims> before = dims(*source);
    QList<QList<int>> completions;
    QList<int> supportCuts;
    // Both callbacks capture locals by reference and must not be called after the test body; the
    // fixture's destructor takes them out.
    Board::setBandCompletion(
        [&](Board&, int a, int b, int c, int d) { completions.append({a, b, c, d}); },
        [&](Board&, int row) { supportCuts.append(row); });
    QString error;
    LogCapture log;
    std::unique_ptr<Board> t(source->makeTileBoard(1, error));
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(t->faceHeightUnits(0), 600);
    EXPECT_EQ(t->faceWidthUnits(0), 200);
    // In the new board the band sits behind the leading support, from 64 to 600 - 64 = 536. The
    // tile number kept on the board counts from 1, so index 1 is tile 2 of 3.
    EXPECT_EQ(QList<int>({t->bandStart, t->bandEnd, t->bandTile, t->bandTileCount}), QList<int>({64, 536, 2, 3}));
    // The copy arrives with the source's tiling, which has to be removed: the new board is a
    // single tile and must not be divided again.
    EXPECT_FALSE(t->tiled);
    EXPECT_TRUE(t->tileLengths.isEmpty());
    EXPECT_EQ(t->tileSupport, 64);
    // Rows 472 .. 944 moved to 64 .. 536; carvings wholly outside dropped.
    const QList<Dims> expected{{QStringLiteral("inside"), 500 - 408, 100},
                               {QStringLiteral("across"), 400 - 408, 100}};
    QList<Dims> got = dims(*t);
    // Sorted by name because the order of the root list is not part of what is checked.
    std::sort(got.begin(), got.end(), [](const Dims& a, const Dims& b) { return a.name < b.name; });
    QList<Dims> want = expected;
    std::sort(want.begin(), want.end(), [](const Dims& a, const Dims& b) { return a.name < b.name; });
    EXPECT_EQ(got.size(), want.size());
    // A wrong count does not stop the test, so the loop runs only as far as both lists go.
    for (int i = 0; i < std::min(got.size(), want.size()); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << got[i].name.toStdString();
        EXPECT_NEAR(got[i].h, want[i].h, 1e-6) << got[i].name.toStdString();
    }
    // The completion runs once, with the band in the new board's rows followed by the two
    // supports.
    EXPECT_EQ(completions, QList<QList<int>>({{64, 536, 64, 64}}));
    EXPECT_TRUE(supportCuts.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("makeTileBoard 2 of 3: band [472,944), support 64/64, stock 600 -- copying")));
    EXPECT_TRUE(log.contains(QStringLiteral("makeTileBoard 2: dropping \"first\" (outside the band)")));
    EXPECT_TRUE(log.contains(QStringLiteral("makeTileBoard 2: dropping \"after\" (outside the band)")));
    // Ending where the band starts is outside it.
    EXPECT_TRUE(log.contains(QStringLiteral("makeTileBoard 2: dropping \"touching\" (outside the band)")));
    EXPECT_TRUE(log.contains(QStringLiteral("makeTileBoard: board 2 of 3 built, stock 600, band [64,536), support 64/64")));
    // The source board is not changed.
    EXPECT_EQ(dims(*source), before);
    EXPECT_TRUE(source->tiled);
    EXPECT_EQ(source->faceHeightUnits(0), 1500);
    EXPECT_EQ(source->bandEnd, 0);
}

TEST_F(TileBoard, SupportCutsWhenTheSupportIsCutOff)
{
    source->cutSupportOff = true;
    // The flag has a say in the support width, so the cached layout has to be dropped after it
    // changes. The 64 set here already equals the half inch minimum, so the band stays the same.
    source->tileLayoutValid = false;
    QList<int> supportCuts;
    Board::setBandCompletion({}, [&](Board&, int row) { supportCuts.append(row); });
    QString error;
    std::unique_ptr<Board> t(source->makeTileBoard(0, error));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->cutSupportOff);
    EXPECT_EQ(QList<int>({t->bandStart, t->bandEnd}), QList<int>({64, 536}));
    // One cut at each edge of the band, where a support meets the design. An empty completion
    // callback does not keep these from being made.
    EXPECT_EQ(supportCuts, QList<int>({64, 536}));
}

TEST_F(TileBoard, Refusals)
{
    QString error;
    source->tiled = false;
    EXPECT_EQ(source->makeTileBoard(0, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("This project is not divided into boards."));
    source->tiled = true;
    // Cleared so that a message left from the refusal before cannot pass for the new one.
    error.clear();
    EXPECT_EQ(source->makeTileBoard(5, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("This project is not divided into boards."));
    // The copier fails without setting a message, so the text checked below has to come from
    // makeTileBoard itself.
    Board::setRecordCopier([](const Board&, QString&) -> Board* { return nullptr; });
    error.clear();
    EXPECT_EQ(source->makeTileBoard(0, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Could not copy the project."));
}

TEST_F(TileBoard, TheDefaultCopyGoesThroughTheProjectRecord)
{
    // An empty copier selects the built-in copy in place of copyByHand, so the carvings reach the
    // tile through the real record.
    Board::setRecordCopier({});
    QString error;
    std::unique_ptr<Board> t(source->makeTileBoard(0, error));
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_TRUE(t->filePath().isEmpty());
    QStringList names;
    for (CarvingNode* n : t->rootList(0))
        names.append(static_cast<Carving*>(n)->name);
    // The band keeps what lies in it or across its edges.
    EXPECT_TRUE(names.contains(QStringLiteral("first"))) << names.join(',').toStdString();
    EXPECT_EQ(t->faceWidthUnits(0), source->faceWidthUnits(0));
}

} // namespace

} // namespace boardtilestest
