// The pattern collection the program has open: one collection file seen as a
// tree of categories holding library items (relief patterns and surfaces),
// plus free name and value tags. There is one current collection per process;
// open() hands out the same object again for the same URL and counts opens.
#pragma once

#include "library/CategoryRecord.h"
#include "library/LibraryCollectionDB.h"
#include "patterns/Collection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

class CollectionItem;

class LibraryCollection : public Collection {
public:
    // The current collection on url, made current when needed; null on
    // failure. Opening another URL destroys the current collection: items
    // that came from it then see no collection and write nothing. A
    // read-only open serves files that are only read; a later writable open
    // of the same URL reopens the same object for writing.
    static LibraryCollection* open(const QUrl& url, bool create, bool readOnly = false);
    // Destroys the current collection (at shutdown).
    static void closeCurrent();
    static LibraryCollection* pCol;

    ~LibraryCollection() override;

    void close();
    int openCount() const { return m_openCount; }
    QUrl url() const { return m_url; }
    void setURL(const QUrl& url) { m_url = url; }
    QString name() const { return m_name; }
    QString desc() const { return m_desc; }
    void setName(const QString& name) { m_name = name; }
    void setDesc(const QString& desc) { m_desc = desc; }
    // Fills the collection from a folder tree of .ptn and .mps files.
    bool populate(const QString& folder);

    // Categories. addCategory answers -1 when the row was not written.
    int addCategory(int parent, const QString& name);
    QList<int> categoryList();
    QList<int> categoryList(int parent);
    int findCat(int parent, const QString& name) const;
    CategoryRecord* findCat(int id) const;
    QString catName(int id) const;
    int catParent(int id) const;
    bool setCatName(int id, const QString& name);
    bool setCatParent(int id, int parent);
    bool deleteCategory(int id);
    // The category and its ancestors, nearest first, up to the top category.
    // Parents come from files and can loop: the walk stops at a repeated ID.
    QList<int> categoryChain(int id) const;

    // Items. item() hands out a new item that the caller owns; it holds only
    // its header part until its detail is loaded.
    QList<int> itemList();
    QList<int> itemList(int category);
    CollectionItem* item(int id) const;
    CollectionItem* item(const QString& name) const;
    CollectionItem* item(const QString& name, int category) const;
    int addItem(CollectionItem* item, int category);
    bool updateItem(CollectionItem* item);
    bool deleteItem(int id);
    bool deleteItembyCategory(int category);
    bool renameItem(int id, const QString& name);

    // Tags.
    QList<int> tagList();
    void setTag(const QString& name, const QString& value);
    QPair<QString, QString> getTag(int id) const;
    QString getTag(const QString& name) const;

    // Collection
    bool loadDetail(CollectionItem* item) override;
    LibraryCollectionDB* database() override { return m_db.get(); }

private:
    LibraryCollection();
    // The next free ID of a table: one past the largest, 1 for an empty one.
    int nextID(const QString& table) const;

    QUrl m_url;
    QString m_name;
    QString m_desc;
    int m_openCount = 1;
    std::unique_ptr<LibraryCollectionDB> m_db;
    // Filled only by lookups by ID; absent until the first one.
    mutable std::optional<std::map<int, CategoryRecord>> m_categories;
};
