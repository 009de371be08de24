// The collection file's schema, row operations by ID and conversion.
#include "library/LibraryCollectionDB.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryFile>

namespace {

LibraryCollectionDB::ProgressFn progressReporter = nullptr;

void progress(unsigned char percent)
{
    if (progressReporter)
        progressReporter(percent);
}

QByteArray errorText(const QSqlQuery& query)
{
    return query.lastError().text().toLatin1();
}

const QString ItemColumns =
    QStringLiteral("ID, CategoryID, Type, Header, Detail, Name, Desc, DateCreated, DateChanged");

} // namespace

const QList<Database::Table>& LibraryCollectionDB::collectionSchema()
{
    static const QList<Table> schema{
        {QStringLiteral("Category"),
         {QStringLiteral("ID INTEGER PRIMARY KEY"), QStringLiteral("Parent INTEGER"),
          QStringLiteral("Name VARCHAR(50)")}},
        {QStringLiteral("Item"),
         {QStringLiteral("ID INTEGER PRIMARY KEY"), QStringLiteral("CategoryID INTEGER"),
          QStringLiteral("Type VARCHAR(50)"), QStringLiteral("Header TEXT"), QStringLiteral("Detail TEXT"),
          QStringLiteral("Name VARCHAR(50)"), QStringLiteral("Desc VARCHAR(500)"),
          QStringLiteral("DateCreated VARCHAR(50)"), QStringLiteral("DateChanged VARCHAR(50)")}},
        {QStringLiteral("Tag"),
         {QStringLiteral("ID INTEGER PRIMARY KEY"), QStringLiteral("Name VARCHAR(32)"),
          QStringLiteral("Value VARCHAR(500)")}},
    };
    return schema;
}

LibraryCollectionDB::LibraryCollectionDB() : Database(collectionSchema()) {}

LibraryCollectionDB::~LibraryCollectionDB() = default;

void LibraryCollectionDB::createDatabase()
{
    // The root category goes into a category table made just now: a
    // collection that has one already keeps its own.
    bool madeCategories = false;
    for (const Table& table : collectionSchema()) {
        const bool made = createTable(table.name, table.columns);
        if (table.name == QLatin1String("Category"))
            madeCategories = made;
    }
    if (madeCategories)
        insert(QStringLiteral("Category"), {{QStringLiteral("ID"), 0}, {QStringLiteral("Parent"), 0},
                                               {QStringLiteral("Name"), QStringLiteral("My Patterns")}});
}

QList<int> LibraryCollectionDB::get_IDList(const IdStatement& statement)
{
    if (!checkTable(statement.table) || !checkColumn(statement.table, statement.field))
        return {};
    QString text = QStringLiteral("SELECT %1 FROM %2").arg(statement.field, statement.table);
    QStringList where;
    for (const auto& condition : statement.conditions) {
        if (!checkColumn(statement.table, condition.first))
            return {};
        where << condition.first + QStringLiteral(" = ?");
    }
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!statement.order.isEmpty()) {
        if (!checkOrder(statement.table, statement.order))
            return {};
        text += QStringLiteral(" ORDER BY ") + statement.order;
    }
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(text))
        return {};
    for (const auto& condition : statement.conditions)
        query.addBindValue(bindable(condition.second));
    if (!query.exec())
        return {};
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

QList<int> LibraryCollectionDB::getIntList(const QString& table, const QString& field, const QString& order)
{
    return get_IDList({table, field, {}, order});
}

QList<int> LibraryCollectionDB::findRecords(const QString& table, const QMap<QString, QVariant>& conditions)
{
    IdStatement statement{table, QStringLiteral("ID"), {}, QStringLiteral("ID")};
    for (auto it = conditions.constBegin(); it != conditions.constEnd(); ++it)
        statement.conditions << qMakePair(it.key(), it.value());
    return get_IDList(statement);
}

QList<int> LibraryCollectionDB::findRecords(const QString& table, const QString& field, const QVariant& value)
{
    return get_IDList({table, QStringLiteral("ID"), {qMakePair(field, value)}, QStringLiteral("ID")});
}

bool LibraryCollectionDB::deleteRecordByID(int id, const QString& table)
{
    return deleteRecord(table, QStringLiteral("ID"), id);
}

