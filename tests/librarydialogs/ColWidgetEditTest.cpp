// The browser's editing commands: renames, new categories, deletes, drops and
// the drop validator, over folder libraries and collection files.
#include "BrowserFixture.h"
#include "ScriptedLibraryPrompts.h"

#include "support/LogCapture.h"

#include <QAction>
#include <QSignalSpy>

namespace {

// Adds collection files and scripted prompt answers to the browser fixture. A typical test fills a
// file with makeCollection, loads it with scan, queues an answer, runs the command and reads the
// file back through withCollection.
class EditFixture : public BrowserFixture {
protected:
    ScriptedLibraryPrompts prompts;

    // A collection file made for the test; closed again before it returns.
    void makeCollection(const QString& relative, const std::function<void(LibraryCollection*)>& fill)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        // The second argument is true here, where the file does not exist yet; the helpers that
        // reopen a file pass false.
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(path(relative)), true);
        ASSERT_NE(c, nullptr);
        fill(c);
        c->close();
        // Leaves no current collection behind, so the browser opens the file for itself.
        LibraryCollection::closeCurrent();
    }

    void scan(const QString& relative)
    {
        ASSERT_TRUE(browser->scanCollection(QUrl::fromLocalFile(path(relative)), noStop, browser->itemList));
        browser->itemList->reparent();
    }

    // Opens an existing collection, hands it to the callable, closes it and returns the callable's
    // result. It checks with EXPECT_NE because an ASSERT macro cannot be used in a function that
    // returns a value. Because it closes the collection, a test that runs another command on the
    // file opens it again first.
    template <typename Test>
    auto withCollection(const QString& relative, Test test)
    {
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(path(relative)), false);
        EXPECT_NE(c, nullptr);
        auto result = test(c);
        c->close();
        return result;
    }

    // Runs a slot that reads its argument from the triggering action.
    void trigger(const char* slot, int data)
    {
        QAction action;
        action.setData(data);
        // Uses the string form of connect because the slot arrives as text from the SLOT macro.
        QObject::connect(&action, SIGNAL(triggered()), browser.get(), slot);
        action.trigger();
    }

    // Direct children in display order and unsorted, so tests can check positions.
    QStringList childNames(QTreeWidgetItem* parent) const
    {
        QStringList names;
        for (int i = 0; i < parent->childCount(); ++i)
            names << parent->child(i)->text(0);
        return names;
    }
};

} // namespace

