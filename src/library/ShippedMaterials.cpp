/*
 * Builds two ready-made collections, one of materials and one of contours and textures, from the
 * fixed tables below. Each writeCollection hands a filling function to writeShipped, which creates
 * a temporary collection, lets the function add categories and surfaces, closes it and renames it
 * to the final path. A filling function that returns false has the whole temporary file discarded,
 * so a partly filled collection does not reach the final path. The work goes through the current
 * collection, which is closed afterwards, so callers must not be relying on one they have open.
 */
#include "library/ShippedMaterials.h"

#include "library/LibraryCollection.h"
#include "patterns/Material.h"
#include "patterns/Surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <functional>

namespace {

// Writes a new collection at `path` through a temporary file that `fill`
// fills; the file is moved into place only when all of it was written.
bool writeShipped(const QString& path, QString* error, const std::function<bool(LibraryCollection*)>& fill)
{
    // Returns false so that each failure can be reported and returned in one statement; a null
    // error just drops the text.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString temp = path + QStringLiteral(".part");
    // A leftover from an interrupted run would otherwise be in the way of the new collection.
    QFile::remove(temp);
    // Made absolute because a relative path would give a URL without a full location.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(temp).absoluteFilePath());
    LibraryCollection* collection = LibraryCollection::open(url, true);
    if (!collection)
        return fail(QStringLiteral("cannot create %1").arg(temp));
    // The result is held back until the collection is closed, so that success and failure both
    // release the file before it is renamed or removed.
    const bool ok = fill(collection);
    collection->close();
    // The file is let go before it is moved into place.
    LibraryCollection::closeCurrent();
    if (!ok) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot write the surfaces into %1").arg(temp));
    }
    // QFile::rename does not overwrite, so the old file has to go first. This is reached only
    // after a complete fill; a failed one leaves the old file alone.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot move %1 to %2").arg(temp, path));
    }
    return true;
}

} // namespace

namespace ShippedMaterials {

// The first two numbers set how far the noise is stretched: 0.004 against 0.04 is a ratio of ten
// for Oak Grain, and 0.002 against 0.08 a ratio of forty for Barn Board. Walnut Burl, Cork and
// Hand Planed use equal numbers and so have no streaks. The list is built on the first call, and
// its order is the order in which the surfaces are added.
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
    return writeShipped(path, error, [](LibraryCollection* collection) {
        const int category = collection->addCategory(0, QLatin1String(categoryName));
        // IDs start at 1, so zero or less from addCategory or addItem is taken as a failure.
        if (category <= 0)
            return false;
        for (const Recipe& r : recipes()) {
            Surface surface(Surface::TypeMaterial);
            surface.setMaterial(new Material(r.gridHDensity, r.gridVDensity, r.octaves, r.useNoiseSmoothing,
                                             r.persistence, r.threshold, r.scale, r.blur, r.useCosFilter));
            surface.itemName = QString::fromUtf8(r.name);
            surface.itemDesc = QString::fromUtf8(r.desc);
            surface.readOnly = true;
            if (collection->addItem(&surface, category) <= 0)
                return false;
        }
        return true;
    });
}

} // namespace ShippedMaterials

namespace ShippedSurfaces {

// The last number of a row becomes the surface's interval. For Reeds and Flutes it is 0.5, which
// their descriptions spell out as half an inch, so the two must be changed together.
const QList<Shape>& shapes()
{
    static const QList<Shape> list = {
        {"Dome", "Highest at the centre, falling to the corners", Surface::TypeContour, 9, 1.0f},
        {"Arch", "One arch across the width", Surface::TypeContour, 7, 1.0f},
        {"Barrel", "One arch across the height", Surface::TypeContour, 8, 1.0f},
        {"Ring", "A ring around the centre", Surface::TypeContour, 10, 1.0f},
        {"Raised Panel", "Frame, bevel, groove and cushion of a panel door", Surface::TypeContour, 16, 1.0f},
        {"Cushion", "Soft and full over the whole region", Surface::TypeContour, 17, 1.0f},
        {"Eased Rise", "Rising from left to right, eased at both ends", Surface::TypeContour, 12, 1.0f},
        {"Ramp", "A straight slope rising to the right", Surface::TypeContour, 20, 1.0f},
        {"Reeds", "Ridges along the board, half an inch apart", Surface::TypeTexture, 1, 0.5f},
        {"Flutes", "Ridges across the board, half an inch apart", Surface::TypeTexture, 2, 0.5f},
        {"Pebbles", "Rounded bumps in rows", Surface::TypeTexture, 5, 0.5f},
        {"Egg Crate", "Bumps and hollows in a grid", Surface::TypeTexture, 6, 0.5f},
        {"Basket Weave", "A soft weave", Surface::TypeTexture, 22, 0.5f},
        {"Hammered", "Small folded bumps like beaten metal", Surface::TypeTexture, 3, 0.4f},
        {"Cross Ridges", "Ridges crossing each other", Surface::TypeTexture, 4, 0.4f},
    };
    return list;
}

bool writeCollection(const QString& path, QString* error)
{
    return writeShipped(path, error, [](LibraryCollection* collection) {
        // Both categories are made before the loop, so their IDs are ready whichever kind of shape
        // comes first.
        const int contours = collection->addCategory(0, QLatin1String(contourCategory));
        const int textures = collection->addCategory(0, QLatin1String(textureCategory));
        if (contours <= 0 || textures <= 0)
            return false;
        for (const Shape& shape : shapes()) {
            Surface surface(Surface::Type(shape.type));
            surface.style = shape.style;
            surface.interval = shape.interval;
            surface.itemName = QString::fromUtf8(shape.name);
            surface.itemDesc = QString::fromUtf8(shape.desc);
            surface.readOnly = true;
            // The preview the dialog's list shows.
            surface.thumb(true);
            // Everything is set on the surface before this call, because it is a local that ends
            // with each pass. Any type other than TypeTexture is filed under the contours.
            if (collection->addItem(&surface, shape.type == Surface::TypeTexture ? textures : contours) <= 0)
                return false;
        }
        return true;
    });
}

} // namespace ShippedSurfaces
