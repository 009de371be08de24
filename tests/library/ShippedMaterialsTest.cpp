/*
 * Writes the shipped material and surface collections to a temporary folder, opens them again
 * through LibraryCollection and compares what comes back with the tables the writers use. The
 * check therefore covers the whole path from recipe or shape through the stored row to a loaded
 * item that can draw relief. Items are loaded in two stages: c->item gives name, description and
 * flags, and itemLoadDetail must succeed before the material, style or fill of a surface is
 * examined. The remaining tests check the ranges of the recipe values and what a rewrite or a
 * failed write leaves on disk.
 */
#include "library/LibraryCollection.h"
#include "library/ShippedMaterials.h"
#include "patterns/CollectionItem.h"
#include "patterns/Material.h"
#include "patterns/Surface.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class ShippedMaterialsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Closes the current collection while dir still exists, also when a failed assertion ended the
    // test before its own close.
    void TearDown() override { LibraryCollection::closeCurrent(); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(ShippedMaterialsTest, EveryRecipeIsStoredAsAReadOnlyMaterialInOneCategory)
{
    const QString file = path("materials.src");
    QString error;
    ASSERT_TRUE(ShippedMaterials::writeCollection(file, &error)) << qPrintable(error);
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(QFile::exists(file + ".part"));

    LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(file), false);
    ASSERT_NE(c, nullptr);
    int category = -1;
    // Looks for a category directly below the root with the expected name. Id 0 is the root
    // itself, so the start value -1 and the check for more than 0 tell a missing category from a
    // found one.
    for (int id : c->categoryList())
        if (id != 0 && c->catName(id) == QLatin1String(ShippedMaterials::categoryName) && c->catParent(id) == 0)
            category = id;
    ASSERT_GT(category, 0);
    const QList<int> ids = c->itemList(category);
    ASSERT_EQ(ids.size(), ShippedMaterials::recipes().size());
    // The list without an argument covers the whole collection, so equal sizes mean that no item
    // was stored elsewhere.
    EXPECT_EQ(c->itemList().size(), ids.size()) << "nothing outside the category";

    // Items are paired with recipes by position, so this also checks that the category lists its
    // items in recipe order.
    int i = 0;
    for (const ShippedMaterials::Recipe& r : ShippedMaterials::recipes()) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CollectionItem> item(c->item(ids[i++]));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->itemIsA("Material"));
        EXPECT_EQ(item->itemName, QString::fromUtf8(r.name));
        EXPECT_EQ(item->itemDesc, QString::fromUtf8(r.desc));
        EXPECT_TRUE(item->readOnly);
        // The static_cast relies on the itemIsA assertion above, which ends the test for any other
        // kind of item.
        auto* surface = static_cast<Surface*>(item.get());
        ASSERT_TRUE(item->itemLoadDetail());
        ASSERT_NE(surface->material, nullptr);
        const Material expected(r.gridHDensity, r.gridVDensity, r.octaves, r.useNoiseSmoothing, r.persistence,
                                r.threshold, r.scale, r.blur, r.useCosFilter);
        EXPECT_TRUE(*surface->material == expected);
        // Each one makes relief: a texture of nothing would carve nothing.
        EXPECT_FALSE(surface->thumb(true).isNull());
    }
    c->close();
}

// Checks the table itself, without writing a file. The threshold range is half open: 0 is allowed,
// 1 is not.
TEST_F(ShippedMaterialsTest, RecipesAreWithinWhatAMaterialRecordAccepts)
{
    QStringList names;
    for (const ShippedMaterials::Recipe& r : ShippedMaterials::recipes()) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(names.contains(QString::fromUtf8(r.name))) << "names are unique";
        names << QString::fromUtf8(r.name);
        EXPECT_GT(r.gridHDensity, 0);
        EXPECT_LE(r.gridHDensity, Material::maxDensity);
        EXPECT_GT(r.gridVDensity, 0);
        EXPECT_LE(r.gridVDensity, Material::maxDensity);
        EXPECT_GE(r.octaves, 1);
        EXPECT_LE(r.octaves, 10);
        EXPECT_GE(r.scale, 1);
        EXPECT_GE(r.blur, 0);
        EXPECT_LE(r.blur, 20);
        EXPECT_GE(r.threshold, 0);
        EXPECT_LT(r.threshold, 1);
    }
    EXPECT_GE(names.size(), 3);
}

