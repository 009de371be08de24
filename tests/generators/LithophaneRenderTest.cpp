// A lithophane carves thick where the photograph is dark and thin where it
// is light: a black and a white pixel through the whole preparation, the
// flat panel through the view's backlit look, the cylinder wrapped round the
// rotary view's axis; and a plaque's picture rendered over its background.
#include "generators/Lithophane.h"
#include "generators/PictureCarving.h"

#include "LithophanePanels.h"
#include "bits/BitManager.h"
#include "board/Board.h"
#include "patterns/Pattern.h"
#include "render/BoardRenderer.h"
#include "views/BoardTestSupport.h"
#include "views/RotaryBoardWin.h"
#include "widgets/ViewArea.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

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

// A picture black on its left half and white on its right, prepared as the
// lithophane dialog prepares it.
Pattern halfBlackHalfWhite()
{
    QImage image(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, x < 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    Pattern picture;
    picture.importImage(image, QStringLiteral("Photo"));
    return Lithophane::contrast(Lithophane::despeckle(picture), 1.0);
}

bool isGrey(QRgb p, int level)
{
    return std::abs(qRed(p) - level) <= 1 && std::abs(qGreen(p) - level) <= 1 && std::abs(qBlue(p) - level) <= 1;
}

class RotaryView : public RotaryBoardWin {
public:
    RotaryView() : RotaryBoardWin(nullptr, "rotary") {}
    bool showAt(int w, int h)
    {
        resize(w, h);
        show();
        return QTest::qWaitForWindowExposed(this);
    }
    GLWin::Capture capture()
    {
        GLWin::Capture c;
        setGoodStepSize(1);
        setCapture(&c);
        renderPixmap(0, 0);
        setCapture(nullptr);
        return c;
    }
};

// The look and the rotary view: a light that leaves the look's own greys alone.
class LithophaneLook : public LithophaneRender {
protected:
    FakeHost host;
    void SetUp() override
    {
        LithophaneRender::SetUp();
        GLWin::_ambientLight = 2;
        GLWin::_lightPos = 0;
        GLWin::_perspectiveLevel = 3;
    }
    void TearDown() override
    {
        GLWin::_ambientLight = GLWin::_lightPos = GLWin::_perspectiveLevel = -1;
        LithophaneRender::TearDown();
    }
};

} // namespace

TEST_F(LithophaneRender, BlackStaysFullThicknessWhiteIsCarvedDeepest)
{
    // Black on the left half, white on the right: the relief's cells are
    // sampled between their neighbours, so each tone gets room of its own.
    const Pattern prepared = halfBlackHalfWhite();

    const Lithophane::Spec spec = lithophanepanels::flat(4, 6, QStringLiteral("K/L/M"));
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

TEST_F(LithophaneLook, TheFlatPanelGlowsWhereThePictureIsLight)
{
    const Lithophane::Spec spec = lithophanepanels::flat(4, 6, QStringLiteral("K/L/M"));
    std::unique_ptr<Board> board(Lithophane::buildBoard(halfBlackHalfWhite(), spec));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->faceDepthUnits(0), 32);
    board->render(Board::Face0, false, nullptr);

    ViewArea area;
    area.resize(600, 600);
    auto* view = new TestBoardWin;
    view->setParent(&area);
    view->notOwner = true;
    view->host = &area;
    view->setCubeShown(false);
    area.setChild(view, view);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    view->setBoard(board.get());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    view->makeCurrent();
    view->configureLithopaneShader(board->faceDepthUnits(0));
    ASSERT_NE(view->shader(), nullptr);
    view->setGoodStepSize(1);
    const QImage image = view->renderPixmap(0, 0).toImage().convertToFormat(QImage::Format_RGB32);

    // Along the middle row: the full-thickness half at the preview's dark
    // grey, the half carved 16 of 32 units at its light grey, dark first.
    const int y = image.height() / 2;
    std::vector<int> dark, light;
    for (int x = 0; x < image.width(); ++x) {
        if (isGrey(image.pixel(x, y), 102))
            dark.push_back(x);
        else if (isGrey(image.pixel(x, y), 179))
            light.push_back(x);
    }
    ASSERT_GT(dark.size(), 40u);
    ASSERT_GT(light.size(), 40u);
    const double darkMid = double(dark[dark.size() / 2]), lightMid = double(light[light.size() / 2]);
    EXPECT_LT(darkMid, lightMid);
    view->makeCurrent();
    view->disableShader();
    view->setBoard(nullptr);
    delete view;
}

TEST_F(LithophaneLook, TheCylinderWrapsRoundTheRotaryAxisWithItsReliefCutIn)
{
    const Lithophane::Spec spec = lithophanepanels::cylinder();
    std::unique_ptr<Board> board(Lithophane::buildBoard(halfBlackHalfWhite(), spec));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->faceWidthUnits(0), 1407);
    ASSERT_EQ(board->faceHeightUnits(0), 768);
    ASSERT_EQ(board->coreRadius, 224);
    board->render(Board::Face0, false, nullptr);

    RotaryView view;
    view.setBoard(board.get());
    ASSERT_TRUE(view.showAt(400, 400));
    const GLWin::Capture c = view.capture();
    std::vector<double> radii, angles;
    for (const auto& b : c.batches)
        if (b.mode == GL_TRIANGLE_STRIP || b.mode == GL_QUAD_STRIP)
            for (const auto& p : b.vertices) {
                const double dx = p[0] - 1407 / 2.0;
                radii.push_back(std::hypot(dx, double(p[2])));
                angles.push_back(std::atan2(double(p[2]), dx));
            }
    ASSERT_FALSE(radii.empty());
    const auto [lo, hi] = std::minmax_element(radii.begin(), radii.end());
    EXPECT_NEAR(*hi, 224, 1.0) << "the uncut surface";
    EXPECT_NEAR(*lo, 208, 1.0) << "the deepest cell, 16 units in";

    // Round the whole axis without a seam: columns 0 and 1406 meet one unit
    // step apart, like any other two neighbours.
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(),
                             [](double a, double b) { return std::abs(a - b) < 1e-7; }),
                 angles.end());
    double widest = 2 * M_PI - (angles.back() - angles.front());
    for (size_t i = 1; i < angles.size(); ++i)
        widest = std::max(widest, angles[i] - angles[i - 1]);
    const double step = 2 * M_PI / 1407;
    EXPECT_LT(widest, 1.5 * step);
    view.setBoard(nullptr);
}