// The table shows the order of the steps. Blanks at the ends go first, then each character unfit
// for a file name becomes an underscore, and a leading dot gets an underscore in front: "  .x" is
// trimmed to ".x" and becomes "_.x". Dots further in stay, as in "a..b", and an empty result
// becomes "_".
TEST(SafeItemName, CleansNamesForTheDisk)
{
    struct Case {
        QString in, out;
    } cases[] = {
        {"  a/b:c  ", "a_b_c"},
        {"   ", "_"},
        {"", "_"},
        {"x\\y*z?\"<>|", "x_y_z_____"},
        {"..", "_.."},
        {".", "_."},
        {".hidden", "_.hidden"},
        {"  .x", "_.x"},
        {"a..b", "a..b"},
        {"Owls", "Owls"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeItemName(c.in), c.out) << qPrintable(c.in);
}

// The label hides the prefix, so the rename has to put it back: "Owls?" on 03_Birds gives
// 03_Owls_. For ".." the cleaned name is "_..", which after "05_" makes 05__.. and keeps the
// folder inside lib.
TEST_F(EditFixture, RenamingAFolderKeepsItsOrderPrefix)
{
    struct Case {
        QString folder, label, typed, expected;
    } cases[] = {
        {"lib/03_Birds", "Birds", "Owls?", "lib/03_Owls_"},
        {"lib/Fish", "Fish", "  Carp  ", "lib/Carp"},
        {"lib/05_Up", "Up", "..", "lib/05__.."},
    };
    for (const Case& c : cases) {
        writePattern(c.folder + "/a.ptn", "a");
        // Each case walks the same folder again, so the tree and the browser's record of folder
        // paths are both emptied first.
        browser->itemList->clear();
        browser->folderPaths.clear();
        walk("lib");
        ColWidgetItem* entry = entryNamed(c.label);
        ASSERT_NE(entry, nullptr) << qPrintable(c.label);
        entry->setText(0, c.typed);
        EXPECT_FALSE(QFileInfo::exists(path(c.folder))) << qPrintable(c.folder);
        EXPECT_TRUE(QFileInfo(path(c.expected)).isDir()) << qPrintable(c.expected);
        EXPECT_TRUE(QFileInfo::exists(path(c.expected + "/a.ptn")));
        // Removes the renamed folder so that the next walk finds just its own case.
        QDir(path(c.expected)).removeRecursively();
    }
}

// A tree item also reports a change when its icon or tool tip is set. The two labels are ones that
// cleaning would alter, "Why?" to "Why_" and " Spaced " to "Spaced", so a handler that took every
// change for a rename would move these folders.
TEST_F(EditFixture, DataChangesThatAreNoRenameLeaveFoldersAlone)
{
    writePattern("lib/02_Why?/a.ptn", "a");
    writePattern("lib/ Spaced /b.ptn", "b");
    walk("lib");
    for (const char* label : {"Why?", " Spaced "}) {
        ColWidgetItem* entry = entryNamed(label);
        ASSERT_NE(entry, nullptr) << label;
        QPixmap icon(8, 8);
        icon.fill(Qt::green);
        entry->setIcon(0, QIcon(icon));
        entry->setToolTip(0, "tip");
    }
    EXPECT_TRUE(QFileInfo(path("lib/02_Why?")).isDir());
    EXPECT_TRUE(QFileInfo(path("lib/ Spaced ")).isDir());
    EXPECT_EQ(QDir(path("lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(EditFixture, RenamingAFolderPatternChangesItsLabelOnly)
{
    writePattern("lib/Shells/a.ptn", "Conch");
    walk("lib");
    ColWidgetItem* folder = entryNamed("Shells");
    ASSERT_NE(folder, nullptr);
    // The folder is opened before the entry of the pattern inside it is looked up.
    folder->setExpanded(true);
    ColWidgetItem* entry = entryNamed("Conch");
    ASSERT_NE(entry, nullptr);
    QSignalSpy renamed(browser.get(), &ColWidget::itemRenamed);
    entry->setText(0, "Whelk");
    ASSERT_EQ(renamed.size(), 1);
    // A pattern in a folder belongs to no collection, so the signal carries a null pointer.
    EXPECT_EQ(renamed[0][0].value<const LibraryCollection*>(), nullptr);
    EXPECT_EQ(entry->text(0), "Whelk");
    // The label changes in the tree, while the name inside the file and the file name stay.
    QString stored;
    ASSERT_TRUE(Pattern::readNameOnly(path("lib/Shells/a.ptn"), &stored));
    EXPECT_EQ(stored, "Conch");
    EXPECT_EQ(QDir(path("lib/Shells")).entryList(QDir::Files), QStringList({"a.ptn"}));
}

// The label is changed in the tree and the row is then read back by its id, so the test sees the
// stored name and not the one on display.
TEST_F(EditFixture, RenamingACollectionItemWritesItsRow)
{
    int id = 0;
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        Pattern p = makeTestPattern("Rose");
        id = c->addItem(&p, 0);
    });
    scan("My Patterns.mpn5");
    ColWidgetItem* entry = entryNamed("Rose");
    ASSERT_NE(entry, nullptr);
    entry->setText(0, "Tulip");
    const QString name = withCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        std::unique_ptr<CollectionItem> item(c->item(id));
        return item ? item->itemName : QString();
    });
    EXPECT_EQ(name, "Tulip");
}

// The new folder gets the number of existing subfolders plus one, in at least two digits: none
// gives 01 and nine give 10. The typed name is cleaned before the prefix is added, so "../x"
// becomes "_.._x" and, after three siblings, 04__.._x.
TEST_F(EditFixture, NewFolderCategoryIsNumberedAfterItsSiblings)
{
    struct Case {
        int existing;
        QString typed, expected;
    } cases[] = {{9, "Owls", "10_Owls"}, {0, "Owls", "01_Owls"}, {3, "../x", "04__.._x"}, {0, ".", "01__."}};
    int run = 0;
    for (const Case& c : cases) {
        // A library folder for each run, lib0 to lib3, keeps the sibling counts apart.
        const QString top = QStringLiteral("lib%1/Top").arg(run++);
        writePattern(top + "/a.ptn", "a");
        // These names have no numeric prefix, so the new number has to come from how many siblings
        // there are and not from the highest prefix.
        for (int i = 0; i < c.existing; ++i)
            QDir().mkpath(path(top + QStringLiteral("/sub%1").arg(i)));
        browser->itemList->clear();
        browser->folderPaths.clear();
        walk(QFileInfo(top).path());
        ColWidgetItem* entry = entryNamed("Top");
        ASSERT_NE(entry, nullptr);
        prompts.name(c.typed);
        trigger(SLOT(addNewCategory()), entry->id.key);
        EXPECT_TRUE(QFileInfo(path(top + "/" + c.expected)).isDir()) << qPrintable(c.expected);
        // Exactly one folder was added, directly below Top; a name that climbed out with ".."
        // would fail this count.
        EXPECT_EQ(QDir(path(top)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), c.existing + 1);
    }
    EXPECT_EQ(prompts.asked.first(), "name|Category Name|");
}

TEST_F(EditFixture, NewCollectionCategoryGetsARowAndAnEntry)
{
    int top = 0;
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) { top = c->addCategory(0, "Top"); });
    scan("My Patterns.mpn5");
    ColWidgetItem* entry = entryNamed("Top");
    ASSERT_NE(entry, nullptr);
    // Does by hand what has to be in place before the command runs: the collection it is meant for
    // is noted and is the current one.
    browser->menuCollectionUrl = QUrl::fromLocalFile(path("My Patterns.mpn5"));
    LibraryCollection::open(browser->menuCollectionUrl, false);
    prompts.name("Leaves");
    trigger(SLOT(addNewCategory()), entry->id.key);
    EXPECT_EQ(childNames(entry), QStringList({"Leaves"}));
    const QStringList below = withCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        QStringList names;
        for (int id : c->categoryList(top))
            names << c->catName(id);
        return names;
    });
    EXPECT_EQ(below, QStringList({"Leaves"}));

    // A cancelled prompt must not add an entry.
    prompts.cancelName();
    trigger(SLOT(addNewCategory()), entry->id.key);
    EXPECT_EQ(childNames(entry), QStringList({"Leaves"}));
}

