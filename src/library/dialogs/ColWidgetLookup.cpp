// The browser's lookups (the collection and library item behind an entry),
// selection by database ID and by file path, the Recent folder on request,
// double-clicks and the context menus.
#include "library/dialogs/ColWidget.h"

#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/LibraryHost.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <QFileInfo>
#include <QAction>
#include <QIcon>
#include <QTabWidget>

#include <set>

// Lets a Pattern pointer travel in a QAction's data: matchContextMenu stores it with
// QVariant::fromValue and installPattern reads it back. The variant holds the bare pointer and
// owns nothing.
Q_DECLARE_METATYPE(Pattern*)

ColWidget::UrlKind ColWidget::urlKind(const QUrl& url)
{
    // The prefix test takes in https as well as http.
    if (url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return UrlKind::Store;
    if (url.isLocalFile()) {
        // The suffix is tested before the disk is asked, so a local path ending in .ptn or .mps is
        // classed by its name even if it is a folder. itemPtnPath tests in the same order.
        const QString lower = url.path().toLower();
        if (lower.endsWith(QLatin1String(".ptn")))
            return UrlKind::PatternFile;
        if (lower.endsWith(QLatin1String(".mps")))
            return UrlKind::SurfaceFile;
        if (QFileInfo(url.toLocalFile()).isDir())
            return UrlKind::Folder;
    }
    return UrlKind::CollectionFile;
}

// Undoes the complement in a pattern's group: group 2 (a category) and group -3 (a pattern) both
// give index 2. An index past the end of collectionUrls gives -1, which callers must test before
// indexing.
int ColWidget::entryIndex(const ListItem* entry) const
{
    const int index = entry->id.group < 0 ? ~entry->id.group : entry->id.group;
    return index < collectionUrls.size() ? index : -1;
}

LibraryCollection* ColWidget::getCollectionForCategory(QTreeWidgetItem* item)
{
    auto* entry = dynamic_cast<ColWidgetItem*>(item);
    if (!entry)
        return nullptr;
    const int index = entryIndex(entry);
    if (index < 0)
        return nullptr;
    const QUrl url = collectionUrls[index];
    // Folders and single files are no collection files: opening one as such
    // would only close the collection that is open.
    if (urlKind(url) != UrlKind::CollectionFile)
        return nullptr;
    return LibraryCollection::open(url, false);
}

// On success a category row may give a collection and no item, while a pattern row gives an item
// that the caller owns, with its collection left open if it came from a collection file. Several
// failing paths leave both outputs untouched, so callers set them to null first.
bool ColWidget::fetchItem(QTreeWidgetItem* item, LibraryCollection** collection, CollectionItem** out)
{
    auto* entry = dynamic_cast<ColWidgetItem*>(item);
    if (!entry)
        return false;
    const int index = entryIndex(entry);
    if (index < 0)
        return false;
    const QUrl url = collectionUrls[index];
    const UrlKind kind = urlKind(url);

    if (entry->id.group >= 0) {
        *collection = getCollectionForCategory(entry);
        if (*collection)
            return true;
        if (kind != UrlKind::Folder)
            return false;
        // A folder entry stands as long as its folder does.
        const auto folder = folderPaths.find(entry->id.key);
        // A folder row without a recorded path also succeeds, with neither collection nor item;
        // only a recorded path that is no longer a folder fails.
        return folder == folderPaths.end() || QFileInfo(folder->second).isDir();
    }

    // Shared by single pattern files and by files listed under a folder. The outputs are written
    // only after a successful load, and the new pattern then belongs to the caller.
    auto loadPattern = [&](const QString& path) {
        auto* pattern = new Pattern(QString());
        if (!pattern->load(path, true)) {
            delete pattern;
            return false;
        }
        *collection = nullptr;
        *out = pattern;
        return true;
    };

    switch (kind) {
    case UrlKind::PatternFile:
        return loadPattern(url.toLocalFile());
    case UrlKind::SurfaceFile: {
        const TykPtrToConst<Surface> surface = Surface::load(url.toLocalFile(), true);
        if (!surface)
            return false;
        *collection = nullptr;
        *out = surface->clone(nullptr);
        return *out != nullptr;
    }
    case UrlKind::Folder: {
        // A folder library has one URL for all its files, so the row's key leads to the file
        // through itemPaths, which is filled when the row is made.
        const auto path = itemPaths.find(entry->id.key);
        return path != itemPaths.end() && loadPattern(path->second);
    }
    case UrlKind::Store: {
        // The key must be formed exactly as in scanInternet, which enters each result's decoded
        // path with a null item.
        const QString key = url.path(QUrl::FullyDecoded);
        const auto cached = storeCache.find(key);
        // Null stands both for a path not in the cache and for one entered but not downloaded yet;
        // either way the download branch follows.
        CollectionItem* hit = cached != storeCache.end() ? cached->second : nullptr;
        if (hit && hit->itemIsA("Pattern")) {
            qDebug("cache hit, using cached Pattern");
            *out = new Pattern(*static_cast<Pattern*>(hit));
        } else {
            qDebug("itm not cached - downloading");
            LibraryStore* store = LibraryStore::instance();
            CollectionItem* downloaded = store ? store->downloadItem(url) : nullptr;
            if (downloaded && downloaded->itemIsA("Pattern")) {
                qDebug("is pattern, caching item");
                delete hit;
                // The cache keeps a copy of its own and the caller gets the downloaded object,
                // just as a hit hands out a copy. The caller can then delete its item without
                // touching the cache. Downloads that are not patterns are not cached.
                storeCache[key] = new Pattern(*static_cast<Pattern*>(downloaded));
            }
            *out = downloaded;
        }
        *collection = nullptr;
        return true; // also when the download failed: callers check the item
    }
    case UrlKind::CollectionFile:
        break;
    }

    LibraryCollection* opened = LibraryCollection::open(url, false);
    if (!opened)
        return false;
    std::unique_ptr<CollectionItem> fetched(opened->item(entry->id.key));
    // The collection stays open only when the item and its details were both loaded; otherwise it
    // is closed here, as the caller gets no pointer to it.
    if (fetched && fetched->itemLoadDetail()) {
        *collection = opened;
        *out = fetched.release();
        return true;
    }
    opened->close();
    return false;
}

// Finds the pattern file behind a row without loading anything. Categories, store entries,
// surfaces and patterns inside collection files give an empty string.
QString ColWidget::itemPtnPath(QTreeWidgetItem* item) const
{
    auto* entry = dynamic_cast<ColWidgetItem*>(item);
    if (!entry || entry->id.group >= 0)
        return {};
    const int index = ~entry->id.group;
    if (index >= collectionUrls.size())
        return {};
    const QUrl url = collectionUrls[index];
    if (!url.isLocalFile())
        return {};
    if (url.path().toLower().endsWith(QLatin1String(".ptn")))
        return url.toLocalFile();
    if (QFileInfo(url.toLocalFile()).isDir()) {
        const auto path = itemPaths.find(entry->id.key);
        return path != itemPaths.end() ? path->second : QString();
    }
    return {};
}

namespace {

// The first row after `start` in tree order (to the end of the tree) that
// passes the test.
template <typename Test>
ListItem* findFrom(QTreeWidgetItem* start, Test test)
{
    for (QTreeWidgetItem* row = start; row; row = ListItem::nextInPreOrder(row))
        if (auto* entry = dynamic_cast<ListItem*>(row); entry && test(entry))
            return entry;
    return nullptr;
}

} // namespace

// Selects a pattern of the favorites collection by its database ID. The file supplies the chain of
// categories, and the tree is then opened along that chain under the "My Patterns" row. Returns
// true only if a row for the pattern was found and made current.
bool ColWidget::selectItemById(int id)
{
    LibraryCollection* collection = LibraryCollection::open(QUrl::fromLocalFile(favoritesPath), false);
    if (!collection)
        return false;
    std::unique_ptr<CollectionItem> item(collection->item(id));
    if (!item) {
        collection->close();
        return false;
    }
    // The chain from the item's category up to the highest one below the
    // root; a cycle of parents in the file ends it at the repeated ID.
    QList<int> chain;
    std::set<int> seen;
    for (int category = item->categoryId; category != 0 && seen.insert(category).second;
         category = collection->catParent(category))
        chain << category;

    tabWidget->setCurrentWidget(browseTab);
    ListItem* current = findFrom(itemList->topLevelItem(0), [](ListItem* entry) {
        return entry->text(0) == QLatin1String("My Patterns");
    });
    if (!current) {
        collection->close();
        return false;
    }
    current->setExpanded(true);
    // The chain runs from the innermost category outwards, so it is walked backwards. For a
    // pattern in category 7 whose parent is 4, the chain is 7, 4, and the loop opens 4 before 7.
    for (int i = int(chain.size()) - 1; i >= 0; --i) {
        const int category = chain[i];
        ListItem* found = current->childCount() == 0 ? nullptr
                                                     : findFrom(current->child(0), [category](ListItem* entry) {
                                                           // Categories and patterns may share a number, so the
                                                           // sign of the group is tested along with the key.
                                                           return entry->id.group >= 0 && entry->id.key == category;
                                                       });
        // A category without a row is passed over, and the search goes on from the last one found.
        if (found) {
            found->setExpanded(true);
            current = found;
        }
    }
    ListItem* target = current->childCount() == 0 ? nullptr : findFrom(current->child(0), [id](ListItem* entry) {
        return entry->id.group < 0 && entry->id.key == id;
    });
    if (target) {
        itemList->setCurrentItem(target);
        itemList->scrollToItem(target, QAbstractItemView::EnsureVisible);
    }
    collection->close();
    return target != nullptr;
}

// Works in two stages, as pattern rows of a folder do not exist until it is listed: find the
// folder's row, have it listed by expandFolderEntries, then look for the file among the rows.
bool ColWidget::selectItemByPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    tabWidget->setCurrentWidget(browseTab);

    ListItem* folderEntry = findFrom(itemList->topLevelItem(0), [&](ListItem* entry) {
        if (entry->id.group < 0)
            return false;
        const auto found = folderPaths.find(entry->id.key);
        // Both sides are made absolute but symbolic links are not resolved, so the folder has to
        // be named by the same path as in the tree.
        return found != folderPaths.end() && QFileInfo(found->second).absoluteFilePath() == folder;
    });
    if (!folderEntry)
        return false;
    expandFolderEntries(folderEntry);
    if (folderEntry->childCount() == 0)
        return false;
    ListItem* target = findFrom(folderEntry->child(0), [&](ListItem* entry) {
        if (entry->id.group >= 0)
            return false;
        const auto found = itemPaths.find(entry->id.key);
        return found != itemPaths.end() && !found->second.isEmpty() &&
               QFileInfo(found->second).absoluteFilePath() == file;
    });
    if (!target)
        return false;
    itemList->setCurrentItem(target);
    itemList->scrollToItem(target, QAbstractItemView::EnsureVisible);
    return true;
}

