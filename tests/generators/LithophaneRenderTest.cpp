// A lithophane carves thick where the photograph is dark and thin where it
// is light: a black and a white pixel through the whole preparation; and a
// plaque's picture rendered over its background.
#include "generators/Lithophane.h"
#include "generators/PictureCarving.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "patterns/Pattern.h"
#include "render/BoardRenderer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

class LithophaneRender : public ::testing::Test {
protected:
    QTemporaryDir work;
    QString oldCurrent;
    void SetUp() override
    {
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))));
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
        BoardRenderer::install();
    }
    void TearDown() override { QDir::setCurrent(oldCurrent); }
};

// The carved depth in board units at a point given in inches.
double depthAt(Board& board, double xIn, double yIn)
{
    const FaceGrid& g = board.grids[0];
    const double upi = board.unitsPerInch();
    const int s = board.resolutionShift;
    const int j = int(xIn * upi) >> s, i = int(yIn * upi) >> s;
    return g.z[qsizetype(i) * g.columns() + j] / 16.0;
}

} // namespace

TEST_F(LithophaneRender, BlackStaysFullThicknessWhiteIsCarvedDeepest)
{
    // Black on the left half, white on the right: the relief's cells are
    // sampled between their neighbours, so each tone gets room of its own.
    QImage image(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, x < 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    Pattern picture;
    picture.importImage(image, QStringLiteral("Photo"));
    const Pattern prepared = Lithophane::contrast(Lithophane::despeckle(picture), 1.0);

    Lithophane::Spec spec;
    spec.widthIn = 4;
    spec.heightIn = 6;
    spec.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> board(Lithophane::buildBoard(prepared, spec));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->faceDepthUnits(0), 32);
    board->render(Board::Face0, false, nullptr);
    // The 8 x 4 picture fills a 4 x 2 in band across the middle.
    EXPECT_NEAR(depthAt(*board, 1, 3), 0, 0.5);
    EXPECT_NEAR(depthAt(*board, 3, 3), 16, 0.5);
    EXPECT_EQ(depthAt(*board, 3, 1), 0); // below the picture: the panel is not carved
}

TEST_F(LithophaneRender, APlacedPictureStandsOnItsBackground)
{
    // An 8 x 10 plaque with a 1 in border: the opening is cut 1/4 in down
    // (the background) and the picture's relief rises from that floor to
    // the top surface.
    PictureCarving::Spec spec;
    spec.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> board(PictureCarving::buildBoard(spec));
    ASSERT_TRUE(board);
    const int w = 60, h = 80;
    std::vector<float> g(size_t(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            g[size_t(r) * w + c] = c < w / 2 ? 1000.0f : 1.0f;
    const Pattern relief(QString(), w, h, g.data(), 16384, 0, 0, 0, 0);
    ASSERT_TRUE(PictureCarving::placeRelief(board.get(), spec, relief));
    board->render(Board::Face0, false, nullptr);

    const double floor = spec.carveDepthIn * board->unitsPerInch();
    const double high = depthAt(*board, 3, 5), low = depthAt(*board, 6, 5);
    EXPECT_NEAR(high, 0, 0.5) << "the picture's high half reaches the top surface";
    EXPECT_NEAR(low, floor, 1) << "its low half lies on the background floor";
    EXPECT_EQ(depthAt(*board, 0.25, 5), 0) << "the border stays uncut";
}
