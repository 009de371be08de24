// The board's questions before a compile: off-board carvings with and
// without a carve band, the Z load of a relief and its message argument,
// whether a jig is needed, hidden carvings and the per-compile jig options.
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "patterns/Surface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<Board> makeBoard()
{
    // 12 x 8 in at 32 units per inch, 3/4 in thick.
    return std::make_unique<Board>(32, 384, 256, 24, Board::Inches, QString(), false, false, false, false);
}

Carving* box(Board* board, double x, double y, double w, double h, Carving::Type type = Carving::VectorOutline)
{
    auto* c = new Carving(board, 0, type);
    for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    return c;
}

// Face 0's grid with every column a saw tooth of height h (sixteenths)
// along the board.
void sawTooth(Board& board, float h)
{
    FaceGrid& g = board.grids[0];
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            g.z[qsizetype(r) * g.columns() + c] = (r % 2) ? h : 0;
}

} // namespace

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
        EXPECT_EQ(board->validateCarvings(errors, &clipped), !row.error);
        EXPECT_EQ(errors.size(), row.error ? 1 : 0);
        EXPECT_EQ(clipped.size(), row.clipped ? 1 : 0);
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
    const double cellInches = double(1 << board->resolutionShift) / 32.0;
    const int rows = board->grids[0].rows();
    // A climb of one cell length on every cell gives 1.0 in per in.
    for (const double perInch : {1.0, 0.99}) {
        sawTooth(*board, float(perInch * cellInches * 16 * 32));
        Board::ZLoad load;
        ASSERT_TRUE(board->zAxisLoad(Board::Face0, load));
        EXPECT_NEAR(load.zPerInch, perInch, 1e-6);
        EXPECT_EQ(load.zPerInch >= 1.0, perInch >= 1.0);
        EXPECT_NEAR(load.reversalsPerInch, double(rows - 2) / ((rows - 1) * cellInches), 1e-6);
        EXPECT_DOUBLE_EQ(load.zPerInchCross, 0);
        EXPECT_NEAR(load.maxDepth, perInch * cellInches, 1e-6);
    }
    Board::ZLoad load;
    load.zPerInch = 1.21;
    load.reversalsPerInch = 3.4;
    const QString argument = Board::zLoadWarning(load);
    EXPECT_TRUE(argument.startsWith(QStringLiteral("1.2:3:Lowering the Height"))) << argument.toStdString();
    // A face without a grid, or one cell wide, is no measure.
    board->grids[1].clear();
    EXPECT_FALSE(board->zAxisLoad(Board::Face1, load));
    EXPECT_DOUBLE_EQ(load.zPerInch, 0);
}

TEST(BoardChecks, JigNeededOnlyWhenCarvingReachesAnEndRow)
{
    auto board = makeBoard();
    FaceGrid& g = board->grids[0];
    g.z[qsizetype(g.rows() / 2) * g.columns() + 3] = 16;
    EXPECT_FALSE(board->needJig());
    FaceGrid& back = board->grids[3];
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
    Carving* drill = box(board.get(), 90, 10, 20, 20, Carving::Drill);
    drill->defaultCut->depth = 0;
    box(board.get(), 130, 10, 20, 20)->name = QStringLiteral("Fine");
    QList<QString> names;
    EXPECT_FALSE(board->findHiddenCarvings(names));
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
    EXPECT_EQ(QList<float>({w1, w2, l, c}), QList<float>({1, 2, 3, 4}));
    board->clearJig();
    board->getJig(name, w1, w2, l, c);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(QList<float>({w1, w2, l, c}), QList<float>({0, 0, 0, 0}));
    EXPECT_FALSE(board->useFeelpoint || board->useManualPlacement || board->keepUnderRollers);
}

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
    EXPECT_DOUBLE_EQ(load.textureDepth, 0.125);
    EXPECT_TRUE(load.heightIsPercent);
    EXPECT_DOUBLE_EQ(load.textureHeight, 40);
    const QString text = Board::zLoadWarning(load);
    EXPECT_TRUE(text.contains(QStringLiteral("The texture on \"Bark\" repeats every 0.250 in and is 0.125 in deep, at 40% Height.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("to around 20%")));
    EXPECT_TRUE(text.contains(QStringLiteral("A texture interval of 0.500 in instead of 0.250 in")));
}
