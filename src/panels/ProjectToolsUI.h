// The project groups panel: the groups of the projects folder as a tree of
// groups and their files, with making, cloning, importing, renaming and
// deleting groups and files, a name search, a store search and a settings
// page for a group's information record.
#pragma once

#include "panels/ProjectTools.h"

#include <QIcon>
#include <QSize>
#include <QWidget>

#include "ui_ProjectTools.h"

class QListWidgetItem;
class QMenu;
class QTreeWidgetItem;

class ProjectToolsUI : public QWidget, public Ui_ProjectTools {
    Q_OBJECT
public:
    static constexpr QSize _iconSize{40, 40};
    static constexpr QSize _imgSize{32, 32};

    explicit ProjectToolsUI(QWidget* parent = nullptr);
    ~ProjectToolsUI() override;

    // Reduces the panel to the tree and its three buttons.
    void flatten();
    void runSearch(const QString& text);
    QString title() const;
    void setTitle(const QString& text);
    QString _currentProject() const;

    ProjectTools& store() { return m_store; }
    // The built-in icons (project, older-line project, document).
    const QIcon& projectIcon() const { return m_tvnIcon; }
    const QIcon& olderLineIcon() const { return m_mpcIcon; }
    const QIcon& documentIcon() const { return m_pdfIcon; }
    // A 40 x 40 icon with the picture (file bytes, or the name of a
    // resource) fitted into 32 x 32 and centred; blank when it does not decode.
    static QIcon _genThumbIcon(const QByteArray& bytes);
    // The context menus as they would show for `item` (null: empty space),
    // filled and not yet shown.
    QMenu* _fillTreeMenu(QTreeWidgetItem* item);
    QMenu* _fillSearchMenu(QListWidgetItem* entry);
    QTreeWidgetItem* groupItem(const QString& group) const;

public slots:
    void rescan(const QString& name = QString());
    void showProject(const QString& file, const QString& key = QString());
    void openItem();
    void renameItem();
    void deleteItem();
    void addItem();
    void addWorking();
    // Opens the settings page on the group the triggering action carries.
    void editInfo();

private slots:
    void on_projectTree_itemClicked(QTreeWidgetItem* item, int column);
    void on_projectTree_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_projectTree_customContextMenuRequested(const QPoint& pos);
    void on_browseLineEdit_textChanged(const QString& text);
    void on_newButton_clicked();
    void on_cloneButton_clicked();
    void on_importButton_clicked();
    void on_searchLineEdit_textChanged(const QString& text);
    void on_searchList_itemDoubleClicked(QListWidgetItem* item);
    void on_searchList_customContextMenuRequested(const QPoint& pos);
    void on_storeLineEdit_returnPressed();
    void on_storeSearchButton_clicked();
    void on_storeList_itemDoubleClicked(QListWidgetItem* item);
    void on_editButton_clicked();
    void on_thumbnailButton_clicked();
    void on_saveButton_clicked();
    void on_quitButton_clicked();

private:
    void _scanSamples();
    void _loadProject();
    void _updateProject();
    void _open(QTreeWidgetItem* item);
    QTreeWidgetItem* _actionItem() const;
    QIcon _fileIcon(const QString& name, bool inSearch) const;
    QWidget* _dialogParent();
    void _showMenu(QMenu* menu, QWidget* over, const QPoint& pos);

    ProjectTools m_store;
    QMenu* m_treeMenu = nullptr;
    QMenu* m_searchMenu = nullptr;
    QIcon m_tvnIcon;
    QIcon m_mpcIcon;
    QIcon m_pdfIcon;
    QByteArray m_pendingThumb;
};
