// A board compiled end to end: the board's compile entry, the renderer's
// walk and the real program builder.
#include "ScriptFixture.h"

#include "render/BoardRenderer.h"

#include "carving/Carving.h"

#include <gtest/gtest.h>

namespace compileboardtest {

using namespace scriptfx;

TEST(CompileBoard, ASmallBoardThroughTheRealBuilder)
{
    BoardRenderer::install();
    Script::install();
    StubGenerator gen;
    auto board = makeBoard(QStringLiteral("Small"));
    board->setFilePath(QStringLiteral("/projects/Small.hbp"));
    // A carving on the top face, so the face is walked.
    new Carving(board.get(), 0, Carving::VectorOutline);
    QString error;
    // The older line's builder is whole; the newer line's cannot make its
    // operations until its tool-path generators exist.
    const QByteArray one = board->compile(error, 3);
    EXPECT_FALSE(one.isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QByteArray final = board->compile(3, QStringLiteral("Small"), QUALITY_GOOD, {0, 0, 0, 0}, error);
    EXPECT_FALSE(final.isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(board->boardScript(), nullptr);
    BoardScript::setFactory({});
}

} // namespace compileboardtest
