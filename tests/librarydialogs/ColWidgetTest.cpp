// The browser's set-up, rescans, Recent folder, lookups, selection and menus.
#include "BrowserFixture.h"

#include "library/ShippedMaterials.h"
#include "library/dialogs/LibraryHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

namespace {

// Checks the browser apart from its searches: its first state, when a rescan really runs, what it
// lists or removes, how entries lead to files and collection items, and which menu an entry gets.
// Tests put small files or a collection on disk, fill the entry list by a rescan, a folder walk or
// by hand, then call the browser's methods directly and read the list back. The later fixtures
// build on each other: one adds a collection with nested categories, the next opens menus on its
// entries and reads them through this helper, which writes a separator as "-".
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

// "Scale to fit board" is ticked on a first run; the user's choice then
// holds for every browser made later (the next start) and when one shows.
TEST_F(BrowserFixture, ScaleToFitKeepsTheUsersChoice)
{
    EXPECT_TRUE(browser->scaleToFitCheckBox->isChecked());
    browser->scaleToFitCheckBox->setChecked(false);
    // A second browser made while the first still lives must already read the cleared choice, so
    // it cannot be saved only when a browser closes.
    auto later = std::make_unique<ColWidget>();
    EXPECT_FALSE(later->scaleToFitCheckBox->isChecked());
    later->show();
    EXPECT_FALSE(later->scaleToFitCheckBox->isChecked());
    later->scaleToFitCheckBox->setChecked(true);
    // The tick set in the second browser reaches a third, so both states are kept and not just the
    // cleared one.
    EXPECT_TRUE(ColWidget().scaleToFitCheckBox->isChecked());
}

TEST_F(BrowserFixture, FormHasItsNamesTextsAndNoStoreTabWithoutAStore)
{
    EXPECT_EQ(browser->objectName(), "VColWidget");
    EXPECT_EQ(browser->scaleToFitCheckBox->text(), "Scale to fit board");
    EXPECT_TRUE(browser->scaleToFitCheckBox->isChecked());
    EXPECT_EQ(browser->tabWidget->count(), 2);
    EXPECT_EQ(browser->tabWidget->tabText(0), "Browse");
    EXPECT_EQ(browser->tabWidget->tabText(1), "Search");
    // indexOf() gives -1 for a page that is not in the tab widget.
    EXPECT_EQ(browser->tabWidget->indexOf(browser->storeTab), -1);
    EXPECT_TRUE(ColWidget::favoritesPath.endsWith("/My Patterns.mpn5"));
    EXPECT_TRUE(ColWidget::materialsPath.endsWith("/materials.mpn5"));
    EXPECT_TRUE(ColWidget::instances().contains(browser.get()));
    // The old address is only compared after the reset and must not be dereferenced.
    ColWidget* gone = browser.get();
    browser.reset();
    EXPECT_FALSE(ColWidget::instances().contains(gone));
    // The fixture's member holds a browser again before the tear-down runs.
    browser = std::make_unique<ColWidget>();
}

TEST_F(BrowserFixture, SetTypeOnAHiddenBrowserOnlyClearsScanned)
{
    browser->rescan();
    ASSERT_TRUE(browser->isScanned());
    const int runs = browser->rescanCount;
    // A new browser's type equals the null string, so this is no change and the scan stays valid.
    browser->setType(QString());
    EXPECT_TRUE(browser->isScanned()) << "the same type changes nothing";
    browser->setType("Pattern");
    // A real change only marks the list as out of date. The rescan waits for show(), which is why
    // the count is still the old one here and one higher after it.
    EXPECT_FALSE(browser->isScanned());
    EXPECT_EQ(browser->rescanCount, runs);
    browser->show();
    EXPECT_TRUE(browser->isScanned());
    EXPECT_EQ(browser->rescanCount, runs + 1);
}

TEST_F(BrowserFixture, RescanAllPicksBrowsersByType)
{
    // A second live browser, registered among the instances until the test ends.
    ColWidget textures;
    textures.setType("Texture");
    browser->setType("Pattern");
    // Both counts are read after the types are set, so a rescan caused by setType() could not blur
    // them.
    const int patternRuns = browser->rescanCount, textureRuns = textures.rescanCount;
    // The pattern browser goes up by 1, 2 and 3 over the three calls, the texture browser by 0, 1
    // and 2, as the first call names the other type.
    ColWidget::rescanAll("Pattern");
    EXPECT_EQ(browser->rescanCount, patternRuns + 1);
    EXPECT_EQ(textures.rescanCount, textureRuns);
    ColWidget::rescanAll(QString());
    EXPECT_EQ(browser->rescanCount, patternRuns + 2);
    EXPECT_EQ(textures.rescanCount, textureRuns + 1);
    // An empty kind that is not null is every kind too.
    ColWidget::rescanAll(QLatin1String(""));
    EXPECT_EQ(browser->rescanCount, patternRuns + 3);
    EXPECT_EQ(textures.rescanCount, textureRuns + 2);
}

TEST_F(BrowserFixture, RescansAskedDuringARescanGiveOneMore)
{
    // A rescan runs nested event loops (questions, searches); asks made in
    // them are folded into one later rescan.
    browser->rescanning = true;
    browser->rescan();
    browser->rescan();
    browser->rescanning = false;
    const int runs = browser->rescanCount;
    browser->rescan();
    // The direct call counts at once. The remembered asks follow from the event loop as a single
    // run, giving runs + 2 and not runs + 3.
    EXPECT_EQ(browser->rescanCount, runs + 1);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(browser->rescanCount, runs + 2);
    // One more pass shows that the late rescan did not ask for another.
    QApplication::processEvents();
    EXPECT_EQ(browser->rescanCount, runs + 2);
}

TEST_F(BrowserFixture, WithoutABrowseTabARescanListsNothingAndIsDone)
{
    writePattern("data/Shells/a.ptn", "a");
    // removeTab() takes the page out without deleting it, so itemList can still be read below.
    browser->tabWidget->removeTab(browser->tabWidget->indexOf(browser->browseTab));
    browser->rescan();
    // The scan counts as done even with nothing to list.
    EXPECT_TRUE(browser->isScanned());
    EXPECT_EQ(browser->itemList->topLevelItemCount(), 0);
}

TEST_F(BrowserFixture, RescanListsShippedFoldersReadOnlyAndMakesTheMaterials)
{
    writePattern("data/Shells/a.ptn", "a");
    // Without the file, the rescan has to make it; no shipped materials are there to copy, and it
    // must still be a collection that opens.
    QFile::remove(ColWidget::materialsPath);
    browser->rescan();
    ColWidgetItem* shells = entryNamed("Shells");
    ASSERT_NE(shells, nullptr);
    EXPECT_TRUE(shells->readOnly);
    EXPECT_TRUE(QFile::exists(ColWidget::materialsPath));
    LibraryCollection* m = LibraryCollection::open(QUrl::fromLocalFile(ColWidget::materialsPath), false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "Materials");
    m->close();
}

TEST_F(BrowserFixture, FirstRescanCopiesTheShippedMaterialsAndListsThemWithTheirFlags)
{
    // Has to be in the data folder before the first rescan, which copies it to the materials path.
    ASSERT_TRUE(ShippedMaterials::writeCollection(path("data/materials.src")));
    QFile::remove(ColWidget::materialsPath);
    browser->rescan();
    ASSERT_TRUE(QFile::exists(ColWidget::materialsPath));

    browser->scanMaterialCollection();
    QStringList names;
    for (QTreeWidgetItemIterator it(browser->itemList); *it; ++it) {
        auto* entry = dynamic_cast<ColWidgetItem*>(*it);
        // Entries from the materials collection are told apart by a negative group; the other
        // groups are indexes into the list of URLs.
        if (entry && entry->id.group < 0) {
            names << entry->text(0);
            EXPECT_TRUE(entry->readOnly) << qPrintable(entry->text(0));
        }
    }
    QStringList expected;
    for (const ShippedMaterials::Recipe& r : ShippedMaterials::recipes())
        expected << QString::fromUtf8(r.name);
    // Sorting both sides leaves the order free, while a missing or doubled material still fails.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);

    // A materials file the user already has is never replaced.
    LibraryCollection::closeCurrent();
    // With the source gone, a rescan that made the file anew could not give the same contents, so
    // the byte comparison below would notice it.
    QFile::remove(path("data/materials.src"));
    ASSERT_TRUE(QFile::copy(ColWidget::materialsPath, path("kept.mpn5")));
    browser->rescan();
    QFile kept(path("kept.mpn5")), now(ColWidget::materialsPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), now.readAll());
}

