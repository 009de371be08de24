// The database of one pattern collection file (".mpn5"): its schema, the row
// operations by ID the collection is built on, and the conversion of the older
// collection file (".mpn") into the current one.
#pragma once

#include "library/Database.h"
#include "patterns/CollectionDB.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>

class LibraryCollectionDB : public Database, public CollectionDB {
public:
    // A statement that selects one integer column of one table where every
    // condition column equals its value, optionally sorted. Only names of
    // the collection schema pass.
    struct IdStatement {
        QString table;
        QString field = QStringLiteral("ID");
        QList<QPair<QString, QVariant>> conditions;
        QString order;
    };

    // Where convert reports its percentages (the start-up window's
    // "Converting patterns..." step, installed by the application).
    using ProgressFn = void (*)(unsigned char percent);

    LibraryCollectionDB();
    ~LibraryCollectionDB() override;

    // The tables of a collection file, with their column definitions exactly
    // as created.
    static const QList<Table>& collectionSchema();

    QList<int> getIntList(const QString& table, const QString& field, const QString& order);
    QList<int> get_IDList(const IdStatement& statement);
    QList<int> findRecords(const QString& table, const QMap<QString, QVariant>& conditions);
    QList<int> findRecords(const QString& table, const QString& field, const QVariant& value);
    bool deleteRecordByID(int id, const QString& table);
    int lastID(const QString& table);
    // Executed and before its first row; values by position in `fields`
    // (every column when empty). Inactive when a name is refused.
    QSqlQuery getRecordByID(int id, const QString& table, const QStringList& fields);
    bool setFieldByID(int id, const QString& table, const QString& field, const QString& value) override;
    QVariant getFieldByID(int id, const QString& table, const QString& field);
    bool updateByID(const QString& table, const QMap<QString, QVariant>& values, int id);

    // Copies an older collection file into a new current one at toPath. The
    // copy is made in a temporary file beside toPath in one transaction and
    // renamed into place only when complete; an existing toPath is refused.
    static bool convert(const QString& fromPath, const QString& toPath);
    static void setProgressReporter(ProgressFn report);

protected:
    void createDatabase() override;
};