// Opens the folder and its ancestors, outermost first; prepending while climbing gives that order.
// Calling onFolderExpanded on a row already listed does no harm, because it returns once the
// folder's ID has left unexpandedFolders.
void ColWidget::expandFolderEntries(ListItem* folder)
{
    QList<QTreeWidgetItem*> path;
    for (QTreeWidgetItem* row = folder; row; row = row->parent())
        path.prepend(row);
    for (QTreeWidgetItem* row : path) {
        // Expanding lists a folder's files; a row that is already open was
        // listed before, or is listed now.
        if (row->isExpanded())
            onFolderExpanded(row);
        else
            row->setExpanded(true);
    }
}

void ColWidget::refreshRecent()
{
    if (!itemList)
        return;
    for (int i = 0; i < itemList->topLevelItemCount(); ++i) {
        auto* entry = dynamic_cast<ListItem*>(itemList->topLevelItem(i));
        if (entry && entry->id.group >= 0 && entry->value(0).toString() == QLatin1String("Recent")) {
            // Taking the row out shifts the indexes after it, so the loop ends here. Deleting the
            // row deletes its children too.
            delete itemList->takeTopLevelItem(i);
            break;
        }
    }
    // Runs whether or not an old row was found, so a first call also creates the folder.
    buildRecentFolder();
}