TEST_F(BrowserFixture, RecentEntriesOfDeletedFilesGoAndTheFolderWithThem)
{
    writePattern("lib/a.ptn", "a");
    writePattern("lib/b.ptn", "b");
    RecentItems::add("patterns", path("lib/a.ptn"), "Recent A", QPixmap());
    RecentItems::add("patterns", path("lib/b.ptn"), "Recent B", QPixmap());
    // The file goes after its entry was recorded, so the rescan itself must find out that it is
    // missing.
    QFile::remove(path("lib/a.ptn"));
    browser->rescan();
    // The Recent folder is expected at the very top. With an empty list the cast gives null and
    // the next line ends the test.
    ColWidgetItem* recent = dynamic_cast<ColWidgetItem*>(browser->itemList->topLevelItem(0));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(0), "Recent");
    EXPECT_EQ(recent->id.key, browser->recentFolder());
    ASSERT_EQ(recent->childCount(), 1);
    EXPECT_EQ(recent->child(0)->text(0), "Recent B");
    EXPECT_EQ(browser->itemPtnPath(recent->child(0)), path("lib/b.ptn"));

    // Once the last recent file is gone, the folder must go too, and recentFolder() answers 0 for
    // having none.
    QFile::remove(path("lib/b.ptn"));
    browser->rescan();
    EXPECT_EQ(browser->recentFolder(), 0);
    EXPECT_EQ(entryNamed("Recent"), nullptr);
}

