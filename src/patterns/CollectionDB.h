// The database of a pattern collection, as its items write their own table
// fields through it.
#pragma once

#include <QString>

class CollectionDB {
public:
    virtual ~CollectionDB() = default;

    // Sets one column of the row with that id; the value goes in as a quoted
    // literal formed by the database driver. Answers whether the update ran.
    virtual bool setFieldByID(int id, const QString& table, const QString& column, const QString& value) = 0;
};
