// The templates the program ships, as hb-templates builds them: the scan
// finds each with its manifest, the packed one reads whole, and each picture
// is there.
#include "TemplateFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Shipped, TheCatalogueListsTheShippedTemplates)
{
    const QList<TemplateInfo> list =
        TemplateCatalog::scanFolders(QStringLiteral(HB_SHIPPED_TEMPLATES_DIR), QStringLiteral("/nonexistent"));
    QStringList names;
    for (const TemplateInfo& t : list) {
        names << t.category + QLatin1Char('/') + t.name;
        EXPECT_TRUE(TemplateCatalog::hasThumbnail(t)) << t.name.toStdString();
        EXPECT_FALSE(TemplateCatalog::thumbnail(t).isNull()) << t.name.toStdString();
        EXPECT_FALSE(t.isUser);
    }
    EXPECT_EQ(names, QStringList({"Fence/Garden Fence", "Plaques/Ripple Plaque", "Sign/House Number", "Sign/Welcome"}));
    EXPECT_EQ(TemplateCatalog::categories(list).first(), QStringLiteral("Sign"));

    const auto welcome = std::find_if(list.begin(), list.end(), [](const TemplateInfo& t) { return t.name == "Welcome"; });
    ASSERT_NE(welcome, list.end());
    EXPECT_FALSE(welcome->packedPath.isEmpty());
    EXPECT_EQ(TemplateCatalog::formatSize(*welcome), QStringLiteral("12 x 8 x 0.75\""));
    Board* board = nullptr;
    QString error;
    ASSERT_TRUE(TemplateCatalog::readFile(welcome->packedPath, nullptr, nullptr, &board, error)) << error.toStdString();
    std::unique_ptr<Board> owned(board);
    EXPECT_EQ(board->faceWidthUnits(0), 12 * 128);
    // The lettering is free to change, the border is locked.
    for (CarvingNode* n : board->rootList(0))
        EXPECT_EQ(n->locked, !TemplateCatalog::isPersonalisable(n)) << n->name.toStdString();

    const auto fence = std::find_if(list.begin(), list.end(), [](const TemplateInfo& t) { return t.name == "Garden Fence"; });
    ASSERT_NE(fence, list.end());
    EXPECT_EQ(fence->generator, QStringLiteral("fence"));
    EXPECT_TRUE(fence->projectPath.isEmpty());
    TemplateInfo copy = *fence;
    EXPECT_FALSE(TemplateCatalog::exportFile(copy, QStringLiteral("/tmp/never.tvt"), error));
}

} // namespace