TEST_F(BrowserFixture, EmptyReadOnlyChainsGoInPassesWritableEmptyCategoriesStay)
{
    DragList* list = browser->itemList;
    // The numbers after the group are the entry's own key and its parent's: Bottom (3) belongs to
    // Middle (2), which belongs to Top (1). The first flag is read-only.
    new ColWidgetItem(list, 0, 1, 0, "Top", true, false);
    new ColWidgetItem(list, 0, 2, 1, "Middle", true, false);
    new ColWidgetItem(list, 0, 3, 2, "Bottom", true, false);
    new ColWidgetItem(list, 0, 4, 0, "Mine", false, false);
    auto* folder = new ColWidgetItem(list, 0, 5, 0, "Unlisted", true, false);
    // The indicator marks a folder whose contents are not listed yet. It has no children, but it
    // must not be taken for empty.
    folder->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    new ColWidgetItem(list, 0, 6, 0, "Holder", true, false);
    new ColWidgetItem(list, 0, 7, 6, QString("pattern"), QImage(), true, false);
    // All entries were made at the top level; this nests them by their parent keys, without which
    // no chain would exist.
    list->reparent();
    // Removing Bottom leaves Middle empty, and removing that leaves Top empty, so one look at each
    // entry would not be enough. Mine stays because it is writable, Holder because it has a
    // pattern.
    browser->deleteEmptyCats(list);
    QStringList left;
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        left << (*it)->text(0);
    left.sort();
    EXPECT_EQ(left, QStringList({"Holder", "Mine", "Unlisted", "pattern"}));
}

