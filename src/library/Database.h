// One SQLite library file seen as rows: opening by local-file URL, table
// creation, single-table statements on bound values, and the text encoding in
// which library items keep their record bytes in TEXT columns.
#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class Database {
public:
    // One table of a schema: its name and whole column definitions
    // ("ID INTEGER PRIMARY KEY"), in creation order.
    struct Table {
        QString name;
        QStringList columns;
    };

    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file of a "file:" URL. Without `create` the file must exist
    // and hold at least one byte; with it the file is made when missing and
    // createDatabase() runs. `readOnly` is for files that are only read
    // (conversion sources, scans, imports); it cannot go with `create`.
    bool openDB(const QUrl& url, bool create, bool readOnly = false);
    void closeDB();
    bool isOpen() const;
    bool isReadOnly() const { return m_readOnly; }

    bool createTable(const QString& table, const QStringList& columns);
    bool insert(const QString& table, const QMap<QString, QVariant>& values);
    bool deleteRecord(const QString& table, const QString& field, const QVariant& value);
    int count(const QString& table);
    // The field of the last row whose keyField equals keyValue; invalid when none.
    QVariant getField(const QString& keyField, const QString& keyValue, const QString& table,
                      const QString& field);
    bool keyExists(const QString& field, const QString& value, const QString& table);

    // The collection text encoding; see Database.cpp for its layout.
    static QString binaryEncode(const QByteArray& bytes);
    static QByteArray binaryDecode(const QString& text);

    // The connection name of a local file: its canonical absolute path, so
    // that same-named files in different folders never share a connection.
    static QString connectionName(const QString& localPath, bool readOnly);

    QSqlDatabase& connection() { return m_db; }

protected:
    explicit Database(QList<Table> schema);

    // Builds the schema of a new file; called by openDB with `create`.
    virtual void createDatabase() = 0;

    // Statement text holds only names of the schema given to the constructor;
    // anything else is refused with a log line before a statement is built.
    bool checkTable(const QString& table) const;
    bool checkColumn(const QString& table, const QString& column) const;
    // A column name, optionally followed by ASC or DESC.
    bool checkOrder(const QString& table, const QString& order) const;
    const QList<Table>& schema() const { return m_schema; }

    // The form in which a value is bound: null for invalid values, null
    // strings and invalid date-times, ISO text with milliseconds in local
    // time for date-times, the value itself otherwise.
    static QVariant bindable(const QVariant& value);

private:
    QList<Table> m_schema;
    QSqlDatabase m_db;
    bool m_readOnly = false;
};
