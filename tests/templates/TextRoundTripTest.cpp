// Lettering as the text tool makes it, saved in a packed template and read
// back: the face renders the same.
#include "TemplateFixtures.h"

#include "curves/SplineOutlineProvider.h"
#include "patterns/Pattern.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternOutlineProvider.h"
#include "render/BoardRenderer.h"

#include <QFont>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The face's heights, cell by cell.
std::vector<float> rendered(Board* board)
{
    // The cells are read after waitTasks, so they come from a finished render. They are stored row
    // by row: cell (x, y) lies at y * width + x, and two boards of equal size can be compared
    // index by index.
    board->setFullResPreview(false, false);
    board->render(false, false);
    board->waitTasks();
    std::vector<float> cells;
    for (int y = 0; y < board->faceHeightUnits(0); ++y)
        for (int x = 0; x < board->faceWidthUnits(0); ++x)
            cells.push_back(board->cellDepth(0, x, y));
    return cells;
}

// Counts the cells that differ from the surface in either direction. The comparison is exact, with
// no tolerance, so the surface must be a height taken from the same kind of render.
long raised(const std::vector<float>& cells, float surface)
{
    long n = 0;
    for (float c : cells)
        n += c != surface;
    return n;
}

TEST(TextRoundTrip, APackedTextCarvingRendersTheSameWhenReadBack)
{
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // The outline provider and the renderer are installed first, since the generateGlyphs call
    // below goes through installed() and rendered() needs a renderer.
    SplineOutlineProvider::installSplineOutlines();
    BoardRenderer::install();
    auto board = TemplateFixtures::plank();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(96);
    font.setWeight(QFont::Bold);
    const int align = int(Qt::AlignHCenter | Qt::AlignVCenter);
    // The size 96 and weight 700 restate what was set on the font above, and align is passed here
    // and to Pattern alike; change them together.
    std::unique_ptr<PatternOutline> outline(PatternOutlineProvider::installed()->generateGlyphs(
        QStringLiteral("OAK"), {}, font.family(), 96, 700, QString(), false, false, align, 0));
    ASSERT_TRUE(outline);
    Pattern text(QStringLiteral("Text"), QStringLiteral("OAK"), outline.get(), {}, font, align, 0, Pattern::Raster,
                 true);
    // The carving's box is computed from this size, so an empty outline would make the later
    // comparison meaningless.
    ASSERT_GT(text.width(), 0);
    text.body->rise = 0.125f;
    // Twice its own size, as the shipped lettering is placed.
    auto* c = new Carving(board.get(), 0, text, 3 * 128, 3 * 128, text.width() * 2.0, text.height() * 2.0, 0);
    c->setName(QStringLiteral("OAK"));
    const std::vector<float> before = rendered(board.get());
    // Cell (2, 2), near the corner of the face, stands for the untouched height. The same value
    // serves for both boards.
    const float surface = board->cellDepth(0, 2, 2);
    // The letters stand on about half of the carving's box.
    const long letters = raised(before, surface);
    // The box is twice the pattern's width and height, four times its area, so this bound is a
    // quarter of the box: well below the expected half, yet far above a few stray cells.
    EXPECT_GT(letters, long(c->pattern.width()) * c->pattern.height());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("oak.tvt"));
    QString error;
    TemplateInfo info = TemplateFixtures::welcome();
    ASSERT_TRUE(TemplateCatalog::writeFile(path, info, QByteArray(), board.get(), error)) << error.toStdString();
    Board* read = nullptr;
    ASSERT_TRUE(TemplateCatalog::readFile(path, nullptr, nullptr, &read, error)) << error.toStdString();
    // The board from readFile arrives as a raw pointer; taking it over here frees it when the test
    // ends.
    std::unique_ptr<Board> back(read);
    const std::vector<float> after = rendered(back.get());
    // The counts come first because they print usable numbers on failure. The full comparison
    // covers 1536 x 1024 cells and reports just true or false.
    EXPECT_EQ(raised(after, surface), raised(before, surface));
    EXPECT_TRUE(after == before);
}

} // namespace