TEST_F(BrowserFixture, FindUrlAddsOnlyWhenAsked)
{
    const QUrl a = QUrl::fromLocalFile(path("a.mpn5"));
    EXPECT_EQ(browser->findUrl(a, false), -1);
    EXPECT_TRUE(browser->urls().isEmpty());
    // The result is the URL's place in the list: 0 for the first, 1 for the next. Adding the
    // second must not move the first, since entries store these numbers as their group.
    EXPECT_EQ(browser->findUrl(a, true), 0);
    EXPECT_EQ(browser->findUrl(QUrl::fromLocalFile(path("b.mpn5")), true), 1);
    EXPECT_EQ(browser->findUrl(a, false), 0);
}

// Lookups.

TEST_F(BrowserFixture, PathEndingInCapitalPtnIsAPatternFile)
{
    writePattern("Upper.PTN", "Upper");
    const int index = browser->findUrl(QUrl::fromLocalFile(path("Upper.PTN")), true);
    auto* entry = new ColWidgetItem(browser->itemList, index, 1, 0, QString("x"), QImage(), true, false);
    EXPECT_EQ(browser->itemPtnPath(entry), path("Upper.PTN"));
    // A made-up non-null pointer, so the check for null below proves that fetchItem() wrote to it.
    // It must not be dereferenced.
    LibraryCollection* collection = reinterpret_cast<LibraryCollection*>(1);
    CollectionItem* item = nullptr;
    ASSERT_TRUE(browser->fetchItem(entry, &collection, &item));
    // An item read from a pattern file belongs to the caller, as no collection is there to own it.
    std::unique_ptr<CollectionItem> owned(item);
    EXPECT_EQ(collection, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemName, "Upper");
}

TEST_F(BrowserFixture, FolderCategoryResolvesWhileItsFolderExists)
{
    writePattern("lib/Leaves/a.ptn", "a");
    walk("lib");
    ColWidgetItem* folder = entryNamed("Leaves");
    ASSERT_NE(folder, nullptr);
    LibraryCollection* collection = nullptr;
    CollectionItem* item = nullptr;
    // A folder on disk counts as resolved although it yields neither a collection nor an item, so
    // callers have to look at both pointers after true.
    EXPECT_TRUE(browser->fetchItem(folder, &collection, &item));
    EXPECT_EQ(collection, nullptr);
    EXPECT_EQ(item, nullptr);
    ASSERT_TRUE(QDir(path("lib/Leaves")).removeRecursively());
    EXPECT_FALSE(browser->fetchItem(folder, &collection, &item));
    EXPECT_FALSE(browser->fetchItem(nullptr, &collection, &item));
    // Group 99 has no URL behind it; the lookup must refuse it and not index past the end of the
    // list.
    auto* outside = new ColWidgetItem(browser->itemList, 99, 1, 0, "outside", false, false);
    EXPECT_FALSE(browser->fetchItem(outside, &collection, &item));
}

class BrowserWithCollection : public BrowserFixture {
protected:
    // The ids as the collection gave them out. The tests build their entries from these, so
    // entries and file agree.
    int cat1 = 0, cat2 = 0, cat3 = 0, itemId = 0;

