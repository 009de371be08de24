// The current pattern collection: opening and counting, categories with
// their cache, items stored as encoded header and detail records, and tags.
#include "library/LibraryCollection.h"

#include "core/Fio.h"
#include "library/FolderWalk.h"
#include "patterns/CollectionItem.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QQueue>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString CategoryTable = QStringLiteral("Category");
const QString ItemTable = QStringLiteral("Item");
const QString TagTable = QStringLiteral("Tag");

// The object a row's Type turns into; null for types the library does not read.
CollectionItem* makeItem(const QString& type)
{
    if (type == QLatin1String("Pattern"))
        return new Pattern(QString());
    if (type == QLatin1String("Contour") || type == QLatin1String("Texture") || type == QLatin1String("Material"))
        return new Surface();
    return nullptr;
}

// The item written as its two record streams; false when the item's save failed.
bool saveItem(const CollectionItem* item, QByteArray* header, QByteArray* detail)
{
    QBuffer headerBuffer;
    QBuffer detailBuffer;
    Fio headerFio(headerBuffer, Fio::Write);
    Fio detailFio(detailBuffer, Fio::Write);
    const bool ok = headerFio.isOpen() && detailFio.isOpen() && item->save(&headerFio, &detailFio);
    headerFio.close();
    detailFio.close();
    *header = headerBuffer.data();
    *detail = detailBuffer.data();
    return ok;
}

// A pattern read only as far as its header: saving it would store its
// detail empty.
bool detailMissing(const CollectionItem* item)
{
    const auto* pattern = dynamic_cast<const Pattern*>(item);
    const Pattern::Data* body = pattern ? pattern->body : nullptr;
    if (!body)
        return false;
    if (body->hasText())
        return body->vdata == nullptr;
    return body->grid == nullptr && body->gridWidth > 0 && body->gridHeight > 0;
}

// The columns of an item's row but its ID, from the item and its two streams.
QMap<QString, QVariant> rowValues(const CollectionItem* item, int category, const QByteArray& header,
                                  const QByteArray& detail)
{
    return {{QStringLiteral("CategoryID"), category},
            {QStringLiteral("Type"), QString::fromLatin1(item->itemType())},
            {QStringLiteral("Header"), Database::binaryEncode(header)},
            {QStringLiteral("Detail"), Database::binaryEncode(detail)},
            {QStringLiteral("Name"), item->itemName},
            {QStringLiteral("Desc"), item->itemDesc},
            {QStringLiteral("DateCreated"), item->dateCreated},
            {QStringLiteral("DateChanged"), item->dateChanged}};
}

QDateTime storedDate(const QVariant& value, const QDateTime& fallback)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return fallback;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    return date.isValid() ? date : fallback;
}

} // namespace

LibraryCollection* LibraryCollection::pCol = nullptr;

LibraryCollection::LibraryCollection() : m_db(std::make_unique<LibraryCollectionDB>()) {}

LibraryCollection::~LibraryCollection()
{
    if (pCol == this)
        pCol = nullptr;
}

LibraryCollection* LibraryCollection::open(const QUrl& url, bool create, bool readOnly)
{
    if (pCol && pCol->m_url == url) {
        if (pCol->m_db->isReadOnly() && !readOnly && !pCol->m_db->openDB(url, false, false)) {
            pCol->m_db->openDB(url, false, true);
            return nullptr;
        }
        ++pCol->m_openCount;
        return pCol;
    }
    if (pCol) {
        if (pCol->m_openCount != 0)
            qDebug() << "Collection: Open while references =" << pCol->m_openCount;
        delete pCol;
    }
    pCol = new LibraryCollection();
    if (!pCol->m_db->openDB(url, create, readOnly)) {
        delete pCol;
        return nullptr;
    }
    pCol->m_url = url;
    return pCol;
}

void LibraryCollection::closeCurrent()
{
    delete pCol;
}

void LibraryCollection::close()
{
    if (m_openCount > 0)
        --m_openCount;
    else
        qDebug("Collection: Unequal opens and closes!");
}

