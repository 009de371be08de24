// The picture plaque's edge profiles through the maker start-up installs: the
// plaque builder gets edge-profile surfaces, and the board renders them.
#include "app/AppServices.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "generators/EdgeProfileMaker.h"
#include "generators/PictureCarving.h"
#include "shapes/EdgeProfileSurface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

Carving* named(Board& b, const QString& name)
{
    for (CarvingNode* n : b.rootList(Board::Face0))
        if (n->name == name)
            return dynamic_cast<Carving*>(n);
    return nullptr;
}

// The carved depth in board units at a board point.
double depthAt(Board& board, int x, int y)
{
    const FaceGrid& g = board.grids[0];
    const int s = board.resolutionShift;
    return g.z[qsizetype(y >> s) * g.columns() + (x >> s)] / 16.0;
}

TEST(PlaqueProfile, TheInnerProfileRendersThroughTheInstalledMaker)
{
    QTemporaryDir work;
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))));
    QDir::setCurrent(work.path());
    BitManager::getInstance()->revert();
    AppServices::installModelServices();
    ASSERT_TRUE(EdgeProfileMaker::instance());

    PictureCarving::Spec spec;
    spec.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> board(PictureCarving::buildBoard(spec));
    ASSERT_TRUE(board);
    Carving* inner = named(*board, QStringLiteral("Inner Profile"));
    ASSERT_TRUE(inner);
    const auto* s = dynamic_cast<const EdgeProfileSurface*>(inner->surface.get());
    ASSERT_TRUE(s) << "the plaque's profile is an edge-profile surface";
    EXPECT_EQ(s->side, 1);
    EXPECT_EQ(s->profile, int(PictureCarving::Cove));
    ASSERT_TRUE(board->setResolutionSubsampleFactor(1, false));
    board->render(Board::Face0, false, nullptr);
    EXPECT_EQ(s->_patternDepth, 32);
    EXPECT_NEAR(double(inner->defaultCut->depth), 32, 0.01);

    // 0.1875 in out from the opening's left side, halfway across the band:
    // a cove there is sqrt(0.75) of the depth.
    const double upi = board->unitsPerInch();
    const double left = (PictureCarving::supportIn(spec) + spec.borderIn) * upi;
    const int y = int(board->faceHeight(0) / 2);
    ASSERT_NEAR(PictureCarving::innerProfileWidthIn(spec), 0.375, 1e-9);
    EXPECT_NEAR(depthAt(*board, int(std::lround(left - 0.1875 * upi)), y), std::sqrt(0.75) * 32, 1.0);
    EXPECT_NEAR(depthAt(*board, int(std::lround(left - 0.5 * upi)), y), 0, 0.5) << "past the band";
    QDir::setCurrent(oldCurrent);
}

} // namespace