    void SetUp() override
    {
        BrowserFixture::SetUp();
        ColWidget::favoritesPath = path("lib/My Patterns.mpn5");
        QDir().mkpath(path("lib"));
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(ColWidget::favoritesPath), true);
        ASSERT_NE(c, nullptr);
        // Categories 1 and 2 under the root, 3 under 2, the item in 3.
        cat1 = c->addCategory(0, "First");
        cat2 = c->addCategory(0, "Second");
        cat3 = c->addCategory(cat2, "Third");
        Pattern p = makeTestPattern("Deep");
        itemId = c->addItem(&p, cat3);
        c->close();
        LibraryCollection::closeCurrent();
    }

    // The path is static, so it goes back to its place in the library folder for the tests that
    // follow.
    void TearDown() override
    {
        ColWidget::favoritesPath = TykSettings::libraryDir() + "/My Patterns.mpn5";
        BrowserFixture::TearDown();
    }

    // The collection's entries under a "My Patterns" folder entry, as the
    // library folder's walk gives them.
    ColWidgetItem* listUnder(const QString& topName, bool withMiddle = true)
    {
        DragList* list = browser->itemList;
        const int index = browser->findUrl(QUrl::fromLocalFile(ColWidget::favoritesPath), true);
        // 900000 is not an id from the collection; it only links the two upper categories to this
        // entry.
        auto* top = new ColWidgetItem(list, index, 900000, 0, topName, false, false);
        auto* first = new ColWidgetItem(top, index, cat1, 900000, QString("First"), QImage(), false, false);
        // Lookups compare ids, so the entry gets exactly this pair of file index and category id
        // after construction.
        first->id = ListId(index, cat1);
        ListItem* parent = top;
        if (withMiddle) {
            auto* second = new ColWidgetItem(top, index, cat2, 900000, QString("Second"), QImage(), false, false);
            second->id = ListId(index, cat2);
            parent = second;
        }
        auto* third = new ColWidgetItem(parent, index, cat3, cat2, QString("Third"), QImage(), false, false);
        third->id = ListId(index, cat3);
        new ColWidgetItem(third, index, itemId, cat3, QString("Deep"), QImage(), false, false);
        return top;
    }
};

TEST_F(BrowserWithCollection, SelectItemByIdWalksTheCategoryChain)
{
    listUnder("My Patterns");
    // Leaves the Browse tab, so that the switch back to it can be seen.
    browser->tabWidget->setCurrentIndex(1);
    ASSERT_TRUE(browser->selectItemById(itemId));
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->browseTab);
    ASSERT_NE(browser->itemList->currentItem(), nullptr);
    EXPECT_EQ(browser->itemList->currentItem()->text(0), "Deep");
    // An id that the collection does not have must be refused.
    EXPECT_FALSE(browser->selectItemById(itemId + 100));
}

TEST_F(BrowserWithCollection, SelectItemByIdWithAMissingMiddleCategory)
{
    // The file says Deep is in Third in Second, but the list has no Second. The lookup has to pass
    // over the gap and go on with Third.
    listUnder("My Patterns", false);
    ASSERT_TRUE(browser->selectItemById(itemId));
    EXPECT_EQ(browser->itemList->currentItem()->text(0), "Deep");
}

TEST_F(BrowserWithCollection, SelectItemByIdNeedsMyPatternsInItsOwnLetterCase)
{
    listUnder("my patterns");
    browser->tabWidget->setCurrentIndex(1);
    // The folder's name is compared with its letter case, so nothing is found, yet the Browse tab
    // is brought forward all the same.
    EXPECT_FALSE(browser->selectItemById(itemId));
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->browseTab);
}

TEST_F(BrowserWithCollection, SelectItemByIdEndsOnACycleOfParents)
{
    // The list is built while the parents are still in order; only the file gets the cycle.
    // Following parents until the root would not end here, so returning at all is part of the
    // check.
    listUnder("My Patterns");
    LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(ColWidget::favoritesPath), false);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->setCatParent(cat2, cat3)); // 3 -> 2 -> 3 -> ...
    c->close();
    EXPECT_TRUE(browser->selectItemById(itemId));
}

