// The media catalogue as the main window makes it at start-up: the window
// owns this object, whose factory starts its scans; the account
// dialog's purchase tables ask the catalogue through the lookup installed
// here.
#pragma once

#include <QObject>

#include <memory>

class MediaManager;

class MediaCatalogueObject : public QObject {
    Q_OBJECT
public:
    explicit MediaCatalogueObject(QObject* parent = nullptr);
    ~MediaCatalogueObject() override;

    MediaManager* catalogue() const { return m_catalogue.get(); }

    // Registers the window's "MediaManager" factory and the account dialog's
    // catalogue lookup.
    static void install();

    void scanBackground();

private:
    std::unique_ptr<MediaManager> m_catalogue;
};
