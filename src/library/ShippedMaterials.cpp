#include "library/ShippedMaterials.h"

#include "library/LibraryCollection.h"
#include "patterns/Material.h"
#include "patterns/Surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace ShippedMaterials {

const QList<Recipe>& recipes()
{
    // Grain runs along the board: far fewer lattice points across the grain
    // (horizontal) than along it, so each noise cell is a long streak.
    static const QList<Recipe> list = {
        {"Oak Grain", "Open, coarse grain with long rays", 0.004, 0.04, 4, true, 0.35, 0.0, 20, 1, false},
        {"Pine Grain", "Soft, even grain", 0.003, 0.05, 3, true, 0.25, 0.0, 16, 1, true},
        {"Walnut Burl", "Swirling figure without a direction", 0.03, 0.03, 5, true, 0.45, 0.0, 24, 0, true},
        {"Barn Board", "Weathered boards: deep cracks along the grain", 0.002, 0.08, 5, false, 0.5, 0.2, 30, 0, false},
        {"Cork", "Fine pits and bumps", 0.15, 0.15, 2, false, 0.3, 0.35, 12, 1, false},
        {"Hand Planed", "The gentle waves a hand plane leaves", 0.015625, 0.015625, 4, true, 0.25, 0.0, 20, 0, false},
    };
    return list;
}

bool writeCollection(const QString& path, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    const QUrl url = QUrl::fromLocalFile(QFileInfo(temp).absoluteFilePath());
    LibraryCollection* collection = LibraryCollection::open(url, true);
    if (!collection)
        return fail(QStringLiteral("cannot create %1").arg(temp));
    bool ok = true;
    const int category = collection->addCategory(0, QLatin1String(categoryName));
    ok = category > 0;
    for (const Recipe& r : recipes()) {
        if (!ok)
            break;
        Surface surface(Surface::TypeMaterial);
        surface.setMaterial(new Material(r.gridHDensity, r.gridVDensity, r.octaves, r.useNoiseSmoothing,
                                         r.persistence, r.threshold, r.scale, r.blur, r.useCosFilter));
        surface.itemName = QString::fromUtf8(r.name);
        surface.itemDesc = QString::fromUtf8(r.desc);
        surface.readOnly = true;
        ok = collection->addItem(&surface, category) > 0;
    }
    collection->close();
    // The file is let go before it is moved into place.
    LibraryCollection::closeCurrent();
    if (!ok) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot write the materials into %1").arg(temp));
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot move %1 to %2").arg(temp, path));
    }
    return true;
}

} // namespace ShippedMaterials