// The file first holds bytes that are no collection, so a good open afterwards shows that it was
// replaced and not added to. The second half writes into a folder that does not exist: the call
// must return false, fill in the error text and leave neither the target nor a ".part" file.
TEST_F(ShippedMaterialsTest, RewritingReplacesTheFileAndAFailedWriteLeavesNothing)
{
    const QString file = path("materials.src");
    {
        QFile junk(file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a collection");
    }
    ASSERT_TRUE(ShippedMaterials::writeCollection(file));
    LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(file), false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->itemList().size(), ShippedMaterials::recipes().size());
    c->close();
    LibraryCollection::closeCurrent();

    const QString missing = path("no such folder/materials.src");
    QString error;
    EXPECT_FALSE(ShippedMaterials::writeCollection(missing, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(missing + ".part"));
}

TEST_F(ShippedMaterialsTest, TheShippedSurfacesAreContoursAndTexturesWithTheirPreviews)
{
    const QString file = path("surfaces.mpn");
    QString error;
    ASSERT_TRUE(ShippedSurfaces::writeCollection(file, &error)) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(file + ".part"));

    LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(file), false);
    ASSERT_NE(c, nullptr);
    // Maps the names of top-level categories to their ids, leaving out the root and anything
    // nested.
    QHash<QString, int> categories;
    for (int id : c->categoryList())
        if (id != 0 && c->catParent(id) == 0)
            categories.insert(c->catName(id), id);
    ASSERT_TRUE(categories.contains(ShippedSurfaces::contourCategory));
    ASSERT_TRUE(categories.contains(ShippedSurfaces::textureCategory));

    const struct {
        const char* category;
        const char* kind;
    } kinds[] = {{ShippedSurfaces::contourCategory, "Contour"}, {ShippedSurfaces::textureCategory, "Texture"}};
    // Sums the items of both kinds. Comparing the sum with the whole collection shows that nothing
    // lies outside the two categories, and comparing it with shapes() that none was dropped.
    int all = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const QList<int> ids = c->itemList(categories.value(k.category));
        EXPECT_GE(ids.size(), 6);
        all += int(ids.size());
        // Starts empty for each kind, so a style may occur once among the contours and once among
        // the textures.
        QList<int> styles;
        for (int id : ids) {
            std::unique_ptr<CollectionItem> item(c->item(id));
            ASSERT_NE(item, nullptr);
            SCOPED_TRACE(item->itemName.toStdString());
            EXPECT_TRUE(item->itemIsA(k.kind));
            EXPECT_TRUE(item->readOnly);
            EXPECT_FALSE(item->itemDesc.isEmpty());
            // The stored preview, as the dialog's list shows it: not flat.
            const QImage preview = item->itemThumb();
            ASSERT_FALSE(preview.isNull());
            // Counts the distinct pixel colours; a flat preview would have a single one.
            QSet<QRgb> shades;
            for (int y = 0; y < preview.height(); ++y)
                for (int x = 0; x < preview.width(); ++x)
                    shades.insert(preview.pixel(x, y));
            EXPECT_GT(shades.size(), 6);
            ASSERT_TRUE(item->itemLoadDetail());
            auto* surface = static_cast<Surface*>(item.get());
            EXPECT_FALSE(styles.contains(surface->style)) << "each a shape of its own";
            styles << surface->style;
            EXPECT_GT(surface->interval, 0);
            // Its relief over a 2 x 2 inch region rises and falls.
            std::vector<float> grid(64 * 64);
            // 64 samples at 32 to the inch give the 2 inch side.
            surface->fill(grid.data(), 64, 64, 32, 0, 0, nullptr);
            const auto [low, high] = std::minmax_element(grid.begin(), grid.end());
            EXPECT_GT(*high - *low, 1e5f);
        }
    }
    EXPECT_EQ(c->itemList().size(), all) << "nothing outside the two categories";
    EXPECT_EQ(all, ShippedSurfaces::shapes().size());
    c->close();
}

} // namespace