void ColWidget::itemDoubleClicked(QTreeWidgetItem* entry)
{
    LibraryCollection* collection = nullptr;
    CollectionItem* item = nullptr;
    // A successful fetch can still lack an item, for a category row or a failed download. The
    // category's collection may be open by then and has to be closed.
    if (!fetchItem(entry, &collection, &item) || !item) {
        if (collection)
            collection->close();
        return;
    }
    // Store entries come back without a collection, so only the item needs an owner: it is passed
    // on to showStoreItem and not used here again, or deleted if there is no store.
    if (entry->treeWidget() == storeMatchList) {
        auto* row = static_cast<ListItem*>(entry);
        if (LibraryStore* store = LibraryStore::instance()) {
            LibraryHost* host = LibraryHost::instance();
            store->showStoreItem(QString::number(row->id.key), item, host ? host->mainWindow() : nullptr);
        } else {
            delete item;
        }
        return;
    }
    emit itemDblClicked(collection, item);
    // Directly connected slots run inside the emit, so the collection and the item are given up
    // only after they have returned.
    releaseFetched(collection, item);
}

// Menu slots run after contextMenu has returned, when another collection may be the open one.
// Comparing the current collection's URL with the remembered one avoids keeping a pointer that
// could have gone stale. A null result sends importItem to the folder path instead.
LibraryCollection* ColWidget::currentMenuCollection() const
{
    LibraryCollection* current = LibraryCollection::pCol;
    if (!current || menuCollectionUrl.isEmpty() || current->url() != menuCollectionUrl)
        return nullptr;
    return current;
}

