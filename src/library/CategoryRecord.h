// One row of a collection's Category table.
#pragma once

#include <QString>

struct CategoryRecord {
    int id = 0;
    int parent = 0;
    QString name;
};
