// The pattern library browser: every pattern source of the user in one tree
// (the shipped patterns under "data", the library folder with its folders of
// pattern files and its collection files, and a "Recent" folder), with search
// and store tabs, reporting the chosen item to its owner. Several panels make
// their own; every live browser is in one list so that a library change can
// rescan them all.
#pragma once

#include "library/FolderIndex.h"
#include "library/ItemNames.h"
#include "library/SearchTerms.h"
#include "library/dialogs/DragValidator.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>

#include "ui_VColWidget.h"

class CollectionItem;
class LibraryExportProgress;
class QTextStream;
class QAction;
class QFileInfo;
class LibraryCollection;
class DragList;
class ListItem;
class Pattern;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QHBoxLayout;

// The shipped patterns' built-in index: each pattern under "data" by its path
// relative to "data", with its shipped name and thumbnail. Filled by the
// search index loader; while it is empty, shipped folders are read from disk.
struct ShippedPattern {
    QString relativePath;
    QString name;
    QImage thumbnail;
    // Folders below "data" without order prefixes; null for the root.
    QString category = QString();
};

// Counters of one search, printed in the search's log line.
struct LibrarySearchCounters {
    int files = 0;
    int cached = 0;
    int nameReads = 0;
    int matches = 0;
    int pumps = 0;
    qint64 indexMs = 0;
    qint64 nameMs = 0;
    qint64 loadMs = 0;
    qint64 listMs = 0;
};

class ColWidget : public QWidget, public Ui_VColWidget {
    Q_OBJECT
public:
    explicit ColWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ColWidget() override;

    // Decides where rows dragged in the browse list may land.
    class MyDragValidator : public DragValidator {
    public:
        explicit MyDragValidator(ColWidget* owner, QObject* parent);
        bool validate(const ListItemVector* items, ListItem* parent, ListItem* after) override;

    private:
        ColWidget* m_owner;
    };

    static QString favoritesPath;
    static QString materialsPath;
    static const QList<ColWidget*>& instances();
    static void rescanAll(const QString& type);
    static QList<ShippedPattern>& shippedIndex();
    // Fills shippedIndex() from the built-in index once per run (unless
    // something filled it before); later calls return at once.
    static void loadDataIndex();
    static LibrarySearchCounters searchCounters;

    void setType(const QString& type);
    QString itemType() const { return type; }
    bool isScanned() const { return scanned; }
    void disableSearchTab();
    void show();
    // The saved state of "Scale to fit board" (on until the user turns it off).
    static bool scaleToFitSaved();
    int findUrl(const QUrl& url, bool add);
    const QList<QUrl>& urls() const { return collectionUrls; }
    bool selectItem(const CollectionItem& item);
    ListItem* findItem(DragList* list, const CollectionItem& item);
    void reselectCurrentItem();
    void modifyCurrent();
    void deleteEmptyCats(DragList* list);
    void buildRecentFolder();
    int recentFolder() const { return recentFolderId; }

    // Folder libraries and collection files.
    bool scanDirectory(const QString& path, const bool& stop, DragList* list, bool readOnly);
    bool scanCollection(const QUrl& url, const bool& stop, DragList* list);
    void scanItem(int collectionIndex, const CollectionItem& item, DragList* list, bool readOnly);
    bool scanMaterialCollection();

    // Lookups.
    LibraryCollection* getCollectionForCategory(QTreeWidgetItem* entry);
    bool fetchItem(QTreeWidgetItem* entry, LibraryCollection** collection, CollectionItem** item);
    QString itemPtnPath(QTreeWidgetItem* entry) const;
    bool selectItemById(int id);
    bool selectItemByPath(const QString& path);
    void refreshRecent();

    // The collection the last browse-list context menu worked on, or null
    // when that collection has been closed since (another file was opened).
    LibraryCollection* currentMenuCollection() const;
    QMenu* contextMenuWidget() { return &menu; }
    // Whether a dropped entry stays in the collection of its new parent.
    bool sameCollection(ListItem* entry, ListItem* parent) const;
    void searchDataIndex(DragList* list);

    // Where the last context menu was popped up (screen coordinates).
    QPoint lastMenuPos() const { return m_lastMenuPos; }

    QString currentPtnPath;
    QString currentItemName;
    QImage currentThumb;

signals:
    void itemSelected(const LibraryCollection* collection, const CollectionItem* item);
    void itemDblClicked(const LibraryCollection* collection, const CollectionItem* item);
    void itemRenamed(const LibraryCollection* collection, const CollectionItem* item);
    void itemDeleted(int id);
    void saveModifications();

public slots:
    void rescan();
    void clearSelection();
    void ItemRenamed(QTreeWidgetItem* entry, int column);
    void addNewCategory();
    void renameCategory();
    void deleteItem(int id);
    void multiDelete();
    void renameItem();
    void exportItem();
    void publishItem();
    void exportObjItem();
    void exportLibrary();
    void importItem();
    void contextMenu(const QPoint& position);
    void openInPatternFennimold();
    void installPattern();
    void matchContextMenu(const QPoint& position);
    void search();
    void storeSearch();
    void itemClicked(QTreeWidgetItem* entry);
    // Reports the current tab's selected item, or that none is chosen.
    void reportTabSelection();
    void itemDoubleClicked(QTreeWidgetItem* entry);
    void itemDrop(const ListItemVector* items, ListItem* parent, ListItem* after);
    void onFolderExpanded(QTreeWidgetItem* entry);

