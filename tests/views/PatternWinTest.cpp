// The pattern preview: its depth rule, the empty view, outline patterns, the
// object point under a pixel, and the store thumbnail.
#include "views/PatternWin.h"

#include "patterns/Pattern.h"
#include "widgets/ViewArea.h"

#include <QTest>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks PatternWin with small patterns made in memory; pyramid() gives an n x n height field that
// peaks in the middle and falls to zero at the first row and column. The view tests put a
// PatternWin into a shown ViewArea, hand it a pattern and draw with renderPixmap(), so they need
// not wait for a paint event before checking. The depth rule and the store thumbnail are static
// functions, tested without a view of their own.
Pattern pyramid(int n)
{
    std::vector<float> v(size_t(n) * n);
    // For n = 16 the middle is (8, 8) and gets 8 / 8 of FullScale, column 0 gets 0 and column 15
    // at most 1 / 8. n must be at least 2, since n / 2 is the divisor.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            v[size_t(y) * n + x] =
                float(n / 2 - std::max(std::abs(x - n / 2), std::abs(y - n / 2))) / (n / 2) * Pattern::FullScale;
    return Pattern(QStringLiteral("Pyramid"), n, n, v.data(), int(Pattern::FullScale), 0, 0, n, false);
}

} // namespace

TEST(PatternView, DepthFromRiseAndResolution)
{
    Pattern p = pyramid(16);
    p.detach();
    p.body->resolution = 1;
    // The expected depths fit rise times resolution, rounded: 0.4 becomes 0, which gives way to
    // 25, and 0.6 becomes 1. Further down, 0.25 * 128 gives 32.
    p.body->rise = 0.4f;
    EXPECT_EQ(PatternWin::depthOf(p), 25);
    p.body->rise = 0.6f;
    EXPECT_EQ(PatternWin::depthOf(p), 1);
    p.body->rise = 0.25f;
    p.body->resolution = 128;
    EXPECT_EQ(PatternWin::depthOf(p), 32);
    EXPECT_EQ(PatternWin::depthOf(Pattern()), 25);
}

TEST(PatternView, EmptyAndOutlinePatternsDrawNothingCompletely)
{
    ViewArea area;
    area.resize(200, 200);
    auto* view = new PatternWin(&area, "preview");
    area.setChild(view, view);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    Pattern p = pyramid(32);
    view->updatePattern(&p);
    EXPECT_EQ(view->pattern().width(), 32);
    view->updatePattern(nullptr);
    EXPECT_EQ(view->pattern().body, nullptr);
    GLWin::Capture c;
    view->setCapture(&c);
    view->renderPixmap(0, 0);
    EXPECT_TRUE(c.batches.empty());
    // An outline pattern shows no surface.
    p.detach();
    p.body->renderMode = Pattern::Outline;
    view->setPattern(p);
    // Assigning a new Capture empties the same object, so the pointer handed to the view stays
    // valid.
    c = GLWin::Capture();
    view->renderPixmap(0, 0);
    view->setCapture(nullptr);
    for (const auto& b : c.batches)
        EXPECT_NE(b.mode, unsigned(GL_TRIANGLE_STRIP));
}

TEST(PatternView, ObjectCoordAnswersTheCellUnderThePixel)
{
    ViewArea area;
    area.resize(200, 200);
    auto* view = new PatternWin(&area, "preview");
    area.setChild(view, view);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    Pattern flat(QStringLiteral("Flat"), 64, 64, std::vector<float>(64 * 64, 0.0f).data(), 1, 0, 0, 64, false);
    view->setPattern(flat);
    area.resetView();
    view->renderPixmap(0, 0);
    // The middle of the reset view looks at the middle of the 64 x 64 pattern, cell 32; one cell
    // of rounding is allowed.
    const ViewObject::ObjectPoint o = view->objectCoord(view->viewWidth() / 2, view->viewHeight() / 2);
    ASSERT_TRUE(o.hit);
    EXPECT_NEAR(o.x, 32, 1);
    EXPECT_NEAR(o.y, 32, 1);
}

TEST(PatternView, StoreThumbnailKeepsTheViewSettings)
{
    // The settings are the process's: the views of later tests get theirs back.
    struct Kept {
        decltype(GLWin::_lightPos) light = GLWin::_lightPos;
        decltype(GLWin::_ambientLight) ambient = GLWin::_ambientLight;
        decltype(GLWin::_perspectiveLevel) perspective = GLWin::_perspectiveLevel;
        // The destructor also runs when an ASSERT leaves the test early.
        ~Kept()
        {
            GLWin::_lightPos = light;
            GLWin::_ambientLight = ambient;
            GLWin::_perspectiveLevel = perspective;
        }
    } kept;
    GLWin::_lightPos = 5;
    GLWin::_ambientLight = 4;
    GLWin::_perspectiveLevel = 7;
    // A size of 0 gives 1000 x 1000.
    const QImage empty = PatternWin::renderStoreThumb(Pattern(), 0);
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty.size(), QSize(1000, 1000));
    EXPECT_EQ(empty.format(), QImage::Format_RGB32);
    EXPECT_EQ(empty.pixel(10, 10), qRgb(0, 0, 0));
    const QImage image = PatternWin::renderStoreThumb(pyramid(64), 200);
    ASSERT_EQ(image.size(), QSize(200, 200));
    int lit = 0;
    for (int y = 0; y < 200; y += 4)
        for (int x = 0; x < 200; x += 4)
            lit += image.pixel(x, y) != qRgb(0, 0, 0);
    // The loops sample 50 x 50 = 2500 points; more than 50 of them must not be black.
    EXPECT_GT(lit, 50);
    EXPECT_EQ(GLWin::_lightPos, 5);
    EXPECT_EQ(GLWin::_ambientLight, 4);
    EXPECT_EQ(GLWin::_perspectiveLevel, 7);
}
