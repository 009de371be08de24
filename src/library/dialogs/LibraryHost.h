// What the library browser and the pattern tools window need of the main
// window, which sits above the library: the main window implements this and
// installs it at start-up. Without it nothing is checked, offered or handed
// over.
#pragma once

class Pattern;
class QFont;
class QString;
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
    virtual void launchPatternFennimold(const Pattern& pattern) = 0;
    virtual void setTool(int tool) = 0;

    static LibraryHost* instance();
    static void setInstance(LibraryHost* host);
};

// The pattern store, from the web layer above the library. Until one is
// installed the browser has no Store tab and offers no store commands.
class CollectionItem;
class QUrl;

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

    static LibraryStore* instance();
    static void setInstance(LibraryStore* store);
};