bool LibraryCollection::populate(const QString& folder)
{
    const QFileInfo top(folder);
    if (!top.isDir())
        return false;
    QQueue<QPair<int, QString>> queue;
    queue.enqueue({0, folder});
    // Links to folders are not followed (one may lead back up the tree), and
    // each folder is read, and made a category, once.
    QSet<QString> seen{QDir(folder).canonicalPath()};
    while (!queue.isEmpty()) {
        const auto [category, path] = queue.dequeue();
        const QDir dir(path);
        if (!dir.exists())
            continue;
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir()) {
                if (!FolderWalk::isWalkableFolder(entry))
                    continue;
                const QString canonical = entry.canonicalFilePath();
                if (seen.contains(canonical))
                    continue;
                seen.insert(canonical);
                const int id = addCategory(category, entry.fileName());
                if (id >= 0)
                    queue.enqueue({id, entry.filePath()});
                continue;
            }
            const QString lower = entry.fileName().toLower();
            if (lower.endsWith(QLatin1String(".ptn"))) {
                Pattern pattern{QString()};
                if (pattern.load(entry.filePath(), true)) {
                    const QString name = entry.fileName().section(QLatin1Char('.'), 0, 0);
                    pattern.name = name;
                    pattern.setItemName(name, false);
                    addItem(&pattern, category);
                }
            } else if (lower.endsWith(QLatin1String(".mps"))) {
                const TykPtrToConst<Surface> surface = Surface::load(entry.filePath(), true);
                if (surface) {
                    std::unique_ptr<Surface> copy(surface->clone(nullptr));
                    addItem(copy.get(), category);
                }
            }
        }
    }
    return true;
}

int LibraryCollection::nextID(const QString& table) const
{
    const int last = m_db->lastID(table);
    return last < 0 ? 1 : last + 1;
}

int LibraryCollection::addCategory(int parent, const QString& name)
{
    const int id = nextID(CategoryTable);
    const bool ok = m_db->insert(CategoryTable, {{QStringLiteral("ID"), id},
                                                 {QStringLiteral("Parent"), parent},
                                                 {QStringLiteral("Name"), name}});
    return ok ? id : -1;
}

QList<int> LibraryCollection::categoryList()
{
    return m_db->getIntList(CategoryTable, QStringLiteral("ID"), QString());
}

QList<int> LibraryCollection::categoryList(int parent)
{
    return m_db->findRecords(CategoryTable, QStringLiteral("Parent"), parent);
}

int LibraryCollection::findCat(int parent, const QString& name) const
{
    if (!m_categories)
        return -1;
    for (const auto& [id, record] : *m_categories) {
        if (record.parent == parent && id != parent && record.name.compare(name, Qt::CaseInsensitive) == 0)
            return id;
    }
    return -1;
}

CategoryRecord* LibraryCollection::findCat(int id) const
{
    if (m_categories) {
        const auto it = m_categories->find(id);
        if (it != m_categories->end())
            return &it->second;
    }
    QSqlQuery query = m_db->getRecordByID(id, CategoryTable,
                                          {QStringLiteral("ID"), QStringLiteral("Parent"), QStringLiteral("Name")});
    if (!query.next())
        return nullptr;
    if (!m_categories)
        m_categories.emplace();
    CategoryRecord& record = (*m_categories)[id];
    record = {id, query.value(1).toInt(), query.value(2).toString()};
    return &record;
}

QString LibraryCollection::catName(int id) const
{
    const CategoryRecord* record = findCat(id);
    return record ? record->name : QString();
}

int LibraryCollection::catParent(int id) const
{
    const CategoryRecord* record = findCat(id);
    return record ? record->parent : 0;
}

bool LibraryCollection::setCatName(int id, const QString& name)
{
    if (m_categories)
        m_categories->erase(id);
    return m_db->setFieldByID(id, CategoryTable, QStringLiteral("Name"), name);
}

bool LibraryCollection::setCatParent(int id, int parent)
{
    if (m_categories)
        m_categories->erase(id);
    return m_db->setFieldByID(id, CategoryTable, QStringLiteral("Parent"), QString::number(parent));
}

bool LibraryCollection::deleteCategory(int id)
{
    if (m_categories)
        m_categories->erase(id);
    return m_db->deleteRecordByID(id, CategoryTable);
}

QList<int> LibraryCollection::categoryChain(int id) const
{
    QList<int> chain;
    QSet<int> seen;
    int current = id;
    while (!seen.contains(current)) {
        const CategoryRecord* record = findCat(current);
        if (!record)
            break;
        chain << current;
        seen.insert(current);
        current = record->parent;
    }
    return chain;
}

QList<int> LibraryCollection::itemList()
{
    return m_db->getIntList(ItemTable, QStringLiteral("ID"), QString());
}

QList<int> LibraryCollection::itemList(int category)
{
    return m_db->findRecords(ItemTable, QStringLiteral("CategoryID"), category);
}