    // ---- Editing the library ----
    void delCategoryPrompt(int id);
    void deleteCategory(LibraryCollection* collection, int id);
    void deleteCurrentItemInList();
    void setItemReadOnly();
    void setItemWritable();

    // ---- Searching ----
    void runSearch(const QString& text);
    void hideOwnSearch();

    // ---- Import, store, export and upgrades ----
    void offerToStripOrderPrefixes();

public:
    // The start folder of the browsers' import and export file dialogs: the
    // folder of the last file chosen, or the home folder when that is gone.
    static QString lastFolder();
    static void setLastFolder(const QString& folder);
    // The program that renders publishing thumbnails ("--thumb"); the
    // program itself unless set.
    static QString thumbnailTool;
    Pattern* importItemFile(const QString& path);
    void scanInternet(DragList* list);
    void exportCollectionToFolder(LibraryCollection* collection, const QString& destination, int& exported,
                                  int& failed, LibraryExportProgress* progress);
    static void savePatternToObj(QTextStream& out, Pattern* pattern);
    void exportPatternFile(const QString& name, Pattern* pattern);
    void exportObjFile(const QString& name, Pattern* pattern);
    void publishPattern(Pattern* pattern);
    // The upgrade steps of every rescan, between the shipped patterns and the
    // library folder.
    void upgradeLibrary();
    void upgradeLibrary(const QString& home, const QString& library);
    void checkMigration(const QString& library);
    void migrateMyPatterns();
    void migrateMyPatterns(const QString& library);
    void offerToStripOrderPrefixes(const QString& library);
    // Questions asked at most once per run, whatever the browser.
    static bool migrationOffered;
    static bool tidyOffered;
    // A store search is running in some browser.
    static bool storeSearchBusy;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class UrlKind { PatternFile, SurfaceFile, Folder, Store, CollectionFile };
    static UrlKind urlKind(const QUrl& url);
    int entryIndex(const ListItem* entry) const;
    bool expandShippedFolder(ListItem* entry, const QString& folder, bool readOnly, int columns);
    void expandFolderFromDisk(ListItem* entry, const QString& folder, bool readOnly, int columns);
    void searchPatternFile(const QFileInfo& file, const QString& folder, int folderId, int collectionIndex,
                           DragList* list, bool readOnly);
    void pumpEvents(DragList* list);
    QAction* addMenuEntry(const QString& text, const QString& icon, const char* slot, const QVariant& data);
    void addPatternEntries(const CollectionItem* item, int id);
    void popUpMenu(const QPoint& position);
    // Gives back what fetchItem handed out: unloads and deletes the item and
    // closes the collection the fetch opened.
    static void releaseFetched(LibraryCollection* collection, CollectionItem* item);
    void expandFolderEntries(ListItem* folder);
    void deleteCategoryTree(LibraryCollection* collection, int id, QSet<int>& seen);
    void setMenuItemReadOnly(bool flag);
    void removeFromList(ListItem* entry);
    // The pattern of an item command: a copy (or, for OBJ, the collection's
    // own item with its detail) and its name; calls `work`, then gives back
    // what it opened.
    void withCommandPattern(bool copy, const std::function<void(const QString&, Pattern*)>& work);

public:
    int recentFolderId = 0;
    bool scanned = false;
    bool showRescanQueued = false;
    QString type;
    SearchTerms terms;
    bool stopSearch = false;
    bool rescanAfterTidy = false;
    bool rescanning = false;
    // Items reported chosen so far.
    int selectionsReported = 0;
    bool rescanPending = false;
    bool searching = false;
    QString pendingSearch;
    QList<QUrl> collectionUrls;
    QMenu menu;
    MyDragValidator* validator = nullptr;
    QMap<QString, FolderIndex> folderIndexCache;
    std::map<int, QString> itemPaths;
    std::map<int, QString> folderPaths;
    QSet<int> unexpandedFolders;
    int nextId = 100000;
    // The collection of the last browse-list context menu, held by URL: a
    // destroyed collection's address may be reused by the next one opened.
    QUrl menuCollectionUrl;
    std::map<QString, CollectionItem*> storeCache;
    // Rescans run so far (tests count them).
    int rescanCount = 0;

private:
    QPoint m_lastMenuPos;
    Pattern* m_installCandidate = nullptr;
};
