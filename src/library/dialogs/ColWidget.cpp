/*
 * Runs a library browser with a tree of collections and files, a search tab and, where a store
 * exists, a store tab. rescan() rebuilds the tree from the data and library directories; itemPaths
 * maps row ids to file paths. A chosen row goes through itemClicked(), which fetches its item,
 * emits itemSelected and releases the item again. A scan runs neither inside another nor during a
 * search; a request made then is remembered for later. Live browsers are kept in one list, through
 * which rescanAll() reaches them.
 */
#include "library/dialogs/ColWidget.h"

#include "core/TykSettings.h"
#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/LibraryHost.h"
#include "patterns/Pattern.h"
#include "widgets/RecentItems.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

QString ColWidget::favoritesPath;
QString ColWidget::materialsPath;
LibrarySearchCounters ColWidget::searchCounters;

namespace {

const char* const favoritesFileName = "My Patterns.mpn5";
const char* const scaleToFitKey = "/state/library/scaleToFit";
const char* const materialsFileName = "materials.mpn5";

QList<ColWidget*>& liveInstances()
{
    static QList<ColWidget*> list;
    return list;
}

} // namespace

ColWidget::ColWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setupUi(this);
    scanned = false;
    nextId = 100000;
    if (favoritesPath.isEmpty())
        favoritesPath = TykSettings::libraryDir() + '/' + favoritesFileName;
    if (materialsPath.isEmpty())
        materialsPath = TykSettings::libraryDir() + '/' + materialsFileName;

    itemList->setIconSize(QSize(32, 32));
    itemList->setSorting(-1, true);
    itemList->setup(QAbstractItemView::ExtendedSelection, true, QHeaderView::ResizeToContents, "Name", nullptr);
    itemList->setRootIsDecorated(true);
    itemList->allowDrop(true);
    itemList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(itemList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { itemClicked(current); });
    connect(itemList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* entry, int) { itemDoubleClicked(entry); });
    connect(itemList, qOverload<QTreeWidgetItem*, int>(&QTreeWidget::itemChanged), this, &ColWidget::ItemRenamed);
    connect(itemList, &QWidget::customContextMenuRequested, this, &ColWidget::contextMenu);
    connect(itemList, &QTreeWidget::itemExpanded, this, &ColWidget::onFolderExpanded);
    connect(itemList, &DragList::drop, this, &ColWidget::itemDrop);

    // Unlike the browse tree, which reports whenever its current row changes, the result lists
    // report only on a click, so selecting a row in code sends nothing from them.
    for (DragList* list : {matchList, storeMatchList}) {
        list->setIconSize(QSize(48, 48));
        list->setSorting(-2, true);
        list->setup(QAbstractItemView::SingleSelection, true, QHeaderView::ResizeToContents, "Name", "Collection",
                    nullptr);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* entry, int) { itemClicked(entry); });
        connect(list, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* entry, int) { itemDoubleClicked(entry); });
        connect(list, &QWidget::customContextMenuRequested, this, &ColWidget::matchContextMenu);
    }
    connect(searchButton, &QPushButton::clicked, this, &ColWidget::search);
    connect(termsEdit, &QLineEdit::returnPressed, this, &ColWidget::search);
    connect(storeSearchButton, &QPushButton::clicked, this, &ColWidget::storeSearch);
    connect(storeTermsEdit, &QLineEdit::returnPressed, this, &ColWidget::storeSearch);
    // Each tab keeps its own selection: the one shown is what the browser
    // reports, or nothing where the tab has none.
    connect(tabWidget, &QTabWidget::currentChanged, this, [this](int) { reportTabSelection(); });

    // Without a store, store results can be neither searched nor installed.
    if (!LibraryStore::instance()) {
        const int index = tabWidget->indexOf(storeTab);
        if (index >= 0)
            tabWidget->removeTab(index);
    }

    // "Scale to fit board" is the user's choice and outlasts the run.
    scaleToFitCheckBox->setChecked(scaleToFitSaved());
    // Connected after the box got its saved value, so restoring it does not write it back.
    connect(scaleToFitCheckBox, &QCheckBox::toggled, this,
            [](bool on) { TykSettings().setValue(QLatin1String(scaleToFitKey), on); });

    validator = new MyDragValidator(this, itemList);
    itemList->dragValidator = validator;
    liveInstances().append(this);
}

bool ColWidget::scaleToFitSaved()
{
    return TykSettings().value(QLatin1String(scaleToFitKey), true).toBool();
}

