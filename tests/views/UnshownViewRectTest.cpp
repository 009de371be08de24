// A GL view not shown yet has no context, so the driver has no matrices to
// give: the views whose rectangle is the driver's projection answer an empty
// one until then, and their host fits to nothing rather than to garbage.
#include "TestView.h"

#include "patterns/Pattern.h"
#include "views/PatternWin.h"
#include "widgets/ViewArea.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A turned box of 40 x 20 x 4 units, its rectangle projected by the driver.
class BoxView : public TestView {
public:
    using TestView::TestView;
    QRect objectRect(float scale, int dx, int dy) override
    {
        return arcBallScreenRect(scale, dx, dy, {{0, 0, 0}, {-20, -10, -2}, {20, 10, 2}});
    }
};

Pattern ramp(int n)
{
    std::vector<float> v(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            v[size_t(y) * n + x] = float(x) / float(n) * Pattern::FullScale;
    return Pattern(QStringLiteral("Ramp"), n, n, v.data(), int(Pattern::FullScale), 0, 0, n, false);
}

} // namespace

TEST(UnshownView, AnswersAnEmptyRectangleUntilItsContextExists)
{
    const Pattern pattern = ramp(32);
    const struct {
        const char* label;
        std::function<GLWin*(ViewArea*)> make;
    } cases[] = {
        {"pattern preview",
         [&pattern](ViewArea* area) {
             auto* view = new PatternWin(area, "preview");
             view->setPattern(pattern);
             return view;
         }},
        {"turned box", [](ViewArea* area) { return new BoxView(area); }},
    };
    for (const auto& c : cases) {
        ViewArea area;
        area.resize(300, 200);
        GLWin* view = c.make(&area);
        area.setChild(view, view);
        area.updateArea(false);
        for (const float scale : {1.0f, 0.001f, 1e6f})
            EXPECT_FALSE(view->objectRect(scale, 0, 0).isValid()) << c.label << " at " << scale;
        area.childResize(nullptr);
        EXPECT_EQ(area.currentScale(), 0.0f) << c.label;
        EXPECT_EQ(area.panX(), 0) << c.label;
        EXPECT_EQ(area.maxPanX(), 0) << c.label;

        // Shown, the same view answers its projection.
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area)) << c.label;
        view->grabFramebuffer();
        ASSERT_TRUE(view->hasContext()) << c.label;
        const QRect shown = view->objectRect(1.0f, 0, 0);
        EXPECT_TRUE(shown.isValid()) << c.label;
        EXPECT_LT(shown.width(), 1000) << c.label;
        area.childResize(nullptr);
        EXPECT_GT(area.currentScale(), 0.0f) << c.label;
    }
}

// Projected bounds too far for a widget coordinate are held within it, and
// bounds that are not numbers give no rectangle.
TEST(UnshownView, WindowBoundsBeyondTheIntRangeAreHeld)
{
    const double huge = 1e300, nan = std::nan("");
    const QRect held = GLWin::windowRect(-huge, huge, -huge, huge, 100, true);
    ASSERT_TRUE(held.isValid());
    EXPECT_LT(held.left(), -100'000'000);
    EXPECT_GT(held.right(), 100'000'000);
    EXPECT_LE(qint64(held.right()) - held.left(), qint64(500'000'000));
    EXPECT_FALSE(GLWin::windowRect(0, nan, 0, 10, 100, false).isValid());
    EXPECT_FALSE(GLWin::windowRect(0, 10, -std::numeric_limits<double>::infinity(), 10, 100, true).isValid());
    EXPECT_EQ(GLWin::windowRect(10.4, 20.6, 5.2, 30.7, 100, true), QRect(QPoint(10, 68), QPoint(21, 94)));
    EXPECT_EQ(GLWin::windowRect(10.4, 20.6, 5.2, 30.7, 100, false), QRect(QPoint(10, 68), QPoint(20, 93)));
}