int LibraryCollectionDB::lastID(const QString& table)
{
    if (!checkTable(table))
        return -1;
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("SELECT MAX(ID) FROM %1").arg(table)) || !query.next() ||
        query.value(0).isNull())
        return -1;
    return query.value(0).toInt();
}

QSqlQuery LibraryCollectionDB::getRecordByID(int id, const QString& table, const QStringList& fields)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!checkTable(table))
        return query;
    for (const QString& field : fields) {
        if (!checkColumn(table, field))
            return query;
    }
    const QString columns = fields.isEmpty() ? QStringLiteral("*") : fields.join(QStringLiteral(", "));
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(columns, table)))
        return query;
    query.addBindValue(id);
    query.exec();
    return query;
}

bool LibraryCollectionDB::setFieldByID(int id, const QString& table, const QString& field, const QString& value)
{
    if (!checkTable(table) || !checkColumn(table, field))
        return false;
    QSqlQuery query(connection());
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, field)))
        return false;
    query.addBindValue(bindable(value));
    query.addBindValue(id);
    return query.exec();
}

QVariant LibraryCollectionDB::getFieldByID(int id, const QString& table, const QString& field)
{
    QSqlQuery query = getRecordByID(id, table, {field});
    QVariant last;
    while (query.next())
        last = query.value(0);
    return last;
}

bool LibraryCollectionDB::updateByID(const QString& table, const QMap<QString, QVariant>& values, int id)
{
    if (!checkTable(table) || values.isEmpty())
        return false;
    QStringList sets;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!checkColumn(table, it.key()))
            return false;
        sets << it.key() + QStringLiteral(" = ?");
    }
    QSqlQuery query(connection());
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets.join(QStringLiteral(", "))))) {
        qDebug("SQL Error: %s", errorText(query).constData());
        return false;
    }
    for (const QVariant& v : values)
        query.addBindValue(bindable(v));
    query.addBindValue(id);
    if (!query.exec()) {
        qDebug("SQL Error: %s", errorText(query).constData());
        return false;
    }
    return true;
}

void LibraryCollectionDB::setProgressReporter(ProgressFn report)
{
    progressReporter = report;
}

namespace {

// Runs one of convert's own statements; logs `what` with the error on failure.
bool run(QSqlQuery& query, const QString& statement, const char* what)
{
    if (query.exec(statement))
        return true;
    const QByteArray line = QByteArray(what).replace("%s", errorText(query));
    qDebug("%s", line.constData());
    return false;
}

// The copy itself, into an open, freshly created target inside one
// transaction that the caller commits only on success.
bool copyRows(QSqlDatabase& from, QSqlDatabase& to)
{
    QSqlQuery write(to);
    progress(5);
    if (!run(write, QStringLiteral("DELETE FROM Category WHERE ID = 0"), "SQL Error (Delete): %s"))
        return false;

    progress(10);
    QSqlQuery read(from);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT ID, Parent, Name FROM Category"))) {
        qDebug("SQL Error (Select): %s", errorText(read).constData());
        return false;
    }
    QVariantList ids, parents, names;
    while (read.next()) {
        const QVariant id = read.value(0);
        QVariant parent = read.value(1);
        if (!id.isNull() && id.toLongLong() == parent.toLongLong() && id.toLongLong() != 0) {
            qDebug("fixing self-parented category %d", id.toInt());
            parent = 1;
        }
        ids << id;
        parents << parent;
        names << read.value(2);
    }
    if (read.lastError().isValid()) {
        qDebug("SQL Error (Select): %s", errorText(read).constData());
        return false;
    }

    progress(15);
    if (!write.prepare(QStringLiteral("INSERT INTO Category (ID, Parent, Name) VALUES (?, ?, ?)"))) {
        qDebug("SQL Error (Category): %s", errorText(write).constData());
        return false;
    }
    write.addBindValue(ids);
    write.addBindValue(parents);
    write.addBindValue(names);
    if (!write.execBatch()) {
        qDebug("SQL Error (Category): %s", errorText(write).constData());
        return false;
    }