ColWidget::~ColWidget()
{
    liveInstances().removeOne(this);
    // The lists outlive this object's members: clearing them as the form goes
    // must not call back into it.
    for (DragList* list : {itemList, matchList, storeMatchList})
        list->disconnect(this);
    for (auto& [key, item] : storeCache)
        delete item;
    delete m_installCandidate;
}

const QList<ColWidget*>& ColWidget::instances()
{
    return liveInstances();
}

QList<ShippedPattern>& ColWidget::shippedIndex()
{
    static QList<ShippedPattern> index;
    return index;
}

void ColWidget::setType(const QString& newType)
{
    // A null and an empty QString compare equal, but buildRecentFolder() treats only a null type
    // as unrestricted, so a change between the two must also count.
    if (newType == type && newType.isNull() == type.isNull())
        return;
    type = newType;
    scanned = false;
    if (isVisible())
        rescan();
}

void ColWidget::disableSearchTab()
{
    for (QWidget* tab : {searchTab, storeTab}) {
        // indexOf() gives -1 for a tab already removed, as the store tab is without a store.
        // removeTab() does not delete the page, so pointers to its widgets stay valid.
        const int index = tabWidget->indexOf(tab);
        if (index >= 0)
            tabWidget->removeTab(index);
    }
}

// QWidget::show() is not virtual, so this runs only when called on a ColWidget; a browser shown by
// its parent or through a QWidget pointer is caught by showEvent().
void ColWidget::show()
{
    scaleToFitCheckBox->setChecked(scaleToFitSaved());
    if (!scanned)
        rescan();
    if (!itemList->currentItem() && itemList->topLevelItemCount() > 0)
        itemList->setCurrentItem(itemList->topLevelItem(0));
    QWidget::show();
}

void ColWidget::showEvent(QShowEvent* event)
{
    if (!scanned && !showRescanQueued) {
        showRescanQueued = true;
        // Queued so that the scan does not hold up the show event. The flag keeps a second show
        // event from queueing another, and scanned is checked again because show() or setType()
        // may have scanned meanwhile.
        QTimer::singleShot(0, this, [this] {
            showRescanQueued = false;
            if (!scanned)
                rescan();
        });
    }
    QWidget::showEvent(event);
}

void ColWidget::rescanAll(const QString& kind)
{
    // A rescan may run nested event loops, in which browsers come and go.
    const QList<ColWidget*> all = liveInstances();
    for (ColWidget* widget : all) {
        // contains() compares pointers only, so a browser destroyed during an earlier rescan is
        // skipped without being touched.
        if (!liveInstances().contains(widget))
            continue;
        if (!kind.isEmpty() && widget->type != kind)
            continue;
        widget->scanned = false;
        widget->rescan();
    }
}

// Gives the URL's index in collectionUrls. Rows store this index, so existing entries must keep
// their places. With two URLs stored, a third gives 2 if add is set and -1 otherwise.
int ColWidget::findUrl(const QUrl& url, bool add)
{
    const int index = int(collectionUrls.indexOf(url));
    if (index >= 0 || !add)
        return index;
    collectionUrls.append(url);
    return int(collectionUrls.size()) - 1;
}