QAction* ColWidget::addMenuEntry(const QString& text, const QString& icon, const char* slot, const QVariant& data)
{
    QAction* action = menu.addAction(QIcon(icon), text);
    // The string-based connect takes the slot's name from the SLOT macro, so it is checked at run
    // time, not by the compiler. The slot gets back to the action, and so to its data, through
    // sender().
    connect(action, SIGNAL(triggered()), this, slot);
    if (data.isValid())
        action->setData(data);
    return action;
}

void ColWidget::addPatternEntries(const CollectionItem* item, int id)
{
    if (!item->itemIsA("Pattern"))
        return;
    LibraryHost* host = LibraryHost::instance();
    addMenuEntry(tr("Export"), QStringLiteral(":/Export"), SLOT(exportItem()), id);
    if (LibraryStore::instance())
        addMenuEntry(tr("Publish to Mallowyard…"), QStringLiteral(":/Mallowyard"), SLOT(publishItem()), id);
    if (host && host->sculptingProgramFound())
        addMenuEntry(tr("Open in Pattern Fennimold"), QStringLiteral(":/Launch Pattern Fennimold"),
                     SLOT(openInPatternFennimold()), id);
    addMenuEntry(tr("Export OBJ"), QStringLiteral(":/Export"), SLOT(exportObjItem()), id);
}

// popup returns at once, unlike exec, so both callers go on to release what they fetched while the
// menu is still showing. Entries must therefore carry all their slots need in the action's data or
// in members.
void ColWidget::popUpMenu(const QPoint& position)
{
    m_lastMenuPos = mapToGlobal(QPoint(position.x(), position.y() + 80));
    menu.popup(m_lastMenuPos);
}

