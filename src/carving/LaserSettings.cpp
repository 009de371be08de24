// Laser settings of a node.
#include "carving/LaserSettings.h"

bool LaserSettings::identicalTo(const LaserSettings& other) const
{
    return op == other.op;
}

QColor LaserSettings::color() const
{
    switch (op) {
    case Raster:
        return QColor(40, 110, 230);
    case Etch:
        return QColor(30, 170, 60);
    case Cut:
        return QColor(220, 40, 40);
    default:
        return QColor(Qt::transparent);
    }
}
