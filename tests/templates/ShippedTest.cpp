// The templates the program ships, as hb-templates builds them: the scan
// finds each with its manifest, the packed one reads whole, and each picture
// is there.
#include "TemplateFixtures.h"

#include "curves/SplineOutlineProvider.h"
#include "patterns/Pattern.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternOutlineProvider.h"
#include "render/BoardRenderer.h"
#include "shapes/ShapeSurfaces.h"

#include <QFont>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the built template folder as a user would meet it: the list and its order, the pictures,
// one packed template in full and one that has no project.
TEST(Shipped, TheCatalogueListsTheShippedTemplates)
{
    // The lettering's text and its puff are read through the curve layer and
    // the shapes' surface kinds, as start-up installs them.
    SplineOutlineProvider::installSplineOutlines();
    ShapeSurfaces::install();
    // The second folder is the user's; a path that does not exist keeps the list to the shipped
    // ones, so isUser must be false for each.
    const QList<TemplateInfo> list =
        TemplateCatalog::scanFolders(QStringLiteral(HB_SHIPPED_TEMPLATES_DIR), QStringLiteral("/nonexistent"));
    QStringList names;
    for (const TemplateInfo& t : list) {
        names << t.category + QLatin1Char('/') + t.name;
        EXPECT_TRUE(TemplateCatalog::hasThumbnail(t)) << t.name.toStdString();
        EXPECT_FALSE(TemplateCatalog::thumbnail(t).isNull()) << t.name.toStdString();
        EXPECT_FALSE(t.isUser);
    }
    // The order counts as well: the scan sorts by category and then by name.
    EXPECT_EQ(names, QStringList({"Fence/Garden Fence", "Plaques/Ripple Plaque", "Sign/House Number", "Sign/Welcome"}));
    // categories puts Sign at the front although the scan lists Fence first, so its order is not
    // simply that of the list.
    EXPECT_EQ(TemplateCatalog::categories(list).first(), QStringLiteral("Sign"));

    const auto welcome = std::find_if(list.begin(), list.end(), [](const TemplateInfo& t) { return t.name == "Welcome"; });
    ASSERT_NE(welcome, list.end());
    EXPECT_FALSE(welcome->packedPath.isEmpty());
    // The sizes lose their trailing zeros, and the inch mark stands once, at the end.
    EXPECT_EQ(TemplateCatalog::formatSize(*welcome), QStringLiteral("12 x 8 x 0.75\""));
    Board* board = nullptr;
    QString error;
    ASSERT_TRUE(TemplateCatalog::readFile(welcome->packedPath, nullptr, nullptr, &board, error)) << error.toStdString();
    std::unique_ptr<Board> owned(board);
    EXPECT_EQ(board->faceWidthUnits(0), 12 * 128);
    // The lettering is free to change, the border is locked.
    for (CarvingNode* n : board->rootList(0))
        EXPECT_EQ(n->locked, !TemplateCatalog::isPersonalisable(n)) << n->name.toStdString();

    // The fence is made by a generator, so it has no project path, and an export has nothing to
    // pack and must be refused.
    const auto fence = std::find_if(list.begin(), list.end(), [](const TemplateInfo& t) { return t.name == "Garden Fence"; });
    ASSERT_NE(fence, list.end());
    EXPECT_EQ(fence->generator, QStringLiteral("fence"));
    EXPECT_TRUE(fence->projectPath.isEmpty());
    TemplateInfo copy = *fence;
    EXPECT_FALSE(TemplateCatalog::exportFile(copy, QStringLiteral("/tmp/never.tvt"), error));
}

// The cells of the lettering's box that its render raised above the face.
long raisedUnder(Board* board, Carving* lettering)
{
    board->setFullResPreview(false, false);
    board->render(false, false);
    // Rendering runs in tasks, so the depths may be read only after these have finished.
    board->waitTasks();
    double x = 0, y = 0, w = 0, h = 0;
    lettering->dimensions(&x, &y, &w, &h);
    // The cell near the corner serves as the level of the bare face, which holds as long as no
    // carving reaches it.
    const float surface = board->cellDepth(0, 1, 1);
    long n = 0;
    // The box is cut to whole cells, and a cell counts as soon as its depth differs from the
    // face's.
    for (int j = int(y); j < int(y + h); ++j)
        for (int i = int(x); i < int(x + w); ++i)
            n += board->cellDepth(0, i, j) != surface;
    return n;
}

// Follows the lettering from the packed file to rendered cells, then replaces its word and renders
// again. This shows that the text and font were stored, not just a finished shape.
TEST(Shipped, TheWelcomeSignsLetteringIsTextThatRendersAndIsRetyped)
{
    SplineOutlineProvider::installSplineOutlines();
    ShapeSurfaces::install();
    // This test renders, so it needs the renderer as well as the curve layer and the surface
    // kinds.
    BoardRenderer::install();
    Board* read = nullptr;
    QString error;
    ASSERT_TRUE(TemplateCatalog::readFile(QStringLiteral(HB_SHIPPED_TEMPLATES_DIR) + "/Sign/welcome.tvt", nullptr,
                                          nullptr, &read, error))
        << error.toStdString();
    std::unique_ptr<Board> board(read);
    Carving* lettering = nullptr;
    // The carving is found by its node name, which the shipped file must therefore keep; the cast
    // relies on that node being a carving.
    for (CarvingNode* n : board->rootList(0))
        if (n->name == QLatin1String("WELCOME"))
            lettering = static_cast<Carving*>(n);
    ASSERT_NE(lettering, nullptr);
    // body, its text and its font are pointers that may be unset, so each is checked before it is
    // followed.
    ASSERT_TRUE(lettering->pattern.body);
    ASSERT_TRUE(lettering->pattern.body->hasText());
    EXPECT_EQ(*lettering->pattern.body->text, QStringLiteral("WELCOME"));
    const long word = raisedUnder(board.get(), lettering);
    EXPECT_GT(word, 10000) << "the packed text renders once read back";

    // Retyped as the text tool does it: the new word in the same font.
    ASSERT_TRUE(lettering->pattern.body->font);
    const QFont font = *lettering->pattern.body->font;
    std::unique_ptr<PatternOutline> outline(PatternOutlineProvider::installed()->generateGlyphs(
        QStringLiteral("HOME"), {}, font.family(), 96, 700, QString(), false, false, lettering->pattern.body->align, 0));
    ASSERT_TRUE(outline);
    // The pattern gets a plain pointer while the unique_ptr keeps the outline, which therefore
    // lives until the end of the test.
    Pattern home(QStringLiteral("Text"), QStringLiteral("HOME"), outline.get(), {}, font, lettering->pattern.body->align,
                 0, Pattern::Raster, true);
    ASSERT_TRUE(lettering->setTextPattern(home));
    EXPECT_EQ(*lettering->pattern.body->text, QStringLiteral("HOME"));
    // The box is asked for again inside the call, so it is the new word's. Four letters cover
    // fewer cells than seven, hence the lower bar.
    EXPECT_GT(raisedUnder(board.get(), lettering), 5000);
}

} // namespace