void ColWidget::contextMenu(const QPoint& position)
{
    auto* list = qobject_cast<DragList*>(sender());
    // Without a DragList as sender, as in a direct call, the main list is meant.
    if (!list)
        list = itemList;
    auto* entry = dynamic_cast<ColWidgetItem*>(list->itemAt(position));
    if (!entry)
        return;
    LibraryCollection* collection = nullptr;
    CollectionItem* fetched = nullptr;
    if (!fetchItem(entry, &collection, &fetched))
        return;
    std::unique_ptr<CollectionItem> item(fetched);
    // Kept for currentMenuCollection. It is empty for folders and single files, which tells the
    // slots that no collection file is involved.
    menuCollectionUrl = collection ? collection->url() : QUrl();
    // A click outside the selection moves the selection to the clicked row; a click inside it
    // leaves a multiple selection as it is.
    if (!entry->isSelected()) {
        list->clearSelection();
        entry->setSelected(true);
    }
    menu.clear();
    const int id = entry->id.key;
    if (entry->id.group < 0) {
        if (item && !entry->readOnly) {
            addMenuEntry(tr("Delete"), QStringLiteral(":/Delete"), SLOT(multiDelete()), QVariant());
            addMenuEntry(tr("Rename"), QStringLiteral(":/Rename"), SLOT(renameItem()), id);
            menu.addSeparator();
            // Rows under the Recent folder get the pattern entries even when read-only, but not
            // Delete or Rename. The test against 0 is needed because rows directly under the root
            // carry parent key 0, which would match an unset recentFolderId.
            addPatternEntries(item.get(), id);
        } else if (item && entry->parentId.key == recentFolderId && recentFolderId != 0 && item->itemIsA("Pattern")) {
            if (!menu.isEmpty())
                menu.addSeparator();
            addPatternEntries(item.get(), id);
        }
    } else {
        if (!entry->readOnly) {
            addMenuEntry(tr("New"), QStringLiteral(":/Directory"), SLOT(addNewCategory()), id);
            // Withholds Delete from categories 0 and 1. The cast turns negative IDs into large
            // numbers, so -5 becomes 4294967291 with a 32-bit int and passes the test.
            if (unsigned(id) >= 2)
                addMenuEntry(tr("Delete"), QStringLiteral(":/Delete"), SLOT(multiDelete()), QVariant());
            addMenuEntry(tr("Rename"), QStringLiteral(":/Rename"), SLOT(renameCategory()), id);
            addMenuEntry(tr("Import"), QStringLiteral(":/Import"), SLOT(importItem()), id);
        }
        if (collection && collection->url().isLocalFile()) {
            if (!menu.isEmpty())
                menu.addSeparator();
            addMenuEntry(tr("Export Library to Folder..."), QStringLiteral(":/Export"), SLOT(exportLibrary()),
                         QVariant());
        }
    }
    if (!menu.isEmpty())
        popUpMenu(position);
    // release() empties the unique_ptr, so the item has a single owner when it goes to
    // releaseFetched.
    releaseFetched(collection, item.release());
}

void ColWidget::matchContextMenu(const QPoint& position)
{
    auto* list = qobject_cast<DragList*>(sender());
    if (!list)
        return;
    auto* entry = dynamic_cast<ColWidgetItem*>(list->itemAt(position));
    if (!entry)
        return;
    LibraryCollection* collection = nullptr;
    CollectionItem* fetched = nullptr;
    if (!fetchItem(entry, &collection, &fetched))
        return;
    std::unique_ptr<CollectionItem> item(fetched);
    // Clearing the menu first removes the action whose data points at the previous candidate,
    // before that pattern is deleted.
    menu.clear();
    // The pattern offered for installing lives until the next menu.
    delete m_installCandidate;
    m_installCandidate = nullptr;
    LibraryStore* store = LibraryStore::instance();
    if (item && item->itemIsA("Pattern") && store && store->isStorePattern(*static_cast<Pattern*>(item.get()))) {
        // Ownership moves from the local pointer to the member, because the slot runs after this
        // method has returned. releaseFetched below then receives a null item.
        m_installCandidate = static_cast<Pattern*>(item.release());
        addMenuEntry(tr("Install Pattern"), QStringLiteral(":/Install Pattern"), SLOT(installPattern()),
                     QVariant::fromValue(m_installCandidate));
    }
    if (!menu.isEmpty())
        popUpMenu(position);
    releaseFetched(collection, item.release());
}