void ColWidget::rescan()
{
    const int browseIndex = tabWidget ? tabWidget->indexOf(browseTab) : -99;
    qDebug("ColWidget::rescan ENTER type=\"%s\" browseTab=%d cwd=\"%s\" lib=\"%s\"", qUtf8Printable(type),
           browseIndex, qUtf8Printable(QDir::currentPath()), qUtf8Printable(TykSettings::libraryDir()));
    // A search walk pumps events: a rescan asked meanwhile would hand out the
    // ids and paths the walk is using. It runs after the walk.
    if (rescanning || searching) {
        // A flag, not a count: however many requests arrive meanwhile, one further rescan follows.
        rescanPending = true;
        return;
    }
    rescanning = true;
    ++rescanCount;
    // Search results outlive a rescan: their paths stay, and ids are never
    // handed out twice, so that a result opens exactly the file it lists.
    std::map<int, QString> kept;
    // Only rows still in matchList keep their paths; the ids of the old tree are dropped with it.
    for (QTreeWidgetItemIterator it(matchList); *it; ++it)
        if (auto* entry = dynamic_cast<ListItem*>(*it))
            if (const auto found = itemPaths.find(entry->id.key); found != itemPaths.end())
                kept.insert(*found);
    itemPaths = std::move(kept);
    folderPaths.clear();
    unexpandedFolders.clear();

    if (browseIndex >= 0) {
        itemList->clear();
        QElapsedTimer timer;
        timer.start();
        const bool noStop = false;
        scanDirectory(QStringLiteral("data"), noStop, itemList, true);
        qDebug("  rescan phase: data dir           %lld ms", timer.restart());
        upgradeLibrary();
        qDebug("  rescan phase: before library     %lld ms", timer.restart());
        scanDirectory(TykSettings::libraryDir(), noStop, itemList, false);
        qDebug("  rescan phase: library dir        %lld ms", timer.restart());
        // Both scans must be in before the rows are nested, and nesting must come before
        // deleteEmptyCats(), which judges a folder by its child count.
        itemList->reparent();
        qDebug("  rescan phase: reparent           %lld ms", timer.restart());
        deleteEmptyCats(itemList);
        buildRecentFolder();
        qDebug("  rescan phase: tidy + recent      %lld ms", timer.restart());

        // The materials file is made only where it is missing, so whatever the user has in it
        // survives later scans.
        if (!QFile::exists(materialsPath)) {
            QFile source(QStringLiteral("data/materials.src"));
            if (source.open(QIODevice::ReadOnly)) {
                // The target closes at the end of its block, which flushes the copy before the
                // collection is opened from the same path.
                QFile target(materialsPath);
                if (target.open(QIODevice::WriteOnly))
                    target.write(source.readAll());
            }
            if (LibraryCollection* materials = LibraryCollection::open(QUrl::fromLocalFile(materialsPath), true)) {
                materials->setName(QStringLiteral("Materials"));
                materials->close();
            }
        }
    }

    scanned = true;
    rescanning = false;
    if (rescanPending) {
        rescanPending = false;
        QTimer::singleShot(0, this, &ColWidget::rescan);
    }
}

// Works in passes, since removing a folder can leave its parent empty: with A holding only B and B
// only C, all read-only, C goes first, then B, then A, and a fourth pass finds nothing. A pass
// collects before it deletes because deleting under the iterator would break it; the collected
// rows have no children, so none is deleted through another.
void ColWidget::deleteEmptyCats(DragList* list)
{
    for (;;) {
        QList<ListItem*> empty;
        for (QTreeWidgetItemIterator it(list); *it; ++it) {
            auto* entry = dynamic_cast<ColWidgetItem*>(*it);
            // A folder that shows an expander without having children is kept, as it may not have
            // been filled yet.
            if (entry && entry->readOnly && entry->id.group >= 0 && entry->childCount() == 0 &&
                entry->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
                empty << entry;
        }
        if (empty.isEmpty())
            return;
        qDeleteAll(empty);
    }
}

void ColWidget::buildRecentFolder()
{
    recentFolderId = 0;
    if (!type.isNull() && type != QLatin1String("Pattern"))
        return;
    QList<RecentItems::Entry> recent = RecentItems::load(QStringLiteral("patterns"));
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = int(recent.size()) - 1; i >= 0; --i)
        if (!QFile::exists(recent[i].id))
            recent.removeAt(i);
    if (recent.isEmpty())
        return;

    const int index = findUrl(QUrl::fromLocalFile(TykSettings::libraryDir()), true);
    recentFolderId = nextId++;
    auto* folder = new ColWidgetItem(itemList, index, recentFolderId, 0, QStringLiteral("Recent"), true, false);
    if (itemList->indexOfTopLevelItem(folder) != 0) {
        itemList->takeTopLevelItem(itemList->indexOfTopLevelItem(folder));
        itemList->insertTopLevelItem(0, folder);
    }
    QList<QTreeWidgetItem*> children;
    const int columns = qMax(1, itemList->columnCount());
    // The children share the library directory's URL index; itemPaths keeps each one's real file.
    // They are built apart from the tree and added in one call, so the column count has to be
    // passed in.
    for (const RecentItems::Entry& entry : recent) {
        const int id = nextId++;
        itemPaths[id] = entry.id;
        const QImage thumb = entry.thumb.isEmpty() ? QImage() : QImage(entry.thumb);
        children << new ColWidgetItem(columns, index, id, recentFolderId, entry.name, thumb, true, false);
    }
    folder->addChildren(children);
    folder->setExpanded(true);
}

