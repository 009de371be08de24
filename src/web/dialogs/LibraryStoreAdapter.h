// The pattern store as the library browser sees it: the pattern service's
// search and downloads, and the store thumbnails through their disk cache.
#pragma once

#include "library/dialogs/LibraryHost.h"

class LibraryStoreAdapter : public LibraryStore {
public:
    CollectionItem* downloadItem(const QUrl& url) override;
    void showStoreItem(const QString& storeId, CollectionItem* item, QWidget* parent) override;
    bool isStorePattern(const Pattern& pattern) const override;
    QList<StoreResult> searchPatterns(const QString& text) override;
    int beginThumbBatch(QObject* requester) override;
    void fetchThumb(QObject* requester, int batch, int storeId, bool flag,
                    std::function<void(const QIcon&)> callback) override;
    // The store's publish dialog for the pattern, run modally (PublishAdapters.cpp).
    void publishPattern(const QByteArray& patternFile, const QImage& thumbnail, const QString& name,
                        QWidget* parent) override;

    // Installs the one adapter (once).
    static void install();
};
