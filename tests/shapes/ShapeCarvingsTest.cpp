// The carvings a profile surface reads with its record belong to the surface
// until a later record of the stream places one in a list (a board's roots, a
// group): then the list has it, and the surface frees only the rest. No record
// may make one the master or sweep mate of another carving. Each
// stream is written by the program's own writers from boards set up so.
#include "ShapeFixture.h"

#include "carving/CarvingGroup.h"
#include "shapes/ExtrudeSurface.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace shapecarvingstest {

using namespace shapetest;

// A board whose first root holds an extrude surface of one profile, which
// the records after it name again as `how` says.
enum class Named { AsRoot, AsGroupChild, AsSweepMate, Nowhere };

QByteArray boardNaming(Named how)
{
    auto board = makeBoard(128, 1024, 1024);
    Carving* drawn = profile({{0, 60}, {60, 0}});
    auto* extrude = new ExtrudeSurface();
    extrude->_depth = 60;
    extrude->_profiles = {drawn};
    // A new carving goes on top of the list: the holder is written first.
    Carving* other = rectangle(board.get(), 500, 500, 100, 100);
    Carving* holder = rectangle(board.get(), 100, 100, 300, 200);
    holder->region = true;
    holder->setSurface(TykPtr<Surface>(extrude));
    CarvingGroup* group = nullptr;
    switch (how) {
    case Named::AsRoot: drawn->setBoard(board.get()); board->addNode(drawn, -1, false); break;
    case Named::AsGroupChild:
        group = new CarvingGroup(nullptr, 0, nullptr);
        group->setBoard(board.get());
        board->addNode(group, -1, false);
        drawn->setBoard(board.get());
        group->addNode(drawn, 0, false);
        break;
    case Named::AsSweepMate: other->sweepMate = drawn; break;
    case Named::Nowhere: break;
    }
    QByteArray out;
    {
        QBuffer buffer(&out);
        Fio fio(buffer, Fio::Write);
        EXPECT_TRUE(board->save(&fio)) << qPrintable(fio.errorText);
        fio.close();
    }
    // A profile in the board's trees goes with the board; the surface of
    // this board owns none.
    other->sweepMate = nullptr;
    board.reset();
    if (how != Named::AsRoot && how != Named::AsGroupChild)
        delete drawn;
    return out;
}

struct BoardRead {
    std::unique_ptr<Board> board;
    QString error;
};

// The profile the holder's surface read.
Carving* readProfile(const Board& board)
{
    for (CarvingNode* n : board.rootList(0))
        if (n->type == CarvingNode::CarvingNodeType)
            if (const auto* s = dynamic_cast<const ExtrudeSurface*>(static_cast<Carving*>(n)->surface.get()))
                return s->_profiles.size() == 1 ? s->_profiles.first() : nullptr;
    return nullptr;
}

BoardRead readBoard(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    BoardRead r;
    r.board.reset(Board::load(&fio));
    r.error = fio.errorText;
    return r;
}

TEST(ShapeCarvings, AProfileNamedAgainAsARootBelongsToTheBoard)
{
    for (Named how : {Named::AsRoot, Named::AsGroupChild}) {
        BoardRead r = readBoard(boardNaming(how));
        ASSERT_TRUE(r.board) << qPrintable(r.error);
        Carving* drawn = readProfile(*r.board);
        ASSERT_TRUE(drawn);
        // In the board's trees, held by no surface: the board frees it once.
        EXPECT_EQ(drawn->heldBy, nullptr);
        EXPECT_TRUE(CarvingNode::isPlaced(drawn));
        r.board.reset();
    }
}

TEST(ShapeCarvings, AProfileNamedAsASweepMateIsRefused)
{
    const BoardRead r = readBoard(boardNaming(Named::AsSweepMate));
    EXPECT_FALSE(r.board);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(ShapeCarvings, AProfileReadOnlyWithItsSurfaceIsHeldAndFreedWithIt)
{
    BoardRead r = readBoard(boardNaming(Named::Nowhere));
    ASSERT_TRUE(r.board) << qPrintable(r.error);
    Carving* drawn = readProfile(*r.board);
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn->heldBy, nullptr);
    EXPECT_FALSE(CarvingNode::isPlaced(drawn));
}

} // namespace shapecarvingstest