// Looks in the tab shown first, so that a match there does not switch tabs, then in the others in
// the order browse, search, store, leaving out removed tabs and the list already searched. Without
// a match the selection is cleared.
bool ColWidget::selectItem(const CollectionItem& item)
{
    DragList* lists[] = {itemList, matchList, storeMatchList};
    QWidget* tabs[] = {browseTab, searchTab, storeTab};
    DragList* searched = nullptr;
    QWidget* current = tabWidget->currentWidget();
    for (int i = 0; i < 3; ++i) {
        if (tabs[i] != current)
            continue;
        searched = lists[i];
        if (ListItem* entry = findItem(lists[i], item)) {
            lists[i]->setCurrentItem(entry);
            lists[i]->scrollToItem(entry);
            return true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (lists[i] == searched || tabWidget->indexOf(tabs[i]) < 0)
            continue;
        if (ListItem* entry = findItem(lists[i], item)) {
            tabWidget->setCurrentWidget(tabs[i]);
            lists[i]->setCurrentItem(entry);
            lists[i]->scrollToItem(entry, QAbstractItemView::EnsureVisible);
            return true;
        }
    }
    clearSelection();
    return false;
}

// Compares by content, not by id: item rows are fetched one after another until one equals the
// item, so a long list costs a fetch per row. Only rows already in the tree can be found.
ListItem* ColWidget::findItem(DragList* list, const CollectionItem& item)
{
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        auto* entry = dynamic_cast<ColWidgetItem*>(*it);
        if (!entry || entry->id.group >= 0)
            continue;
        LibraryCollection* collection = nullptr;
        CollectionItem* fetched = nullptr;
        if (!fetchItem(entry, &collection, &fetched))
            continue;
        const bool equal = fetched && *fetched == item;
        releaseFetched(collection, fetched);
        if (equal)
            return entry;
    }
    return nullptr;
}

void ColWidget::reselectCurrentItem()
{
    // Calls itemClicked() directly because a row that is already current sends no signal. The
    // browse tree goes first; matchList is asked only when that has no current row.
    if (QTreeWidgetItem* entry = itemList->currentItem())
        itemClicked(entry);
    else if (QTreeWidgetItem* match = matchList->currentItem())
        itemClicked(match);
}

void ColWidget::itemClicked(QTreeWidgetItem* entry)
{
    LibraryCollection* collection = nullptr;
    CollectionItem* item = nullptr;
    if (!fetchItem(entry, &collection, &item))
        return;
    // A row can have a collection but no item; the collection must still be closed.
    if (!item) {
        if (collection)
            collection->close();
        return;
    }
    if (item->itemIsA("Pattern")) {
        auto* pattern = static_cast<Pattern*>(item);
        LibraryHost* host = LibraryHost::instance();
        if (host && pattern->body && pattern->body->font)
            host->verifyFont(pattern->body->font, pattern->itemName);
        const QString path = itemPtnPath(entry);
        if (!path.isEmpty()) {
            currentPtnPath = path;
            currentItemName = item->itemName;
            currentThumb = item->itemThumb();
        } else {
            currentPtnPath.clear();
        }
    }
    // reportTabSelection() compares this count to learn whether anything was reported.
    ++selectionsReported;
    // Receivers may use the item only while the signal runs, since it is deleted and its
    // collection closed right after; whatever they keep must be copied.
    emit itemSelected(collection, item);
    releaseFetched(collection, item);
}

void ColWidget::reportTabSelection()
{
    QWidget* current = tabWidget->currentWidget();
    DragList* list = current == browseTab ? itemList
                     : current == searchTab ? matchList
                     : current == storeTab  ? storeMatchList
                                            : nullptr;
    QTreeWidgetItem* entry = list ? list->currentItem() : nullptr;
    const int before = selectionsReported;
    // A row can be current without being selected: clearSelection() leaves the current row of the
    // result lists in place.
    if (entry && entry->isSelected())
        itemClicked(entry);
    // A folder, or no selection at all: nothing is chosen.
    if (selectionsReported == before)
        emit itemSelected(nullptr, nullptr);
}

// The order matters: the item drops its detail while the collection is still open, is deleted, and
// only then is the collection closed. Either pointer may be null.
void ColWidget::releaseFetched(LibraryCollection* collection, CollectionItem* item)
{
    if (item && collection)
        item->itemUnloadDetail();
    delete item;
    if (collection)
        collection->close();
}

void ColWidget::modifyCurrent()
{
    if (auto* entry = dynamic_cast<ListItem*>(itemList->currentItem()))
        entry->modified = true;
}

void ColWidget::clearSelection()
{
    for (DragList* list : {itemList, matchList, storeMatchList})
        list->clearSelection();
    // With no current row here, reselectCurrentItem() turns to matchList.
    itemList->setCurrentItem(nullptr);
}