// Birds holds Owl and a subcategory Young with Chick, and Birds and Owl are both selected.
// Deleting Birds already removes Owl, so the later turn of Owl must be skipped instead of deleting
// it again.
TEST_F(EditFixture, DeletingACategoryWithOneOfItsItemsTouchesTheItemOnce)
{
    int birds = 0;
    int owl = 0;
    int keep = 0;
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        const int top = c->addCategory(0, "Top");
        birds = c->addCategory(top, "Birds");
        const int young = c->addCategory(birds, "Young");
        Pattern a = makeTestPattern("Owl");
        owl = c->addItem(&a, birds);
        Pattern b = makeTestPattern("Chick");
        c->addItem(&b, young);
        Pattern d = makeTestPattern("Keep");
        keep = c->addItem(&d, top);
    });
    scan("My Patterns.mpn5");
    browser->itemList->expandAll();
    // The category first: its item goes with it and is passed over.
    ColWidgetItem* birdsEntry = entryNamed("Birds");
    ASSERT_TRUE(birdsEntry && entryNamed("Owl"));
    birdsEntry->setSelected(true);
    entryNamed("Owl")->setSelected(true);

    prompts.button(1);
    // Starts the capture right before the delete, so lines from the setup are not among those
    // filtered. The single expected line names the category.
    LogCapture log;
    QSignalSpy deleted(browser.get(), &ColWidget::itemDeleted);
    browser->multiDelete();
    const QStringList lines = log.lines().filter("deleting");
    EXPECT_EQ(lines, QStringList({"deleting category " + QString::number(birds)}));
    ASSERT_EQ(deleted.size(), 1);
    // The signal carries the id of the item to go on with, not of one that was deleted.
    EXPECT_EQ(deleted[0][0].toInt(), keep) << "the entry above the category is Keep";
    EXPECT_TRUE(prompts.asked.first().startsWith(
        "confirm|Confirm Delete|<p align=\"center\">Are you sure you want to delete * ALL * selected ?</p>|OK,,Cancel"));
    const QStringList left = withCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        QStringList names;
        for (int id : c->itemList()) {
            std::unique_ptr<CollectionItem> item(c->item(id));
            names << item->itemName;
        }
        for (int id : c->categoryList())
            names << c->catName(id);
        return names;
    });
    // Items come first, then categories. "My Patterns" is the name of the root, so besides Keep
    // just the root and Top remain; Young and Chick went with Birds.
    EXPECT_EQ(left, QStringList({"Keep", "My Patterns", "Top"}));
    // Confirms that Owl had really been stored, so its absence afterwards means something.
    EXPECT_GT(owl, 0);
}

