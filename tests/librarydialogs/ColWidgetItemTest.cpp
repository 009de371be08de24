/*
 * Checks the rows of the library list without a browser around them: how constructor numbers
 * become identities, how the read-only flag and the thumbnail reach the view, and how two rows
 * compare. Category rows come from the constructor without an image, pattern rows from the one
 * with it. Rows given a list are declared after it, so they are destroyed first and detach
 * themselves; in the other order the list would delete rows that live on the stack.
 */
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<DragList> browserList()
{
    auto list = std::make_unique<DragList>();
    list->setup(QAbstractItemView::SingleSelection, true, QHeaderView::ResizeToContents, "Name", "Collection",
                nullptr);
    return list;
}

QImage thumbnail()
{
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return image;
}

} // namespace

TEST(ColWidgetItem, IdentitiesTellCategoriesFromPatterns)
{
    auto list = browserList();
    ColWidgetItem category(list.get(), 0, 7, 3, "Borders", false, false);
    EXPECT_EQ(category.id, ListId(0, 7));
    EXPECT_EQ(category.parentId, ListId(0, 3));

    ColWidgetItem pattern(list.get(), 0, 11, 7, "Oak Leaf", thumbnail(), true, false);
    EXPECT_EQ(pattern.id, ListId(-1, 11)) << "library 0's patterns have group -1";
    EXPECT_EQ(pattern.parentId, ListId(0, 7));
    ColWidgetItem other(4, 2, 12, 7, "Acorn", QImage(), true, false);
    // The group is the bitwise complement of the library number: ~2 is -3. Being negative, it
    // cannot clash with a category of the same key, while the parent stays a plain category
    // identity.
    EXPECT_EQ(other.id, ListId(-3, 12));
    EXPECT_EQ(other.parentId, ListId(2, 7));
    EXPECT_EQ(other.text(0), "Acorn");
    EXPECT_EQ(other.data(0, Qt::ToolTipRole).toString(), "Acorn");
}

TEST(ColWidgetItem, ReadOnlyDecidesWhetherTheNameIsEditable)
{
    auto list = browserList();
    ColWidgetItem item(list.get(), 0, 1, 0, "Mine", true, false);
    EXPECT_FALSE(item.flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(item.flags() & Qt::ItemIsDragEnabled);
    item.changeReadOnly(false);
    EXPECT_TRUE(item.flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(item.readOnly);
}

TEST(ColWidgetItem, ThumbnailBecomesTheIcon)
{
    auto list = browserList();
    ColWidgetItem with(list.get(), 0, 1, 0, "A", thumbnail(), true, false);
    EXPECT_EQ(with.data(0, Qt::DecorationRole).value<QPixmap>().size(), QSize(10, 8));
    ColWidgetItem without(list.get(), 0, 2, 0, "B", QImage(), true, false);
    EXPECT_FALSE(without.data(0, Qt::DecorationRole).isValid());
}

TEST(ColWidgetItem, CompareOrdersMyPatternsThenCategoriesThenPatterns)
{
    auto list = browserList();
    ColWidgetItem mine(list.get(), 0, 1, 0, "My Patterns", false, false);
    ColWidgetItem category(list.get(), 0, 2, 0, "Borders", false, false);
    ColWidgetItem pattern(list.get(), 0, 3, 2, "Oak", QImage(), true, false);
    ColWidgetItem another(list.get(), 0, 4, 2, "Elm", QImage(), true, false);

    EXPECT_LT(mine.compare(&category, 0, true), 0);
    EXPECT_GT(category.compare(&mine, 0, true), 0);
    // The ranking of the kinds holds in descending order too; between two patterns the direction
    // flips the sign.
    EXPECT_LT(category.compare(&pattern, 1, false), 0);
    EXPECT_GT(pattern.compare(&category, 1, false), 0);
    EXPECT_EQ(pattern.compare(&pattern, 0, true), 0);
    const int ascending = pattern.compare(&another, 0, true);
    EXPECT_NE(ascending, 0);
    EXPECT_EQ(pattern.compare(&another, 0, false), -ascending);
    EXPECT_EQ(another.compare(&pattern, 0, true), -ascending);
}
