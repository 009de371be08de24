// The browser's commands that change the library from the Browse tree:
// renaming in place, new categories, deleting, moving and copying by drag and
// drop, and the read-only switch of items. A collection file is changed row
// by row and its tree adjusted in place; a folder library is changed on disk
// and rescanned.
#include "library/dialogs/ColWidget.h"

#include "core/TykSettings.h"
#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/CollectionItem.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// The text goes into the markup as it stands, so a caller that passes a name with angle brackets
// or ampersands has to escape it first.
QString centred(const QString& text)
{
    return QStringLiteral("<p align=\"center\">") + text + QStringLiteral("</p>");
}

// Gives the key a menu action carries. A slot called by anything but a QAction gets 0, the same
// value as an action without a number, so callers must cope with a key that stands for nothing.
int actionData(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    return action ? action->data().toInt() : 0;
}

// The sign of the group tells categories from items: categories carry the index in collectionUrls
// itself, items its bitwise complement. Index 0 is thus 0 for a category and -1 for an item, and
// an item with group -3 belongs to index 2. The complement, unlike a plain minus, keeps index 0
// distinguishable.
int collectionIndexOf(const ListItem* entry)
{
    return entry->id.group >= 0 ? entry->id.group : ~entry->id.group;
}

} // namespace

ColWidget::MyDragValidator::MyDragValidator(ColWidget* owner, QObject* parent)
    : DragValidator(parent), m_owner(owner)
{}

// Only the landing place counts here, not what is dragged: the parent must be a category (group 0
// or above) that is not read-only. A null parent fails the cast, so a drop at the top level is
// refused. What the dragged rows themselves may do is settled later in itemDrop.
bool ColWidget::MyDragValidator::validate(const ListItemVector*, ListItem* parent, ListItem*)
{
    auto* entry = dynamic_cast<ColWidgetItem*>(parent);
    return entry && entry->id.group >= 0 && !entry->readOnly;
}

// Only opens the in-place editor; the library changes when the edit ends and the tree reports it
// to ItemRenamed.
void ColWidget::renameItem()
{
    if (QTreeWidgetItem* current = itemList->currentItem())
        itemList->editItem(current, 0);
}

void ColWidget::renameCategory()
{
    renameItem();
}

// Carries an edited name from the tree into the library. By kind of entry it renames an item, a
// category row of a collection file or a folder on disk; only the folder case needs a rescan, as
// its path changes.
void ColWidget::ItemRenamed(QTreeWidgetItem* changed, int column)
{
    auto* entry = dynamic_cast<ColWidgetItem*>(changed);
    if (!entry || column < 0 || column >= entry->valueCount())
        return;
    // The tree reports every change of an entry's data (an icon, a tool tip,
    // the text a scan sets): only an edited name that differs from the one
    // the entry holds is a rename.
    const QString newName = entry->text(column);
    // Without this test the icon and tool tip updates of a scan would each be taken for a rename.
    if (newName == entry->value(column).toString())
        return;

    LibraryCollection* collection = nullptr;
    CollectionItem* fetched = nullptr;
    if (!fetchItem(entry, &collection, &fetched)) {
        // Nothing stands behind the entry: it shows its old name again.
        const QSignalBlocker blocker(itemList);
        entry->sync(column);
        return;
    }
    // From here each way out hands the item to releaseFetched through release(), so that it is
    // unloaded and deleted once and the fetched collection is closed with it.
    std::unique_ptr<CollectionItem> item(fetched);
    {
        const QSignalBlocker blocker(itemList);
        // The entry's held value follows the edited text, so a later change report for this row
        // compares equal and is ignored.
        entry->setValue(column, newName);
    }

    if (entry->id.group < 0) {
        if (item) {
            item->setItemName(newName, collection != nullptr);
            // Receivers get pointers that hold only during the signal: item and collection are
            // given back right after it.
            emit itemRenamed(collection, item.get());
        }
    } else if (collection) {
        collection->setCatName(entry->id.key, newName);
    } else if (const auto folder = folderPaths.find(entry->id.key); folder != folderPaths.end()) {
        // Folders may carry an order number that has to survive a rename. For "03_Celtic" the rule
        // captures "03_", so the new name "Knots" gives "03_Knots" if safeItemName leaves it as it
        // is. A folder without a number captures an empty string and gets no prefix.
        static const QRegularExpression prefixRule(QStringLiteral("^(\\d+_)"));
        const QFileInfo old(folder->second);
        const QString prefix = prefixRule.match(old.fileName()).captured(1);
        const QString renamed = old.absolutePath() + '/' + prefix + safeItemName(newName);
        if (renamed != old.absoluteFilePath())
            QFile::rename(old.absoluteFilePath(), renamed);
        // Everything fetched goes back before the rescan, and the return follows at once, because
        // the rescan rebuilds the tree and the entry may no longer exist.
        releaseFetched(collection, item.release());
        rescan();
        return;
    }
    releaseFetched(collection, item.release());
}

