// The database of a pattern collection, as its items write their own table
// fields through it.
#pragma once

#include <QString>

class CollectionDB {
public:
    virtual ~CollectionDB() = default;

    // Sets one column of the row with that id; the value is bound as text,
    // never spliced into the statement, and table and column must be names
    // of the collection's own schema. Answers whether the update ran.
    virtual bool setFieldByID(int id, const QString& table, const QString& column, const QString& value) = 0;
};
