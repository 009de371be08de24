// What the library browser and the pattern tools window need of the main
// window, which sits above the library: the main window implements this and
// installs it at start-up. Without it nothing is checked, offered or handed
// over.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class Pattern;
class QByteArray;
class QFont;
class QImage;
class QObject;
class QWidget;

class LibraryHost {
public:
    virtual ~LibraryHost() = default;

    virtual QWidget* mainWindow() const = 0;
    // Makes sure the font of a text pattern is installed (fetching or
    // substituting one); false when it is not and the user was told.
    virtual bool verifyFont(const QFont* font, const QString& patternName) = 0;
    // Whether an installed copy of the pattern-sculpting program was found.
    virtual bool sculptingProgramFound() const = 0;
    // Hands the pattern to the sculpting program; true when the program started.
    virtual bool launchPatternFennimold(const Pattern& pattern) = 0;
    virtual void setTool(int tool) = 0;
    // A store picture of the pattern rendered in this process, size x size;
    // null when the views cannot make one.
    virtual QImage renderStoreThumb(Pattern* pattern, int size);

    static LibraryHost* instance();
    static void setInstance(LibraryHost* host);
};

// The image-to-relief wizard, from the import layer above the library.
// Without one, images are not offered for import.
class LibraryImageImporter {
public:
    virtual ~LibraryImageImporter() = default;
    // Runs the wizard on the image: the relief made, owned by the caller; null
    // when the user cancelled it or it made none.
    virtual Pattern* imageToRelief(const QImage& image, QWidget* parent) = 0;

    static LibraryImageImporter* instance();
    static void setInstance(LibraryImageImporter* importer);
};

// The pattern store, from the web layer above the library. Until one is
// installed the browser has no Store tab and offers no store commands.
class CollectionItem;

// One pattern the store's search found.
struct StoreResult {
    int storeId = 0;
    QString title;
    QUrl url;
    QIcon icon;
    // Handed back unchanged to the thumbnail loader.
    bool flag = false;
};

class LibraryStore {
public:
    virtual ~LibraryStore() = default;

    // The downloaded store item, owned by the caller; null when the download
    // failed.
    virtual CollectionItem* downloadItem(const QUrl& url) = 0;
    // Opens the store item panel for one result; the panel keeps the item.
    virtual void showStoreItem(const QString& storeId, CollectionItem* item, QWidget* parent) = 0;
    // A pattern that came from the store and is not stored locally.
    virtual bool isStorePattern(const Pattern& pattern) const = 0;

    // ---- Search, thumbnails and publishing ----
    // The store's patterns whose titles match, in the store's order; empty
    // when the service fails. Waits in a local event loop.
    virtual QList<StoreResult> searchPatterns(const QString& text);
    // Thumbnails of one list: a batch per requester; the callback runs on the
    // GUI thread, at once or later, and never after the requester is gone.
    virtual int beginThumbBatch(QObject* requester);
    virtual void fetchThumb(QObject* requester, int batch, int storeId, bool flag,
                            std::function<void(const QIcon&)> callback);
    // The store's modal publish dialog for one pattern file and its picture.
    virtual void publishPattern(const QByteArray& patternFile, const QImage& thumbnail, const QString& name,
                                QWidget* parent);

    static LibraryStore* instance();
    static void setInstance(LibraryStore* store);
};
