/*
 * Keeps one process-wide pointer each for host, store and importer, null until installed. The
 * setters only overwrite them and delete nothing, so an installed object must outlive its use or
 * be replaced by null first.
 */
#include "library/dialogs/LibraryHost.h"

#include <QImage>

namespace {
LibraryHost* s_host = nullptr;
LibraryStore* s_store = nullptr;
LibraryImageImporter* s_importer = nullptr;
} // namespace

LibraryHost* LibraryHost::instance()
{
    return s_host;
}

void LibraryHost::setInstance(LibraryHost* host)
{
    s_host = host;
}

LibraryStore* LibraryStore::instance()
{
    return s_store;
}

void LibraryStore::setInstance(LibraryStore* store)
{
    s_store = store;
}

QImage LibraryHost::renderStoreThumb(Pattern*, int)
{
    return QImage();
}

QList<StoreResult> LibraryStore::searchPatterns(const QString&)
{
    return {};
}

int LibraryStore::beginThumbBatch(QObject*)
{
    return 0;
}

// This default never runs the callback, so a requester must not wait for it.
void LibraryStore::fetchThumb(QObject*, int, int, bool, std::function<void(const QIcon&)>) {}

void LibraryStore::publishPattern(const QByteArray&, const QImage&, const QString&, QWidget*) {}

LibraryImageImporter* LibraryImageImporter::instance()
{
    return s_importer;
}

void LibraryImageImporter::setInstance(LibraryImageImporter* importer)
{
    s_importer = importer;
}