// With an empty selection a confirmed delete still counts one rescan and reports -1, meaning that
// there is no item to go on with.
TEST_F(EditFixture, DeletingNothingStillRescansAndReports)
{
    const int runs = browser->rescanCount;
    QSignalSpy deleted(browser.get(), &ColWidget::itemDeleted);
    prompts.button(1);
    browser->multiDelete();
    EXPECT_EQ(browser->rescanCount, runs + 1);
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0][0].toInt(), -1);

    // Any answer but ok changes nothing and reports nothing.
    for (int answer : {3, -1}) {
        prompts.button(answer);
        browser->multiDelete();
    }
    EXPECT_EQ(browser->rescanCount, runs + 1);
    EXPECT_EQ(deleted.size(), 1);
}

// Selects a whole folder and a single pattern in another folder. The folder must go with its
// contents, while a.ptn beside the deleted b.ptn and the unselected folder Keep stay.
TEST_F(EditFixture, DeletingFolderEntriesRemovesTheirFiles)
{
    writePattern("lib/Keep/k.ptn", "k");
    writePattern("lib/Gone/g.ptn", "g");
    writePattern("lib/Files/a.ptn", "Anchor");
    writePattern("lib/Files/b.ptn", "Buoy");
    walk("lib");
    // Opened first so that the entry for Buoy can be found and selected.
    entryNamed("Files")->setExpanded(true);
    ASSERT_TRUE(entryNamed("Gone") && entryNamed("Buoy"));
    entryNamed("Gone")->setSelected(true);
    entryNamed("Buoy")->setSelected(true);
    prompts.button(1);
    browser->multiDelete();
    EXPECT_FALSE(QFileInfo::exists(path("lib/Gone")));
    EXPECT_FALSE(QFileInfo::exists(path("lib/Files/b.ptn")));
    EXPECT_TRUE(QFileInfo::exists(path("lib/Files/a.ptn")));
    EXPECT_TRUE(QFileInfo::exists(path("lib/Keep/k.ptn")));
}