    // Items are copied row by row through one prepared statement: the batch
    // of a large library would otherwise sit in memory twice.
    progress(20);
    QSqlQuery items(from);
    items.setForwardOnly(true);
    if (!items.exec(QStringLiteral("SELECT %1 FROM Item").arg(ItemColumns))) {
        qDebug("SQl Error (Item): %s", errorText(items).constData());
        return false;
    }
    progress(50);
    QSqlQuery insertItem(to);
    if (!insertItem.prepare(QStringLiteral("INSERT INTO Item (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(ItemColumns))) {
        qDebug("SQL Error (Item): %s", errorText(insertItem).constData());
        return false;
    }
    while (items.next()) {
        for (int i = 0; i < 9; ++i)
            insertItem.bindValue(i, items.value(i));
        if (!insertItem.exec()) {
            qDebug("SQL Error (Item): %s", errorText(insertItem).constData());
            return false;
        }
    }
    if (items.lastError().isValid()) {
        qDebug("SQl Error (Item): %s", errorText(items).constData());
        return false;
    }
    progress(80);

    // Tags are optional: older files may have none.
    progress(90);
    QSqlQuery tags(from);
    tags.setForwardOnly(true);
    if (!tags.exec(QStringLiteral("SELECT ID, Name, Value FROM Tag"))) {
        qDebug("SQL Error: (Tag): %s", errorText(tags).constData());
        qDebug("error was ignored");
    } else {
        QVariantList tagIds, tagNames, tagValues;
        while (tags.next()) {
            tagIds << tags.value(0);
            tagNames << tags.value(1);
            tagValues << tags.value(2);
        }
        QSqlQuery insertTags(to);
        bool ok = insertTags.prepare(QStringLiteral("INSERT INTO Tag (ID, Name, Value) VALUES (?, ?, ?)"));
        if (ok && !tagIds.isEmpty()) {
            insertTags.addBindValue(tagIds);
            insertTags.addBindValue(tagNames);
            insertTags.addBindValue(tagValues);
            ok = insertTags.execBatch();
        }
        if (!ok) {
            qDebug("SQL Error (Tag): %s", errorText(insertTags).constData());
            qDebug("error was ignored");
        }
    }

    progress(95);
    if (!run(write, QStringLiteral("UPDATE Category SET Name = 'My Patterns' WHERE ID = 0"),
             "SQL Error (Rename): %s"))
        return false;
    progress(100);
    return run(write, QStringLiteral("UPDATE Category SET Name = 'My Patterns', Parent = 0 WHERE ID = 1"),
               "SQL Error (Rename): %s");
}

} // namespace

bool LibraryCollectionDB::convert(const QString& fromPath, const QString& toPath)
{
    progress(0);
    qDebug("Converting database: fromPath = \"%s\", toPath = \"%s\"", qUtf8Printable(fromPath),
           qUtf8Printable(toPath));
    if (QFileInfo::exists(toPath)) {
        qDebug("Converting database: \"%s\" exists already", qUtf8Printable(toPath));
        return false;
    }
    // Connections this call registers are removed again afterwards; one that
    // another reader of the source holds stays.
    QStringList connections;
    const QString sourceName = connectionName(fromPath, true);
    if (!QSqlDatabase::contains(sourceName))
        connections << sourceName;
    QString tempPath;
    const bool ok = [&] {
        LibraryCollectionDB source;
        if (!source.openDB(QUrl::fromLocalFile(fromPath), false, true))
            return false;
        QTemporaryFile reserve(toPath + QStringLiteral(".XXXXXX.converting"));
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            qDebug("Converting database: cannot write beside \"%s\"", qUtf8Printable(toPath));
            return false;
        }
        tempPath = reserve.fileName();
        reserve.close();
        connections << connectionName(tempPath, false);
        LibraryCollectionDB target;
        if (!target.openDB(QUrl::fromLocalFile(tempPath), true) || !target.connection().transaction())
            return false;
        if (copyRows(source.connection(), target.connection()) && target.connection().commit())
            return true;
        target.connection().rollback();
        return false;
    }();
    for (const QString& name : connections)
        QSqlDatabase::removeDatabase(name);
    if (ok && QFile::rename(tempPath, toPath))
        return true;
    if (ok)
        qDebug("Converting database: cannot rename \"%s\" to \"%s\"", qUtf8Printable(tempPath),
               qUtf8Printable(toPath));
    if (!tempPath.isEmpty())
        QFile::remove(tempPath);
    return false;
}