// The parent is the key carried by the menu action. With a menu collection the category becomes a
// row of that file and the tree gains one entry; otherwise the parent must be a known folder,
// which gets a new subfolder.
void ColWidget::addNewCategory()
{
    const int parent = actionData(sender());
    QString name;
    if (!LibraryPrompts::instance()->getName(tr("Category Name"), name))
        return;

    if (LibraryCollection* collection = currentMenuCollection()) {
        const int newId = collection->addCategory(parent, name);
        const int index = int(collectionUrls.indexOf(collection->url()));
        // A row is made only when the file accepted the category and is among the scanned URLs;
        // indexOf gives -1 otherwise, which would be read as an item's group.
        if (index >= 0 && newId > 0) {
            new ColWidgetItem(itemList, index, newId, parent, name, false, false);
            itemList->reparent();
        }
        collection->close();
        return;
    }
    const auto folder = folderPaths.find(parent);
    if (folder == folderPaths.end())
        return;
    QDir dir(folder->second);
    // The new folder is numbered after the existing subfolders: with four of them, count + 1 is 5
    // and the name starts with "05_". Two digits are the minimum width, so the hundredth starts
    // with "100_".
    const int count = int(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    dir.mkdir(QStringLiteral("%1_%2").arg(count + 1, 2, 10, QChar('0')).arg(safeItemName(name)));
    rescan();
}

// Deletes through the list's mark, so the entry pointer must not be used after this call.
void ColWidget::removeFromList(ListItem* entry)
{
    entry->marked = true;
    itemList->deleteMarked();
}

// Deletes the selected rows one at a time, from collection files or from disk, then rescans and
// reports one neighbour of the deleted rows so that the owner can choose something else.
void ColWidget::multiDelete()
{
    if (LibraryPrompts::instance()->confirm(centred(tr("Are you sure you want to delete * ALL * selected ?")),
                                            tr("OK"), QString(), tr("Cancel"),
                                            QStringLiteral("Confirm Delete")) != 1)
        return;

    // Ends as the last neighbour that could be fetched: its item id, 0 when it is a category, or
    // -1 when none was found.
    int lastId = -1;
    // Entries go with their category: each is handled only while it lives.
    QList<QPair<ListItem*, quint64>> selection;
    for (QTreeWidgetItem* selected : itemList->selectedItems())
        if (auto* entry = dynamic_cast<ListItem*>(selected))
            selection.append({entry, entry->serial()});

    for (const auto& [row, serial] : selection) {
        // Selecting a category and an item inside it puts both in the list; once the category's
        // row is gone the item's pointer dangles. The serial also catches a new row made at the
        // old address.
        if (!ListItem::isLive(row, serial))
            continue;
        auto* entry = dynamic_cast<ColWidgetItem*>(row);
        LibraryCollection* collection = nullptr;
        CollectionItem* fetched = nullptr;
        if (!entry || !fetchItem(entry, &collection, &fetched))
            continue;
        std::unique_ptr<CollectionItem> item(fetched);

        // The neighbour is picked while the entry is still in the tree. The row above is
        // preferred; the one below can be a child of the entry and vanish with it, hence the
        // second liveness test after the deletion.
        QTreeWidgetItem* near = itemList->itemAbove(entry);
        if (!near)
            near = itemList->itemBelow(entry);
        auto* neighbour = dynamic_cast<ListItem*>(near);
        const quint64 neighbourSerial = neighbour ? neighbour->serial() : 0;

        const int id = entry->id.key;
        if (entry->id.group < 0) {
            qDebug("deleting item %d", id);
            // Passing null gives back only the item and leaves the collection open, since the
            // deletion still needs it; the collection is then closed by hand.
            releaseFetched(nullptr, item.release());
            if (collection) {
                collection->deleteItem(id);
                collection->close();
            } else if (const auto path = itemPaths.find(id); path != itemPaths.end()) {
                QFile::remove(path->second);
                // The path is forgotten together with the file, so later lookups by this id no
                // longer lead to it.
                itemPaths.erase(path);
            }
            // The category with key 1 is kept whatever the selection says, and its row stays in
            // the tree.
            removeFromList(entry);
        } else if (id == 1) {
            qDebug("refusing to delete My Patterns");
            releaseFetched(collection, item.release());
        } else {
            qDebug("deleting category %d", id);
            releaseFetched(nullptr, item.release());
            if (collection) {
                deleteCategory(collection, id);
                collection->close();
            } else if (const auto folder = folderPaths.find(id); folder != folderPaths.end()) {
                QDir(folder->second).removeRecursively();
            }
            removeFromList(entry);
        }

        if (neighbour && ListItem::isLive(neighbour, neighbourSerial)) {
            LibraryCollection* nearCollection = nullptr;
            CollectionItem* nearItem = nullptr;
            if (fetchItem(neighbour, &nearCollection, &nearItem)) {
                lastId = nearItem ? nearItem->itemId : 0;
                releaseFetched(nearCollection, nearItem);
            }
        }
    }
    // The rescan comes before the signal, so receivers of itemDeleted see the rebuilt tree.
    rescan();
    emit itemDeleted(lastId);
}

void ColWidget::deleteCategory(LibraryCollection* collection, int id)
{
    QSet<int> seen;
    deleteCategoryTree(collection, id, seen);
}

void ColWidget::deleteCategoryTree(LibraryCollection* collection, int id, QSet<int>& seen)
{
    // Parents come from the file and may loop: each category goes once.
    if (!collection || seen.contains(id))
        return;
    seen.insert(id);
    // The children are listed before the category is deleted, while their link to it can still be
    // followed. If 5 is the parent of 7 and 7 of 5, deleting 5 goes on to 7, which lists 5 again,
    // and the seen set ends the walk.
    const QList<int> children = collection->categoryList(id);
    collection->deleteCategory(id);
    collection->deleteItembyCategory(id);
    for (int child : children)
        if (child != id)
            deleteCategoryTree(collection, child, seen);
}

// The id is looked up in the menu's collection or, without one, among the folders. The row removed
// is the list's current one, not one found by id, so both must mean the same category. The rescan
// runs even when the user cancels.
void ColWidget::delCategoryPrompt(int id)
{
    if (LibraryPrompts::instance()->confirm(
            centred(tr("Are you sure you want to delete this category and all its contents?")),
            QStringLiteral("OK"), QString(), QStringLiteral("Cancel"), tr("Confirm Delete Category")) == 1) {
        if (LibraryCollection* collection = currentMenuCollection()) {
            deleteCategory(collection, id);
            deleteCurrentItemInList();
            collection->close();
        } else if (const auto folder = folderPaths.find(id); folder != folderPaths.end()) {
            QDir(folder->second).removeRecursively();
            deleteCurrentItemInList();
        }
    }
    rescan();
}

void ColWidget::deleteItem(int id)
{
    if (LibraryPrompts::instance()->confirm(centred(tr("Are you sure you want to delete this item?")),
                                            tr("OK"), QString(), tr("Cancel"),
                                            QStringLiteral("Confirm Delete Item")) != 1)
        return;
    LibraryCollection* collection = currentMenuCollection();
    if (!collection)
        return;
    collection->deleteItem(id);
    collection->close();
    // One row is dropped in place; no rescan is needed for a single item.
    deleteCurrentItemInList();
}

void ColWidget::deleteCurrentItemInList()
{
    if (auto* current = dynamic_cast<ListItem*>(itemList->currentItem()))
        removeFromList(current);
}

// A null parent means the top level and counts as the entry's own collection. Otherwise the
// decoded URL paths are compared, not the indexes, so two list positions with the same path count
// as one collection.
bool ColWidget::sameCollection(ListItem* entry, ListItem* parent) const
{
    if (!parent)
        return true;
    if (!entry)
        return false;
    const int a = collectionIndexOf(entry);
    const int b = collectionIndexOf(parent);
    // Only the upper bound needs a test: collectionIndexOf cannot give a negative index.
    if (a >= collectionUrls.size() || b >= collectionUrls.size())
        return false;
    return collectionUrls[a].path(QUrl::FullyDecoded) == collectionUrls[b].path(QUrl::FullyDecoded);
}

// Each dropped entry is either copied, when the parent lies in another collection, or moved within
// its own. An entry that may do neither is skipped and the rest go on.
void ColWidget::itemDrop(const ListItemVector* entries, ListItem* parent, ListItem* after)
{
    if (!entries)
        return;
    for (ListItem* dropped : *entries) {
        LibraryCollection* collection = nullptr;
        CollectionItem* fetched = nullptr;
        if (!fetchItem(dropped, &collection, &fetched))
            continue;
        std::unique_ptr<CollectionItem> item(fetched);
        // The row to move is the one itemList holds under the dropped id, which need not be the
        // dropped object itself.
        auto* entry = dynamic_cast<ColWidgetItem*>(itemList->findItem(dropped->id));
        if (!entry) {
            releaseFetched(collection, item.release());
            continue;
        }
        auto* target = dynamic_cast<ColWidgetItem*>(parent);

        if (!sameCollection(entry, parent)) {
            // A copy: only a read-only item goes into another collection.
            if (!item || !item->readOnly || entry->id.group >= 0 || !target || target->readOnly) {
                releaseFetched(collection, item.release());
                continue;
            }
            // The clone is taken before the original is given back, as releasing deletes the
            // original and closes its collection.
            std::unique_ptr<CollectionItem> clone(item->itemClone());
            releaseFetched(collection, item.release());
            // The target was found to be non-null above, so parent is too.
            const int parentIndex = collectionIndexOf(parent);
            const QUrl url = parentIndex < collectionUrls.size() ? collectionUrls[parentIndex] : QUrl();
            LibraryCollection* into = clone && urlKind(url) == UrlKind::CollectionFile
                                          ? LibraryCollection::open(url, false)
                                          : nullptr;
            if (!into)
                continue;
            menuCollectionUrl = into->url();
            const int j = int(collectionUrls.indexOf(into->url()));
            // A row is made only when the file took the item; otherwise the tree would show a copy
            // that is not stored.
            if (j >= 0 && into->addItem(clone.get(), parent->id.key) > 0) {
                scanItem(j, *clone, itemList, false);
                itemList->reparent();
            }
            into->close();
            menuCollectionUrl.clear();
            continue;
        }

        if (entry->readOnly) {
            releaseFetched(collection, item.release());
            continue;
        }
        // Moving a category into itself or into one of its own descendants would cut that branch
        // off in a loop.
        if (entry == parent || (parent && parent->isChildOf(entry))) {
            releaseFetched(collection, item.release());
            continue;
        }
        itemList->moveItem(entry, parent, after);
        if (parent)
            entry->parentId = parent->id;
        // Key 0 stands for the top level when there is no parent.
        const int parentKey = parent ? parent->id.key : 0;
        if (entry->id.group < 0) {
            if (item) {
                qDebug("moving %s to category %s", qUtf8Printable(entry->text(0)),
                       qUtf8Printable(parent ? parent->text(0) : QString()));
                item->setItemCat(parentKey);
            }
        } else if (entry->id.key != 0) {
            qDebug("moving %s into %s", qUtf8Printable(entry->text(0)),
                   qUtf8Printable(parent ? parent->text(0) : QString()));
            if (collection) {
                collection->setCatParent(entry->id.key, parentKey);
            } else if (const auto folder = folderPaths.find(entry->id.key); folder != folderPaths.end()) {
                const auto parentFolder = parent ? folderPaths.find(parent->id.key) : folderPaths.end();
                // The folder keeps its name and number and only changes its parent: "02_Knots"
                // dropped on "01_Celtic" becomes "01_Celtic/02_Knots". Without a known parent
                // folder it goes directly under the library folder.
                const QString base =
                    parentFolder != folderPaths.end() ? parentFolder->second : TykSettings::libraryDir();
                QFile::rename(folder->second, base + '/' + QFileInfo(folder->second).fileName());
                releaseFetched(collection, item.release());
                // The rescan rebuilds the tree: the other dropped entries are
                // gone with it.
                rescan();
                return;
            }
        }
        // The next entry lands behind this one, so A and B dropped after X end up as X, A, B.
        after = entry;
        releaseFetched(collection, item.release());
    }
}

void ColWidget::setItemReadOnly()
{
    setMenuItemReadOnly(true);
}

void ColWidget::setItemWritable()
{
    setMenuItemReadOnly(false);
}

void ColWidget::setMenuItemReadOnly(bool flag)
{
    const int id = actionData(sender());
    LibraryCollection* collection = currentMenuCollection();
    if (!collection)
        return;
    std::unique_ptr<CollectionItem> item(collection->item(id));
    if (!item)
        return;
    // The flag is set on a loaded copy of the item; updateItem is what carries it into the
    // collection.
    item->readOnly = flag;
    collection->updateItem(item.get());
    item.reset();
    scanMaterialCollection();
}