CollectionItem* LibraryCollection::item(int id) const
{
    QSqlQuery query = m_db->getRecordByID(
        id, ItemTable,
        {QStringLiteral("ID"), QStringLiteral("CategoryID"), QStringLiteral("Type"), QStringLiteral("Header"),
         QStringLiteral("Name"), QStringLiteral("Desc"), QStringLiteral("DateCreated"),
         QStringLiteral("DateChanged")});
    if (!query.next())
        return nullptr;
    // A Header that does not decode leaves the item an empty header stream.
    QByteArray header = Database::binaryDecode(query.value(3).toString());
    CollectionItem* made = makeItem(query.value(2).toString());
    if (!made)
        return nullptr;
    made->collection = const_cast<LibraryCollection*>(this);
    made->itemId = id;
    made->categoryId = query.value(1).toInt();
    made->itemName = query.value(4).toString();
    made->itemDesc = query.value(5).toString();
    made->dateCreated = storedDate(query.value(6), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    made->dateChanged = storedDate(query.value(7), made->dateCreated);
    QBuffer buffer(&header);
    Fio fio(buffer, Fio::Read);
    if (fio.isOpen())
        made->loadHeader(&fio);
    return made;
}

CollectionItem* LibraryCollection::item(const QString& name) const
{
    // No such name falls back to ID 0, which no added item has.
    return item(m_db->getField(QStringLiteral("Name"), name, ItemTable, QStringLiteral("ID")).toInt());
}

CollectionItem* LibraryCollection::item(const QString& name, int category) const
{
    const QList<int> ids =
        m_db->findRecords(ItemTable, {{QStringLiteral("CategoryID"), category}, {QStringLiteral("Name"), name}});
    return ids.isEmpty() ? nullptr : item(ids.first());
}

int LibraryCollection::addItem(CollectionItem* item, int category)
{
    if (!item)
        return 0;
    const int id = nextID(ItemTable);
    QByteArray header;
    QByteArray detail;
    if (!saveItem(item, &header, &detail))
        return 0;
    // A pattern in memory becomes exactly what was stored.
    if (item->itemIsA("Pattern")) {
        QBuffer headerBuffer(&header);
        Fio headerFio(headerBuffer, Fio::Read);
        item->loadHeader(&headerFio);
        QBuffer detailBuffer(&detail);
        Fio detailFio(detailBuffer, Fio::Read);
        item->loadDetail(&detailFio);
    }
    QMap<QString, QVariant> values = rowValues(item, category, header, detail);
    values.insert(QStringLiteral("ID"), id);
    const bool ok = m_db->insert(ItemTable, values);
    if (!ok)
        return 0;
    item->itemId = id;
    item->categoryId = category;
    item->collection = this;
    return id;
}

bool LibraryCollection::updateItem(CollectionItem* item)
{
    // An item of a collection that is gone names a row of another file.
    if (!item || item->collection.lost())
        return false;
    const bool ours = item->collection == this;
    if (!ours && item->collection)
        return false;
    // Header and Detail are both rewritten: a detail never read from the
    // row is read first rather than stored empty.
    if (ours && detailMissing(item) && !loadDetail(item))
        return false;
    QByteArray header;
    QByteArray detail;
    if (!saveItem(item, &header, &detail))
        return false;
    return m_db->updateByID(ItemTable, rowValues(item, item->categoryId, header, detail), item->itemId);
}

bool LibraryCollection::deleteItem(int id)
{
    return m_db->deleteRecordByID(id, ItemTable);
}

bool LibraryCollection::deleteItembyCategory(int category)
{
    return m_db->deleteRecord(ItemTable, QStringLiteral("CategoryID"), category);
}

bool LibraryCollection::renameItem(int id, const QString& name)
{
    return m_db->setFieldByID(id, ItemTable, QStringLiteral("Name"), name);
}

bool LibraryCollection::loadDetail(CollectionItem* item)
{
    if (!item || item->collection != this)
        return false;
    QSqlQuery query = m_db->getRecordByID(item->itemId, ItemTable, {QStringLiteral("Detail")});
    if (!query.next())
        return false;
    QByteArray detail = Database::binaryDecode(query.value(0).toString());
    QBuffer buffer(&detail);
    Fio fio(buffer, Fio::Read);
    return fio.isOpen() && item->loadDetail(&fio);
}

QList<int> LibraryCollection::tagList()
{
    return m_db->getIntList(TagTable, QStringLiteral("ID"), QString());
}

void LibraryCollection::setTag(const QString& name, const QString& value)
{
    m_db->deleteRecord(TagTable, QStringLiteral("Name"), name);
    m_db->insert(TagTable, {{QStringLiteral("ID"), nextID(TagTable)},
                            {QStringLiteral("Name"), name},
                            {QStringLiteral("Value"), value}});
}

QPair<QString, QString> LibraryCollection::getTag(int id) const
{
    QSqlQuery query = m_db->getRecordByID(id, TagTable, {QStringLiteral("Name"), QStringLiteral("Value")});
    if (!query.next())
        return {};
    return {query.value(0).toString(), query.value(1).toString()};
}

QString LibraryCollection::getTag(const QString& name) const
{
    return m_db->getField(QStringLiteral("Name"), name, TagTable, QStringLiteral("Value")).toString();
}
