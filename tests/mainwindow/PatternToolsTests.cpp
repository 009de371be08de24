// The window's pattern tool window: made with the window, reached by the
// editor and the library code, and previewing patterns with the relief view.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBoardHost.h"

#include "library/dialogs/ColWidget.h"
#include "library/dialogs/PatternPreview.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/PatternToolsPreview.h"
#include "patterns/Pattern.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Drives the pattern tool window through a built main form, then tests the preview by itself. The
// form tests go through form.sideDock(), which hands out the same tool window that the board host
// and the panel lookup refer to. Rendering is checked by handing the tool window a generated
// height map, waiting for a new snapshot and counting the bright pixels in its label. Waits are
// needed because the preview and its snapshots appear only while events are processed.
Pattern pyramid(int side)
{
    // Widening side first makes the product size_t arithmetic. Cells are stored row by row, and
    // each height is 1 plus the distance to the nearest edge: for side 48 the border is 1 and the
    // middle 24.
    std::vector<float> heights(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            heights[size_t(y) * side + x] = 1.0f + float(std::min({x, y, side - 1 - x, side - 1 - y}));
    return Pattern(QStringLiteral("Pyramid"), side, side, heights.data(), 0, 0, 0, 0, 0);
}

// Pixels that are not the background's black.
int litPixels(const QImage& image)
{
    // A null image has zero width and height, so it counts as 0 rather than failing here.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 16)
                ++lit;
    return lit;
}

} // namespace

TEST_F(MainFormTest, TheWindowMakesOnePatternToolWindowWithoutAParent)
{
    MainForm& form = build();
    PatternTools* tools = form.sideDock().patternTools();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->parent(), nullptr) << "the libraries panel embeds it";
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(form.boardHost().colWidget(), tools->colWidget());
    EXPECT_EQ(form.sideDock().panel(QLatin1String(SideDockController::PatternToolsKey)), tools);
    EXPECT_TRUE(bool(PatternPreview::factory()));

    // QPointer clears itself when its object is destroyed; after the reset, neither tools nor form
    // may be dereferenced.
    QPointer<PatternTools> gone(tools);
    m_form.reset();
    EXPECT_TRUE(gone.isNull()) << "it goes with the window";
}

TEST_F(MainFormTest, ARegisteredPatternToolFactoryIsUsedInstead)
{
    QPointer<PatternTools> made;
    // Registration has to precede build(), because the factory is expected to have run by the time
    // build() returns.
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::PatternToolsKey), [&](MainForm&, QWidget*) -> QObject* {
            made = new PatternTools(nullptr);
            return made;
        });
    MainForm& form = build();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(form.sideDock().patternTools(), made.data());
}

TEST_F(MainFormTest, ThePreviewDrawsTheChosenPatternWithoutTexture)
{
    MainForm& form = build();
    PatternTools* tools = form.sideDock().patternTools();
    ASSERT_NE(tools, nullptr);
    form.show();
    tools->resize(300, 400);
    tools->show();
    ASSERT_TRUE(QTest::qWaitFor([tools] { return tools->preview() != nullptr; }, 10000));
    auto* preview = dynamic_cast<PatternToolsPreview*>(tools->preview());
    ASSERT_NE(preview, nullptr) << "made by the window's factory";
    EXPECT_EQ(preview->objectName(), QStringLiteral("PatternTool"));

    // Taken before the selection, so a snapshot made earlier cannot satisfy the wait below.
    const int before = tools->snapshotCount;
    tools->setSelected(pyramid(48));
    ASSERT_TRUE(QTest::qWaitFor(
        [tools, before] { return tools->snapshotCount > before && !tools->label()->pixmap().isNull(); }, 10000));
    EXPECT_GT(litPixels(tools->label()->pixmap().toImage()), 100) << "the pyramid shows";

    // An empty pattern leaves an empty view.
    preview->setPattern(Pattern(QString()));
    EXPECT_EQ(preview->pattern().body, nullptr);
}

TEST(PatternToolsPreview, NoDrawingContextGivesNoPixmap)
{
    ViewArea area(nullptr, "area");
    auto* preview = static_cast<PatternToolsPreview*>(PatternToolsPreview::create(&area, "Unshown"));
    // The preview is passed twice because it serves as both the widget and the view object.
    area.setChild(preview, preview);
    EXPECT_EQ(preview->widget(), preview);
    EXPECT_EQ(preview->viewObject(), static_cast<ViewObject*>(preview));
    EXPECT_TRUE(preview->renderPixmap(64, 64).isNull());
}