TEST_F(EditFixture, DeleteItemAndCategoryPromptsNeedOk)
{
    int cat = 0, item = 0;
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        const int top = c->addCategory(0, "Top");
        cat = c->addCategory(top, "Sub");
        Pattern p = makeTestPattern("Fern");
        item = c->addItem(&p, top);
    });
    scan("My Patterns.mpn5");
    const QUrl url = QUrl::fromLocalFile(path("My Patterns.mpn5"));
    browser->menuCollectionUrl = url;

    // Item and category counts as stored in the file. They are compared with the counts from
    // before, so the root, which is in the category list, does not matter.
    auto counts = [&] {
        return withCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
            return QPair<int, int>(int(c->itemList().size()), int(c->categoryList().size()));
        });
    };
    const auto before = counts();

    // The delete commands take an id, but the entry to be removed is also made current, as a user
    // would have it.
    browser->itemList->setCurrentItem(entryNamed("Fern"));
    // counts() closed the collection, so it is opened again before each of the four commands.
    LibraryCollection::open(url, false);
    prompts.button(3);
    browser->deleteItem(item);
    EXPECT_EQ(counts(), before);
    EXPECT_NE(entryNamed("Fern"), nullptr);

    LibraryCollection::open(url, false);
    prompts.button(1);
    browser->deleteItem(item);
    EXPECT_EQ(counts().first, before.first - 1);
    EXPECT_EQ(entryNamed("Fern"), nullptr);

    browser->itemList->setCurrentItem(entryNamed("Sub"));
    LibraryCollection::open(url, false);
    // Stands for a prompt closed without a button; like cancel, it must delete nothing.
    prompts.button(-1);
    browser->delCategoryPrompt(cat);
    EXPECT_EQ(counts().second, before.second);

    LibraryCollection::open(url, false);
    prompts.button(1);
    browser->delCategoryPrompt(cat);
    EXPECT_EQ(counts().second, before.second - 1);
    // The prompts were logged in order, so the last belongs to the category and the first to the
    // item.
    EXPECT_TRUE(prompts.asked.last().startsWith("confirm|Confirm Delete Category|"));
    EXPECT_TRUE(prompts.asked.first().startsWith("confirm|Confirm Delete Item|"));
}

// Entries of Shop.mpn5 and Other.mpn5 are read-only and those of My Patterns.mpn5 can be written.
// A read-only item may still be dropped on a writable category, but it is copied and not moved.
TEST_F(EditFixture, ReadOnlyItemsAreCopiedIntoAnotherCollection)
{
    int target = 0;
    makeCollection("Shop.mpn5", [&](LibraryCollection* c) {
        const int cat = c->addCategory(0, "Shop cat");
        Pattern a = makeTestPattern("Locked");
        c->addItem(&a, cat);
    });
    makeCollection("Other.mpn5", [&](LibraryCollection* c) { c->addCategory(0, "Theirs"); });
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) { target = c->addCategory(0, "Mine"); });
    scan("Shop.mpn5");
    scan("My Patterns.mpn5");
    scan("Other.mpn5");
    ColWidgetItem* mine = entryNamed("Mine");
    ColWidgetItem* theirs = entryNamed("Theirs");
    ASSERT_TRUE(mine && theirs && entryNamed("Locked"));

    // Not into a read-only category.
    const ListItemVector locked{entryNamed("Locked")};
    // The last argument is the sibling to insert after; null names none.
    browser->itemDrop(&locked, theirs, nullptr);
    EXPECT_EQ(theirs->childCount(), 0);

    browser->itemDrop(&locked, mine, nullptr);
    EXPECT_EQ(childNames(mine), QStringList({"Locked"}));
    const QStringList stored = withCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        QStringList names;
        for (int id : c->itemList(target)) {
            std::unique_ptr<CollectionItem> item(c->item(id));
            names << item->itemName;
        }
        return names;
    });
    EXPECT_EQ(stored, QStringList({"Locked"}));
    // The original must still be in Shop.mpn5, and the refused drop must have stored nothing in
    // Other.mpn5.
    EXPECT_EQ(withCollection("Shop.mpn5", [](LibraryCollection* c) { return int(c->itemList().size()); }), 1);
    EXPECT_EQ(withCollection("Other.mpn5", [](LibraryCollection* c) { return int(c->itemList().size()); }), 0);
}

