// The category browser over the default collection in the library folder.
#include "ScriptedLibraryPrompts.h"

#include "core/TykSettings.h"
#include "library/LibraryCollection.h"
#include "library/LibraryUpgrade.h"
#include "library/dialogs/CategoryBrowserDialog.h"
#include "library/dialogs/DragList.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// These tests use the default collection in the library folder from the settings, not a temporary
// folder. That file is shared from test to test, so it is deleted both before and after each one.
class CategoryBrowserTest : public ::testing::Test {
protected:
    ScriptedLibraryPrompts prompts;
    int wood = 0, birds = 0, leaves = 0;

    static QString file() { return LibraryUpgrade::defaultCollection(TykSettings::libraryDir()); }

    void SetUp() override
    {
        LibraryCollection::closeCurrent();
        QFile::remove(file());
    }
    // The dialog is destroyed first, then the collection is closed, and last the file is removed,
    // so nothing still uses the file when it goes.
    void TearDown() override
    {
        dialog.reset();
        LibraryCollection::closeCurrent();
        QFile::remove(file());
    }

    // Builds Wood with Birds below it, and Leaves beside Wood; Owl lies in Birds and Oak in Wood.
    // The ids are kept in the members for later checks. Call it before open(), because it closes
    // the current collection when it is done.
    void makeCollection()
    {
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(file()), true);
        ASSERT_NE(c, nullptr);
        wood = c->addCategory(0, "Wood");
        birds = c->addCategory(wood, "Birds");
        leaves = c->addCategory(0, "Leaves");
        std::vector<float> v(16, 1.0f);
        Pattern owl("Owl", 4, 4, v.data(), 0, 0, 0, 0, 0);
        owl.setItemName("Owl", false);
        ASSERT_GT(c->addItem(&owl, birds), 0);
        Pattern oak("Oak", 4, 4, v.data(), 0, 0, 0, 0, 0);
        oak.setItemName("Oak", false);
        ASSERT_GT(c->addItem(&oak, wood), 0);
        c->close();
        LibraryCollection::closeCurrent();
    }
    void open() { dialog = std::make_unique<CategoryBrowserDialog>(nullptr, nullptr, true); }

    // Gives the first node with this label at any depth, or null.
    QTreeWidgetItem* node(const QString& label) const
    {
        for (QTreeWidgetItemIterator it(dialog->catView); *it; ++it)
            if ((*it)->text(0) == label)
                return *it;
        return nullptr;
    }
    // Rebuilds each node's path by climbing to the top and prepending names, so Birds becomes
    // "Wood/Birds". The list is sorted, so the checks do not depend on the order in the tree.
    QStringList paths() const
    {
        QStringList all;
        for (QTreeWidgetItemIterator it(dialog->catView); *it; ++it) {
            QStringList names;
            for (QTreeWidgetItem* n = *it; n; n = n->parent())
                names.prepend(n->text(0));
            all << names.join('/');
        }
        all.sort();
        return all;
    }
    QStringList items() const
    {
        QStringList names;
        for (int i = 0; i < dialog->itemView->count(); ++i)
            names << dialog->itemView->item(i)->text();
        return names;
    }

    std::unique_ptr<CategoryBrowserDialog> dialog;
};

} // namespace

TEST_F(CategoryBrowserTest, ChoosingACategoryShowsItsPathAndItems)
{
    makeCollection();
    open();
    EXPECT_EQ(paths(), QStringList({"Leaves", "Wood", "Wood/Birds"}));
    dialog->catView->setCurrentItem(node("Birds"));
    EXPECT_EQ(dialog->getCatPath(), "Wood/Birds");
    // Owl alone is listed: the items shown are those of the chosen category.
    EXPECT_EQ(items(), QStringList({"Owl"}));
    EXPECT_FALSE(dialog->itemView->item(0)->icon().isNull());
    dialog->catView->setCurrentItem(node("Wood"));
    EXPECT_EQ(dialog->getCatPath(), "Wood");
    EXPECT_EQ(dialog->getCat(), "Wood");
}

// A bare name is found at any depth. For an unknown name the path text stays as it was, but
// activeCatId drops to 0, so the text alone does not prove that a category is active.
TEST_F(CategoryBrowserTest, SetCatFindsNestedNamesAndKeepsThePathOtherwise)
{
    makeCollection();
    open();
    dialog->setCat("Birds");
    EXPECT_EQ(dialog->getCatPath(), "Wood/Birds");
    EXPECT_EQ(dialog->activeCatId, birds);
    dialog->setCat("Nowhere");
    EXPECT_EQ(dialog->getCatPath(), "Wood/Birds");
    EXPECT_EQ(dialog->activeCatId, 0);
}

