#include "web/dialogs/LibraryStoreAdapter.h"
#include "patterns/CollectionItem.h"
#include "patterns/Pattern.h"
#include "web/dialogs/PatternQuorrel.h"
#include "web/dialogs/PatternThumbLoader.h"

#include <QApplication>

CollectionItem* LibraryStoreAdapter::downloadItem(const QUrl& url)
{
    return PatternQuorrel::downloadItem(url);
}

void LibraryStoreAdapter::showStoreItem(const QString& storeId, CollectionItem* item, QWidget* parent)
{
    if (!item)
        return;
    // The panel shows and deletes itself, and with it the item handed over.
    auto* panel = new PatternQuorrel(storeId, item, parent ? parent : QApplication::activeWindow());
    panel->setOwnsItem(true);
}

bool LibraryStoreAdapter::isStorePattern(const Pattern& pattern) const
{
    return !pattern.inLibrary;
}

QList<StoreResult> LibraryStoreAdapter::searchPatterns(const QString& text)
{
    QList<StoreResult> results;
    for (const PatternQuorrel::ResultsType& found : PatternQuorrel::searchPatterns(text, PatternQuorrel::Pattern))
        results.append({found.id, found.title, found.url, found.icon, false});
    return results;
}

int LibraryStoreAdapter::beginThumbBatch(QObject* requester)
{
    return PatternThumbLoader::instance()->beginBatch(requester);
}

void LibraryStoreAdapter::fetchThumb(QObject* requester, int batch, int storeId, bool,
                                     std::function<void(const QIcon&)> callback)
{
    PatternThumbLoader::instance()->fetch(requester, batch, storeId, std::move(callback));
}

void LibraryStoreAdapter::install()
{
    static LibraryStoreAdapter adapter;
    if (!LibraryStore::instance())
        LibraryStore::setInstance(&adapter);
}