// Putting A below its own child B, or below itself, would make a loop cut off from the root. Both
// drops must leave the tree and the stored parent unchanged.
TEST_F(EditFixture, ACategoryDroppedBelowItselfStays)
{
    int a = 0, b = 0;
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        const int top = c->addCategory(0, "Top");
        a = c->addCategory(top, "A");
        b = c->addCategory(a, "B");
    });
    scan("My Patterns.mpn5");
    ColWidgetItem* entryA = entryNamed("A");
    ColWidgetItem* entryB = entryNamed("B");
    ASSERT_TRUE(entryA && entryB);
    QTreeWidgetItem* oldParent = entryA->parent();
    const ListItemVector dropped{entryA};
    browser->itemDrop(&dropped, entryB, nullptr);
    browser->itemDrop(&dropped, entryA, nullptr);
    EXPECT_EQ(entryA->parent(), oldParent);
    EXPECT_EQ(entryB->parent(), entryA);
    const int parentOfA = withCollection("My Patterns.mpn5", [&](LibraryCollection* c) { return c->catParent(a); });
    // The file has to agree with the tree: a refusal on screen alone would not be enough if the
    // row had been written.
    EXPECT_NE(parentOfA, b);
}

// All three entries are dropped after Stay. Inserting each one directly behind Stay would give p3,
// p2, p1, so every entry has to follow the one placed before it.
TEST_F(EditFixture, DroppedItemsKeepTheirOrderAndTheirNewCategory)
{
    int to = 0;
    QList<int> ids;
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        const int from = c->addCategory(0, "From");
        to = c->addCategory(0, "To");
        Pattern stay = makeTestPattern("Stay");
        c->addItem(&stay, to);
        for (const char* name : {"p1", "p2", "p3"}) {
            Pattern p = makeTestPattern(name);
            ids << c->addItem(&p, from);
        }
    });
    scan("My Patterns.mpn5");
    ColWidgetItem* toEntry = entryNamed("To");
    ASSERT_TRUE(toEntry && toEntry->childCount() == 1);
    const ListItemVector dropped{entryNamed("p1"), entryNamed("p2"), entryNamed("p3")};
    // The child at index 0 is Stay, the sibling the drop goes behind.
    browser->itemDrop(&dropped, toEntry, static_cast<ListItem*>(toEntry->child(0)));
    EXPECT_EQ(childNames(toEntry), QStringList({"Stay", "p1", "p2", "p3"}));
    // Reads each item's category from the file, since the tree could show the move without the
    // rows having changed.
    const QList<int> cats = withCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        QList<int> out;
        for (int id : ids) {
            std::unique_ptr<CollectionItem> item(c->item(id));
            out << item->categoryId;
        }
        return out;
    });
    EXPECT_EQ(cats, QList<int>({to, to, to}));
}

// The validator must turn down a null parent, a read-only category, an item and an entry of
// another type; a category that can be written is the one parent it accepts.
TEST_F(EditFixture, ValidatorTakesOnlyWritableCategories)
{
    makeCollection("My Patterns.mpn5", [&](LibraryCollection* c) {
        const int cat = c->addCategory(0, "Writable");
        Pattern p = makeTestPattern("Leaf");
        c->addItem(&p, cat);
    });
    makeCollection("Shop.mpn5", [&](LibraryCollection* c) { c->addCategory(0, "Locked"); });
    scan("My Patterns.mpn5");
    scan("Shop.mpn5");
    // A bare ListItem and not a ColWidgetItem, so the validator cannot read library details from
    // it and must refuse it.
    ListItem plain(1, ListId(0, 5), ListId(0, 0));
    struct Case {
        const char* label;
        ListItem* parent;
        bool accepted;
    } cases[] = {
        {"top level", nullptr, false},
        {"read-only category", entryNamed("Locked"), false},
        {"item", entryNamed("Leaf"), false},
        {"not a library entry", &plain, false},
        {"writable category", entryNamed("Writable"), true},
    };
    const ListItemVector dragged{entryNamed("Leaf")};
    for (const Case& c : cases)
        EXPECT_EQ(browser->validator->validate(&dragged, c.parent, nullptr), c.accepted) << c.label;
}