TEST_F(BrowserFixture, SelectItemByPathExpandsAnUnexpandedFolder)
{
    writePattern("lib/Outer/Leaves/oak.ptn", "Oak Leaf");
    writePattern("lib/Outer/Leaves/elm.ptn", "Elm Leaf");
    walk("lib");
    ColWidgetItem* leaves = entryNamed("Leaves");
    ASSERT_NE(leaves, nullptr);
    // The walk adds the folder but leaves its patterns out until it is expanded, so the selection
    // below has to list them first.
    ASSERT_EQ(leaves->childCount(), 0);
    EXPECT_FALSE(browser->selectItemByPath(QString()));
    browser->tabWidget->setCurrentIndex(1);
    ASSERT_TRUE(browser->selectItemByPath(path("lib/Outer/Leaves/oak.ptn")));
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->browseTab);
    EXPECT_EQ(leaves->childCount(), 2);
    EXPECT_EQ(browser->itemList->currentItem()->text(0), "Oak Leaf");
    // First a missing file in a listed folder, then a path outside the walked folders; both must
    // fail without a selection being claimed.
    EXPECT_FALSE(browser->selectItemByPath(path("lib/Outer/Leaves/none.ptn")));
    EXPECT_FALSE(browser->selectItemByPath(path("elsewhere/oak.ptn")));
}

TEST_F(BrowserFixture, RefreshRecentRemovesOnlyTheFirstOfTwo)
{
    writePattern("lib/a.ptn", "a");
    RecentItems::add("patterns", path("lib/a.ptn"), "A", QPixmap());
    // Two entries of the same name with keys 5 and 6, told apart afterwards by those keys.
    new ColWidgetItem(browser->itemList, 0, 5, 0, "Recent", true, false);
    new ColWidgetItem(browser->itemList, 0, 6, 0, "Recent", true, false);
    browser->findUrl(QUrl::fromLocalFile(path("lib")), true);
    browser->refreshRecent();
    int recents = 0;
    for (int i = 0; i < browser->itemList->topLevelItemCount(); ++i)
        if (browser->itemList->topLevelItem(i)->text(0) == "Recent")
            ++recents;
    // One of the two was removed and one newly built, so the count alone stays the same. The keys
    // below show that the new folder stands first and entry 6 survived.
    EXPECT_EQ(recents, 2);
    auto* first = static_cast<ColWidgetItem*>(browser->itemList->topLevelItem(0));
    EXPECT_EQ(first->id.key, browser->recentFolder());
    EXPECT_EQ(first->childCount(), 1);
    EXPECT_EQ(static_cast<ColWidgetItem*>(browser->itemList->topLevelItem(1))->id.key, 6);
}

TEST_F(BrowserFixture, ClickingAPatternReportsItAndAFolderNothing)
{
    writePattern("lib/Leaves/oak.ptn", "Oak Leaf");
    walk("lib");
    ColWidgetItem* folder = entryNamed("Leaves");
    // Expanding lists the folder's pattern; before that child(0) would be null.
    folder->setExpanded(true);
    QSignalSpy selected(browser.get(), &ColWidget::itemSelected);
    browser->itemClicked(folder);
    EXPECT_EQ(selected.count(), 0);
    QString name;
    QObject::connect(browser.get(), &ColWidget::itemSelected, browser.get(),
            [&](const LibraryCollection* c, const CollectionItem* item) {
                // A pattern file has no collection, so receivers must expect null here.
                EXPECT_EQ(c, nullptr);
                // The name is copied inside the slot, so the test need not rely on the item living
                // on after the signal.
                name = item->itemName;
            });
    browser->itemClicked(folder->child(0));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(name, "Oak Leaf");
    EXPECT_EQ(browser->currentPtnPath, path("lib/Leaves/oak.ptn"));
    EXPECT_EQ(browser->currentItemName, "Oak Leaf");
}

// Menus.

