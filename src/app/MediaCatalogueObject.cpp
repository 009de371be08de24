/*
 * Ties the process's media catalogue to the main window. install() leaves two callbacks behind:
 * one builds the catalogue object for a window and starts its scan, the other answers the account
 * dialog's lookups by checksum. Both reach the catalogue through MediaManager::getInstance(), so a
 * lookup made before it exists is answered with false.
 */
#include "app/MediaCatalogueObject.h"
#include "account/dialogs/ManageDialog.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "web/dialogs/MediaManager.h"

MediaCatalogueObject::MediaCatalogueObject(QObject* parent)
    : QObject(parent)
    , m_catalogue(std::make_unique<MediaManager>())
{
}

// Defined here, where MediaManager is a complete type, as the unique_ptr needs to delete it.
MediaCatalogueObject::~MediaCatalogueObject() = default;

void MediaCatalogueObject::scanBackground()
{
    m_catalogue->scanBackground();
}

void MediaCatalogueObject::install()
{
    const QString key = QLatin1String(SideDockController::MediaManagerKey);
    // A key registered before ends the whole call, so the lookup below is not set again either.
    if (PanelRegistry::has(key))
        return;
    PanelRegistry::registerFactory(key, [](MainForm& window, QWidget*) -> QObject* {
        // One catalogue per process: a second window shares the first's.
        if (MediaManager::getInstance())
            return nullptr;
        // Scanned from the start, on pool threads.
        auto* media = new MediaCatalogueObject(&window);
        media->scanBackground();
        return media;
    });
    ManageDialog::setCatalogueLookup([](const QString& checksum, QString* kind, QString* name) {
        MediaManager* catalogue = MediaManager::getInstance();
        MediaManager::KindEnum found = MediaManager::Library;
        if (!catalogue || !catalogue->isAvailable(checksum, true, &found))
            return false;
        if (kind)
            *kind = MediaManager::kindToString(found);
        if (name)
            *name = catalogue->getName(checksum);
        return true;
    });
}
