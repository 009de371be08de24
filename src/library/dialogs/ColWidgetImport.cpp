// How patterns come into the library browser from outside: a pattern or
// image file imported into a category, the store's search on the Store tab,
// and a store pattern installed into the user's library.
#include "library/dialogs/ColWidget.h"

#include "library/LibraryCollection.h"
#include "library/LibraryImport.h"
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/LibraryHost.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

QString& lastFolderValue()
{
    static QString folder;
    return folder;
}

} // namespace

bool ColWidget::storeSearchBusy = false;

QString ColWidget::lastFolder()
{
    QString& folder = lastFolderValue();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

void ColWidget::setLastFolder(const QString& folder)
{
    lastFolderValue() = folder;
}

void ColWidget::storeSearch()
{
    if (storeSearchBusy)
        return;
    const QString text = storeTermsEdit->text().trimmed();
    if (text.isEmpty())
        return;
    storeSearchBusy = true;
    storeMatchList->clear();
    const QString caption = storeSearchButton->text();
    storeSearchButton->setText(tr("Stop"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The search waits in a local event loop: this browser may see its own
    // end meanwhile only through the pointer.
    QPointer<ColWidget> self(this);
    scanInternet(storeMatchList);
    QApplication::restoreOverrideCursor();
    if (self)
        storeSearchButton->setText(caption);
    storeSearchBusy = false;
}

void ColWidget::scanInternet(DragList* list)
{
    for (auto& [key, item] : storeCache)
        delete item;
    storeCache.clear();
    LibraryStore* store = LibraryStore::instance();
    if (!store)
        return;
    QPointer<DragList> guard(list);
    const QList<StoreResult> results = store->searchPatterns(storeTermsEdit->text());
    if (!guard)
        return;
    const int batch = store->beginThumbBatch(list);
    for (const StoreResult& result : results) {
        const int index = findUrl(result.url, true);
        storeCache[result.url.path(QUrl::FullyDecoded)] = nullptr;
        auto* entry = new ColWidgetItem(list, ~index, result.storeId, 0, result.title, true, false);
        entry->setFlags(entry->flags() & ~Qt::ItemIsEditable);
        entry->setIcon(0, result.icon);
        // The entry may be gone (a new search, a closed browser) when the
        // picture arrives: the loader drops the requests of a destroyed list,
        // and a cleared list is checked by the entry's id.
        const ListId id = entry->id;
        store->fetchThumb(list, batch, result.storeId, result.flag, [guard, id](const QIcon& icon) {
            if (!guard)
                return;
            for (int i = 0; i < guard->topLevelItemCount(); ++i)
                if (auto* row = dynamic_cast<ListItem*>(guard->topLevelItem(i)); row && row->id == id)
                    row->setIcon(0, icon);
        });
    }
}

void ColWidget::installPattern()
{
    auto* action = qobject_cast<QAction*>(sender());
    auto* pattern = action ? action->data().value<Pattern*>() : nullptr;
    if (!pattern || !pattern->body)
        return;
    if (!LibraryPrompts::instance()->saveToLibrary(pattern, pattern->name))
        return;
    const QList<ColWidget*> all = instances();
    for (ColWidget* widget : all) {
        if (!instances().contains(widget) || widget->type != QLatin1String("Pattern"))
            continue;
        widget->scanned = false;
        widget->rescan();
    }
}

Pattern* ColWidget::importItemFile(const QString& path)
{
    QImage image;
    if (LibraryImageImporter* importer = LibraryImageImporter::instance(); importer && image.load(path)) {
        std::unique_ptr<Pattern> made(importer->imageToRelief(image, this));
        if (!made || !made->body)
            return nullptr;
        auto* item = new Pattern(*made, true);
        item->setItemName(QFileInfo(path).fileName().section('.', 0, 0), true);
        // The wizard's relief has no name of its own: the library's rows show
        // the pattern's name, so it takes the picture's too.
        if (item->name.trimmed().isEmpty())
            item->name = item->itemName;
        if (!item->thumbnail(false, true) || item->thumbnail(false, true)->isNull()) {
            delete item;
            return nullptr;
        }
        return item;
    }
    return LibraryImport::loadPatternFile(path);
}

void ColWidget::importItem()
{
    auto* action = qobject_cast<QAction*>(sender());
    const int category = action ? action->data().toInt() : 0;
    LibraryCollection* collection = currentMenuCollection();
    const int index = collection ? int(collectionUrls.indexOf(collection->url())) : -1;
    QString folder;
    if (index < 0) {
        collection = nullptr;
        const auto found = folderPaths.find(category);
        if (found == folderPaths.end())
            return;
        folder = found->second;
    }

    QString filter = tr("Patterns (*.ptn);;");
    const bool images = LibraryImageImporter::instance() != nullptr;
    if (images)
        filter += tr("Images (*.bmp *.jpg *.jpeg *.png *.mng *.gif *.xpm);;");
    filter += tr("All Files (*)");
    const QString path = LibraryPrompts::instance()->openFileName(this, tr("Open Pattern"), lastFolder(), filter);
    if (path.isEmpty()) {
        if (collection)
            collection->close();
        return;
    }
    setLastFolder(QFileInfo(path).absolutePath());

    QImage probe;
    const bool isImage = images && probe.load(path);
    std::unique_ptr<Pattern> item(importItemFile(path));
    if (!item) {
        if (collection)
            collection->close();
        // A cancelled wizard is the user's choice, not a bad file.
        if (!isImage)
            LibraryPrompts::instance()->catalogueCritical(60, path);
        return;
    }

    if (collection) {
        const int id = collection->addItem(item.get(), category);
        item.reset();
        std::unique_ptr<CollectionItem> stored(id > 0 ? collection->item(id) : nullptr);
        if (stored && stored->itemIsA("Pattern"))
            scanItem(index, *stored, itemList, false);
        stored.reset();
        collection->close();
        itemList->reparent();
        return;
    }
    const QString fileName = LibraryImport::importFileName(folder, item->itemName);
    item->save(folder + '/' + fileName);
    item.reset();
    rescan();
}
