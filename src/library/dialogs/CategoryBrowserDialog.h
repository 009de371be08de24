// Lets the user pick, create, rename and delete categories of the default
// pattern collection and hands back the chosen one as a slash-separated path
// of category names; the chosen category's items are shown, not chosen.
#pragma once

#include "library/dialogs/vcategorybrowserdialog.h"

#include <QMenu>
#include <QSet>
#include <QUrl>

class LibraryCollection;
class QTreeWidgetItem;

class CategoryBrowserDialog : public vcategorybrowserdialog {
    Q_OBJECT
public:
    CategoryBrowserDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});
    ~CategoryBrowserDialog() override;

    void setCat(QString name);
    QString getCatPath();
    QString getCat();
    void setName(const QString& path);
    // Asks for a name proposed by the caller and adds it below the path in
    // the path box, adding the path's missing categories first.
    QString addNewCategory(QString proposed);
    void popCatView(QString select);
    void popItemView(int id);
    void deleteCategory(int id);

    int activeCatId = 0;
    QMenu menu;

public slots:
    void addNewCategory();
    void categoryClicked(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void catContextMenu(const QPoint& pos);
    void delCategoryPrompt();
    void renameCat();
    void catRenamed(QTreeWidgetItem* node, int column);

private:
    static int nodeId(const QTreeWidgetItem* node);
    QString pathOf(const QTreeWidgetItem* node) const;
    void refill(const QString& select);
    void deleteTree(int id, QSet<int>& seen);

    LibraryCollection* collection() const;

    LibraryCollection* m_collection = nullptr;
    QUrl m_url;
};
