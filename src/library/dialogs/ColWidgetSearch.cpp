// The browser's Search tab: library items found by name in the default
// collection, the shipped patterns (through the built-in index) and the
// library folder, listed flat as they are found. The walks pump events, so a
// search can be stopped, or replaced by a newer text, while it runs.
#include "library/dialogs/ColWidget.h"

#include "core/TykSettings.h"
#include "library/DataIndex.h"
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <map>

// Fills the shared shipped index once per process. The flag is set before the load, so a later or
// nested call returns at once, and an index that already holds entries is kept as it is.
void ColWidget::loadDataIndex()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const QList<DataIndexEntry>& entries = DataIndex::load();
    QList<ShippedPattern>& index = shippedIndex();
    if (!index.isEmpty())
        return;
    for (const DataIndexEntry& entry : entries)
        index.append({entry.relPath, entry.name, entry.image, entry.category});
}

void ColWidget::hideOwnSearch()
{
    termsEdit->hide();
    searchButton->hide();
}

// Serves as both Search and Stop: active terms mean a walk is under way, so the same call then
// ends it. Text that `terms` refuses returns before anything is cleared, so the earlier results
// stay listed.
void ColWidget::search()
{
    if (terms.active) {
        // The Stop button: the running walk adds nothing more.
        terms.init(QString());
        searchButton->setText(tr("Search"));
        return;
    }
    if (!terms.init(termsEdit->text()))
        return;

    folderIndexCache.clear();
    stopSearch = false;
    matchList->clear();
    searchButton->setText(tr("Stop"));
    searchCounters = LibrarySearchCounters();
    QElapsedTimer total;
    total.start();
    QElapsedTimer phase;
    phase.start();
    // Stays true through all three walks. Events pumped meanwhile can reach runSearch(), which
    // then queues its text instead of starting a second search inside this one.
    searching = true;

    scanCollection(QUrl::fromLocalFile(favoritesPath), stopSearch, matchList);
    // restart() returns the time so far and starts again from zero, so each figure covers one
    // walk.
    const qint64 favoritesMs = phase.restart();
    searchDataIndex(matchList);
    const qint64 dataMs = phase.restart();
    scanDirectory(TykSettings::libraryDir(), stopSearch, matchList, true);
    const qint64 libraryMs = phase.restart();

    searching = false;
    const LibrarySearchCounters& n = searchCounters;
    qDebug("search \"%s\": %lldms total = favorites %lldms + data index %lldms + library %lldms; %d files (%d cached, "
           "%d name reads, %d matches); ptnindex %lldms, name reads %lldms, match loads %lldms, dir listing %lldms, "
           "%d pumps",
           qUtf8Printable(termsEdit->text()), total.elapsed(), favoritesMs, dataMs, libraryMs, n.files, n.cached,
           n.nameReads, n.matches, n.indexMs, n.nameMs, n.loadMs, n.listMs, n.pumps);
    terms.init(QString());
    searchButton->setText(tr("Search"));

    // Null means nothing is waiting, while an empty text is a request to clear. The text is taken
    // out before the timer is set, and the new search starts from the event loop, after this one
    // has returned.
    if (!pendingSearch.isNull()) {
        const QString text = pendingSearch;
        pendingSearch = QString();
        QTimer::singleShot(0, this, [this, text] { runSearch(text); });
    }
    if (rescanPending && !rescanning) {
        rescanPending = false;
        QTimer::singleShot(0, this, &ColWidget::rescan);
    }
}

// During a search only the newest text is kept: "li" followed by "lig" leaves "lig" to run.
void ColWidget::runSearch(const QString& text)
{
    if (searching) {
        stopSearch = true;
        // An empty text counts too: it clears the results afterwards.
        pendingSearch = text.isNull() ? QStringLiteral("") : text;
        return;
    }
    // search() would take active terms as a press of Stop, so they are cleared first.
    if (terms.active) {
        terms.init(QString());
        searchButton->setText(tr("Search"));
    }
    if (!text.trimmed().isEmpty()) {
        termsEdit->setText(text);
        tabWidget->setCurrentWidget(searchTab);
        search();
    } else {
        termsEdit->clear();
        matchList->clear();
        tabWidget->setCurrentWidget(browseTab);
    }
}

void ColWidget::searchDataIndex(DragList* list)
{
    loadDataIndex();
    const QList<ShippedPattern>& index = shippedIndex();
    // Without an index the shipped patterns are found by walking the "data" folder, which is
    // relative to the working directory.
    if (index.isEmpty()) {
        scanDirectory(QStringLiteral("data"), stopSearch, list, true);
        return;
    }
    const QDir data(QStringLiteral("data"));
    const int collectionIndex = findUrl(QUrl::fromLocalFile(data.absolutePath()), true);
    std::map<QString, int> categories;
    for (const ShippedPattern& shipped : index) {
        if (stopSearch)
            break;
        if (!terms.match(shipped.name))
            continue;
        const auto found = categories.find(shipped.category);
        // A category takes its id at its first match, before the item does. With nextId at 50, the
        // first match makes category 50 and item 51, and the next match in that category is item
        // 52.
        const int category = found != categories.end() ? found->second : (categories[shipped.category] = nextId++);
        const int id = nextId++;
        itemPaths[id] = data.absoluteFilePath(shipped.relativePath);
        new ColWidgetItem(list, collectionIndex, id, category, shipped.name, shipped.thumbnail, true, false);
    }
}