TEST_F(CategoryBrowserTest, AddNewCategoryWithAPathMakesWhatIsMissing)
{
    struct Case {
        bool existing;
        const char* label;
    };
    // Runs the same request once with Wood/Birds in the collection and once with an empty
    // collection. SetUp and TearDown are called by hand so that each case starts without the file
    // of the one before.
    for (const Case& c : {Case{true, "path exists"}, Case{false, "path missing"}}) {
        SetUp();
        if (c.existing) {
            makeCollection();
        } else {
            LibraryCollection* made = LibraryCollection::open(QUrl::fromLocalFile(file()), true);
            ASSERT_NE(made, nullptr);
            made->close();
            LibraryCollection::closeCurrent();
        }
        open();
        dialog->setName("Wood/Birds");
        prompts.name("Owls");
        EXPECT_EQ(dialog->addNewCategory(QString("Owls")), "Owls") << c.label;
        QStringList all = paths();
        // Leaves exists just in the prepared collection, so it is taken out to let both cases
        // share one expected list.
        all.removeAll("Leaves");
        EXPECT_EQ(all, QStringList({"Wood", "Wood/Birds", "Wood/Birds/Owls"})) << c.label;
        EXPECT_EQ(dialog->getCatPath(), "Wood/Birds/Owls") << c.label;
        TearDown();
    }
}

TEST_F(CategoryBrowserTest, NewCategoryGoesUnderTheCurrentOneOrTheTop)
{
    makeCollection();
    open();
    dialog->catView->setCurrentItem(node("Leaves"));
    prompts.name("Maple");
    dialog->addNewCategory();
    EXPECT_TRUE(paths().contains("Leaves/Maple"));
    {
        // Clears the current node with the tree's signals blocked, so no slot connected to catView
        // hears of the change. The next new category must then land at the top level.
        const QSignalBlocker blocker(dialog->catView);
        dialog->catView->setCurrentItem(nullptr);
    }
    prompts.name("Stone");
    dialog->addNewCategory();
    EXPECT_TRUE(paths().contains("Stone"));
    prompts.cancelName();
    dialog->addNewCategory();
    // Three categories from the start plus Maple and Stone make five; the cancelled prompt added
    // none.
    EXPECT_EQ(paths().size(), 5);
}

TEST_F(CategoryBrowserTest, DeleteTakesTheSubtreeAndItsItems)
{
    makeCollection();
    open();
    QAction action;
    // The category id travels in the action's data.
    action.setData(wood);
    QObject::connect(&action, &QAction::triggered, dialog.get(), &CategoryBrowserDialog::delCategoryPrompt);
    // Answer 3 is cancel and must leave the tree alone; answer 1 confirms, and Birds then goes
    // together with its parent Wood.
    prompts.button(3);
    action.trigger();
    EXPECT_EQ(paths(), QStringList({"Leaves", "Wood", "Wood/Birds"})) << "cancelled";
    prompts.button(1);
    action.trigger();
    EXPECT_EQ(paths(), QStringList({"Leaves"}));
    // Destroys the dialog before the file is opened again, so the check reads what was stored.
    // Both items lay in the deleted subtree, hence the empty list.
    dialog.reset();
    LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(file()), false);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->itemList().isEmpty());
    c->close();
}

TEST_F(CategoryBrowserTest, RenameStoresTheNewName)
{
    makeCollection();
    open();
    // Setting the text on the node is how an edit in the tree arrives; no other call starts the
    // rename. The path must follow the new name too.
    node("Leaves")->setText(0, "Ferns");
    EXPECT_EQ(paths(), QStringList({"Ferns", "Wood", "Wood/Birds"}));
    EXPECT_EQ(dialog->getCatPath(), "Ferns");
}

// Neither opening the dialog nor asking for a category may create the file. The request returns an
// empty string before any prompt is shown.
TEST_F(CategoryBrowserTest, WithoutACollectionTheTreeIsEmptyAndNewIsOff)
{
    open();
    EXPECT_EQ(dialog->catView->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->newCatButton->isEnabled());
    EXPECT_EQ(dialog->addNewCategory(QString("Owls")), QString());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(file()));
}
