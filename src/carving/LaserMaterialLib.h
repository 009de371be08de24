// The laser materials on offer: the stock table and the user's own materials
// in the settings store ("/laser/materials/" plus each material's key).
#pragma once

#include "carving/LaserMaterial.h"

#include <QList>

class LaserMaterialLib {
public:
    static QList<LaserMaterial> defaults();
    // The stock table with the user's materials merged in: a user material
    // replaces a stock one of the same name (any case) in place.
    static QList<LaserMaterial> all();
    static QString lastUsedName();
    static void setLastUsedName(const QString& name);
    // Stores a user material and makes it the last used one.
    static void save(const LaserMaterial& material);
    // Deletes a user material's settings; its photo file stays.
    static void remove(const QString& name);
};