class BrowserMenus : public BrowserWithCollection {
protected:
    // Opens the menu at the entry's centre and returns its texts, or an empty list if no menu came
    // up. It relies on contextMenu() returning while the menu is still open.
    QStringList menuAt(QTreeWidgetItem* entry)
    {
        browser->itemList->resize(300, 400);
        // An entry inside a collapsed parent or out of view has no usable rectangle, so expanding
        // and scrolling must come before the position is taken.
        browser->itemList->expandAll();
        browser->itemList->scrollToItem(entry);
        const QPoint pos = browser->itemList->visualItemRect(entry).center();
        browser->contextMenu(pos);
        QMenu* menu = browser->contextMenuWidget();
        const QStringList texts = menu->isVisible() ? menuTexts(menu) : QStringList();
        // Closed again so that a later call does not find this menu still visible.
        menu->hide();
        lastPos = pos;
        return texts;
    }
    QPoint lastPos;
};

TEST_F(BrowserMenus, CategoryMenusAndDeleteFromCategoryTwo)
{
    const int index = browser->findUrl(QUrl::fromLocalFile(ColWidget::favoritesPath), true);
    // Keys 0, 1 and 2 in the same writable file differ only in number: Delete is offered from
    // category 2 on.
    auto* c0 = new ColWidgetItem(browser->itemList, index, 0, 0, "Root", false, false);
    auto* c1 = new ColWidgetItem(browser->itemList, index, 1, 0, "One", false, false);
    auto* c2 = new ColWidgetItem(browser->itemList, index, 2, 0, "Two", false, false);
    const QStringList noDelete = {"New", "Rename", "Import", "-", "Export Library to Folder..."};
    EXPECT_EQ(menuAt(c0), noDelete);
    EXPECT_EQ(menuAt(c1), noDelete);
    EXPECT_EQ(menuAt(c2), QStringList({"New", "Delete", "Rename", "Import", "-", "Export Library to Folder..."}));
    ASSERT_NE(browser->currentMenuCollection(), nullptr);
    EXPECT_EQ(browser->currentMenuCollection()->url(), QUrl::fromLocalFile(ColWidget::favoritesPath));
    // The stored position is the click moved down by 80 pixels and mapped to the screen: a click
    // at (50, 30) becomes (50, 110) in the browser.
    EXPECT_EQ(browser->lastMenuPos(), browser->mapToGlobal(QPoint(lastPos.x(), lastPos.y() + 80)));
}

TEST_F(BrowserMenus, MenuCollectionIsForgottenWhenAnotherFileIsOpened)
{
    const int index = browser->findUrl(QUrl::fromLocalFile(ColWidget::favoritesPath), true);
    auto* c2 = new ColWidgetItem(browser->itemList, index, 2, 0, "Two", false, false);
    // Opening the menu is what sets the collection that the next line expects.
    menuAt(c2);
    ASSERT_NE(browser->currentMenuCollection(), nullptr);
    // The next collection may well take the old one's address.
    LibraryCollection* other = LibraryCollection::open(QUrl::fromLocalFile(path("other.mpn5")), true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(browser->currentMenuCollection(), nullptr);
}

TEST_F(BrowserMenus, ReadOnlyPatternInRecentGetsExportsOnly)
{
    writePattern("lib/a.ptn", "a");
    writePattern("lib/Leaves/b.ptn", "b");
    RecentItems::add("patterns", path("lib/a.ptn"), "Recent A", QPixmap());
    walk("lib");
    // Called directly because walk() lists only the folder; the recent file then appears under its
    // recorded name.
    browser->buildRecentFolder();
    ColWidgetItem* recent = entryNamed("Recent A");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(menuAt(recent), QStringList({"Export", "Export OBJ"}));

    // A read-only pattern elsewhere gets no menu.
    ColWidgetItem* leaves = entryNamed("Leaves");
    leaves->setExpanded(true);
    auto* b = static_cast<ColWidgetItem*>(leaves->child(0));
    // Only the flag changes between the two menus of this entry, so the difference comes from it
    // and not from the file or its place.
    b->changeReadOnly(true);
    EXPECT_TRUE(menuAt(b).isEmpty());
    // A writable one gets its commands.
    b->changeReadOnly(false);
    EXPECT_EQ(menuAt(b), QStringList({"Delete", "Rename", "-", "Export", "Export OBJ"}));
}
