// The SVG tab of the libraries panel: the pattern service's SVG collections,
// the user's "My SVGs" and the drawings used recently in one tree, a search
// over the collections and the user's files, and placing a drawing on the
// board in front (double-click, the button, or a drag onto the board view).
// The user renames and deletes their own SVGs from the tree's menu.
#pragma once

#include "panels/SvgCatalog.h"

#include <QWidget>

class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class SvgTree;

class SvgLibrary : public QWidget {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole,
        IdRole,
        CollectionRole,
        LoadedRole,
        ThumbRole,
    };
    enum Kind {
        LoadingItem = -1,
        CollectionBranch = 0,
        SvgItem = 1,
        SearchBranch = 3,
        RecentBranch = 4,
        MineBranch = 5,
    };
    // Thumbnail sizes asked of the catalogue.
    static constexpr int OnlineThumb = 64;
    static constexpr int UserThumb = 96;
    // Drawings asked for per page.
    static constexpr int PageSize = 64;

    // The panel the window made; null when there is none.
    static SvgLibrary* _self;

    explicit SvgLibrary(QWidget* parent = nullptr);
    ~SvgLibrary() override;

    void search(const QString& text);
    void hideOwnSearch();
    void refreshRecent();
    void refreshMine();
    void retintForTheme();
    void loadCollections();
    void loadCollection(QTreeWidgetItem* branch);
    void loadMine(QTreeWidgetItem* branch);
    void placeCentered(QTreeWidgetItem* item);
    void runSearch(const QString& text);

    // The menu of an item as it would show (parent: the tree), or null when
    // the item gets none: only the user's own SVGs whose file is there.
    QMenu* contextMenuFor(QTreeWidgetItem* item);
    // The menu's two commands on an item.
    void renameItem(QTreeWidgetItem* item);
    void deleteItem(QTreeWidgetItem* item);

    SvgTree* tree() const { return _tree; }
    QLineEdit* searchField() const { return _search; }
    QPushButton* placeButton() const { return _placeButton; }
    bool isBusy() const { return _busy; }

    // The SVG item for a catalogue record.
    static QTreeWidgetItem* addSvgItem(QTreeWidgetItem* parent, const SvgCatalog::Item& record);
    // The thumbnail tinted for the theme's text colour (monochrome drawings only).
    static QPixmap themeTinted(const QPixmap& pixmap);
    // Records an SVG item among the recently used ones.
    static void rememberRecentSvg(QTreeWidgetItem* item);

public slots:
    void onItemExpanded(QTreeWidgetItem* item);
    void onItemActivated(QTreeWidgetItem* item, int column);
    void onSearchReturn();
    void onContextMenu(const QPoint& position);
    void onPlaceClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillCollection(const QString& name);
    void onSearchResults(const QString& text);
    void onPlaceItem(const QString& id);
    QTreeWidgetItem* topLevelOfKind(int kind) const;
    QTreeWidgetItem* collectionBranch(const QString& name) const;
    static void addLoadingChild(QTreeWidgetItem* branch);
    void renameUser(const QString& id, const QString& name);
    void deleteUser(const QString& id, const QString& name);

    SvgTree* _tree = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _placeButton = nullptr;
    bool _started = false;
    bool _busy = false;
    // The first loading of the collections is running; a search asked for
    // meanwhile (the Libraries tab sends its text as the tab first shows)
    // waits in _pendingSearch and runs after it.
    bool _loadingCollections = false;
    QString _pendingSearch;
};
