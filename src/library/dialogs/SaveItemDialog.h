// Saves relief patterns as pattern files into the user's own folder library
// (the My Patterns folder, whose sub-folders are the categories). The user
// picks a category, sees what it holds, names the pattern and may create,
// rename and delete categories and stored patterns on the way. Callers show
// it, and when it is accepted hand the item to save(); bulk callers use it
// without showing it.
#pragma once

#include "library/dialogs/vsaveitemdialog.h"

#include <QList>
#include <QMenu>
#include <QString>

#include <map>

class CollectionItem;
class ListItem;
class QListWidgetItem;
class QTreeWidgetItem;

// A name made fit for a file or folder of the library: characters no file
// system takes become "_", blanks are trimmed; never empty ("Untitled"),
// never "." or "..", never hidden (a leading dot gets a "_" before it).
QString safeFileName(const QString& name);

class SaveItemDialog : public vsaveitemdialog {
    Q_OBJECT
public:
    SaveItemDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                   Qt::WindowFlags flags = {});
    ~SaveItemDialog() override;

    void setName(const QString& name);
    bool save(CollectionItem* item);
    bool save(CollectionItem* item, const QString& category);
    void makeActiveCat(const QString& category);
    QString addNewCategory(const QString& proposed);
    int addNewChildCat(const QString& name, int parentId);
    bool multiItemSave(const QList<CollectionItem*>& items, const QString& category);
    QString selectedFolder();
    void popCatView(const QString& select);
    void popItemView(int id);
    void addFolderNodes(const QString& folder, int parentId);
    void deleteCategory(int id);

    std::map<int, QString> catFolders;
    int nextCatId = 1;
    int rootCatId = 0;
    int activeCatId = 0;
    int savedItemId = 0;
    QString savedPath;
    bool pickNewName = false;
    QMenu menu;

public slots:
    void addNewCategory();
    void categoryClicked(QTreeWidgetItem* node);
    void itemClicked(QListWidgetItem* entry);
    void catContextMenu(const QPoint& pos);
    void delCategoryPrompt();
    void renameCat();
    void CatRenamed(QTreeWidgetItem* node);
    void itemContextMenu(const QPoint& pos);
    void deleteItem();
    void renameItem();
    void ItemRenamed(QListWidgetItem* entry);

private:
    QString myPatternsFolder() const;
    ListItem* findNode(const QString& label) const;
    QString folderOf(int id) const;
    int nodeId(const QTreeWidgetItem* node) const;

    // The nodes made by the last fill, by id.
    std::map<int, ListItem*> m_nodes;
};
