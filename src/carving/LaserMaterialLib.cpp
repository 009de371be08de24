// The stock laser materials and the user's library in the settings store.
#include "carving/LaserMaterialLib.h"

#include "core/TykSettings.h"

#include <cmath>

namespace {

// Offers laser materials from two sources: a fixed stock table and the user's own entries in the
// settings store. defaults() turns the table into materials, and all() lays the user's entries
// over them by name. save() and remove() address an entry through LaserMaterial::key, so both
// reach the same group for the same name. The last used material is remembered separately, by name
// alone.
const QString MaterialsGroup = QStringLiteral("/laser/materials/");
const QString LastMaterialKey = QStringLiteral("/laser/lastMaterial");

// One row of the table, which is filled by position, so the order of the fields must match the
// rows. Lengths are in inches: 0.118 is 3 mm.
struct Stock {
    const char* name;
    const char* description;
    float thickness;
    float kerf;
    int etchPower;
    float etchSpeed;
    int cutPower;
    float cutSpeed;
    // The stock values give the depth of one cut pass, not the pass count.
    float cutPassDepth;
    int rasterPower;
    float rasterSpeed;
    float stepOver;
};

// Values measured on a 10 W diode laser head.
const Stock StockTable[] = {
    {"Basswood 3mm (1/8\")", "Basswood board 3mm — xTool D1 Pro 10W", 0.118f, 0.008f, 50, 1.38f, 100, 0.16f, 0.118f, 100, 2.95f, 0.005f},
    {"Basswood 6mm (1/4\")", "Basswood board 6mm — xTool D1 Pro 10W", 0.236f, 0.01f, 60, 3.15f, 100, 0.2f, 0.079f, 70, 3.94f, 0.005f},
    {"Pine 3mm (1/8\")", "Pine wood board 3mm — xTool D1 Pro 10W", 0.118f, 0.008f, 80, 0.79f, 100, 0.16f, 0.118f, 80, 3.94f, 0.005f},
    {"Pine 5mm (3/16\")", "Pine wood board 5mm — xTool D1 Pro 10W", 0.197f, 0.009f, 65, 1.38f, 100, 0.2f, 0.066f, 90, 3.94f, 0.005f},
    {"Poplar 3mm (1/8\")", "Poplar wood piece 3mm — xTool D1 Pro 10W", 0.118f, 0.008f, 55, 1.57f, 66, 0.31f, 0.059f, 50, 1.97f, 0.005f},
    {"MDF 3mm (1/8\")", "Medium density fiberboard 3mm — xTool D1 Pro 10W", 0.118f, 0.008f, 70, 1.97f, 100, 0.35f, 0.039f, 100, 3.94f, 0.005f},
    {"Black walnut 3mm (1/8\")", "Black walnut solid wood 3mm — xTool D1 Pro 10W", 0.118f, 0.008f, 80, 1.38f, 100, 0.12f, 0.039f, 90, 2.36f, 0.005f},
    {"Cherry plywood 3mm", "Cherry plywood 3mm — xTool D1 Pro 10W", 0.118f, 0.008f, 70, 1.38f, 100, 0.2f, 0.039f, 75, 3.94f, 0.005f},
    {"Bamboo 3mm (1/8\")", "Bamboo sheet 3mm — xTool D1 Pro 10W", 0.118f, 0.008f, 70, 1.97f, 100, 0.2f, 0.059f, 75, 3.94f, 0.005f},
    {"Cow leather", "Cow leather — xTool D1 Pro 10W", 0.05f, 0.006f, 50, 3.15f, 100, 0.39f, 0.039f, 50, 3.94f, 0.005f},
    {"PU artificial leather", "PU artificial leather — xTool D1 Pro 10W", 0.04f, 0.006f, 70, 2.36f, 85, 0.79f, 0.059f, 100, 3.94f, 0.005f},
    {"Black acrylic 3mm", "Black acrylic 3mm — xTool D1 Pro 10W", 0.118f, 0.006f, 50, 1.97f, 100, 0.12f, 0.059f, 50, 1.97f, 0.004f},
    {"Felt 3mm", "Felt 3mm — xTool D1 Pro 10W", 0.118f, 0.01f, 50, 3.15f, 50, 0.12f, 0.118f, 20, 3.94f, 0.005f},
    {"EVA foam 3mm", "EVA foam 3mm — xTool D1 Pro 10W", 0.118f, 0.012f, 30, 3.15f, 100, 0.28f, 0.118f, 30, 3.15f, 0.005f},
    {"Cork", "Cork with nonwoven fabric — xTool D1 Pro 10W", 0.118f, 0.01f, 30, 2.36f, 50, 0.79f, 0.118f, 20, 2.36f, 0.005f},
    {"Kraft paper 150g", "Kraft paper 150g — xTool D1 Pro 10W", 0.008f, 0.004f, 40, 2.36f, 40, 0.79f, 0.118f, 50, 3.74f, 0.006f},
    {"White cardboard 260g", "White cardboard 260g — xTool D1 Pro 10W", 0.014f, 0.004f, 100, 1.97f, 100, 0.59f, 0.118f, 80, 2.56f, 0.006f},
};

} // namespace

QList<LaserMaterial> LaserMaterialLib::defaults()
{
    QList<LaserMaterial> list;
    for (const Stock& s : StockTable) {
        // Starts from the class defaults; what the table has no column for, such as raster passes,
        // focus depth, overscan and minimum power, keeps them.
        LaserMaterial m;
        // The table's texts are UTF-8, and the dash in the descriptions is not ASCII.
        m.name = QString::fromUtf8(s.name);
        m.description = QString::fromUtf8(s.description);
        m.thickness = s.thickness;
        m.kerf = s.kerf;
        m.etch = {s.etchPower, s.etchSpeed};
        m.cut = {s.cutPower, s.cutSpeed};
        // Single precision, as the values are stored.
        const float passes = s.thickness / s.cutPassDepth;
        // Rounded up so that the last pass gets through: 0.236 / 0.079 is about 2.99 and gives 3
        // passes, 0.118 / 0.039 is about 3.03 and gives 4. The checks avoid a division result that
        // cannot be used as a count.
        m.cutPasses = s.thickness > 0 && s.cutPassDepth > 0 ? int(std::ceil(passes)) : 1;
        m.raster = {s.rasterPower, s.rasterSpeed};
        m.stepOver = s.stepOver;
        list.append(m);
    }
    return list;
}

QList<LaserMaterial> LaserMaterialLib::all()
{
    QList<LaserMaterial> list = defaults();
    TykSettings settings;
    settings.beginGroup(MaterialsGroup);
    const QStringList keys = settings.childGroups();
    // The group is closed before the loop because loadFromSettings opens each entry by its full
    // path; left open, the two paths would nest.
    settings.endGroup();
    for (const QString& key : keys) {
        LaserMaterial m;
        m.loadFromSettings(settings, MaterialsGroup + key);
        // An entry without a name could be neither shown nor matched, so it is left out.
        if (m.name.isEmpty())
            continue;
        bool replaced = false;
        for (LaserMaterial& existing : list) {
            // Stock entries come first in the list, so a match keeps its stock position, while new
            // names are appended in the order of the keys. Of two user entries that differ only in
            // case, the later one wins.
            if (existing.name.compare(m.name, Qt::CaseInsensitive) == 0) {
                existing = m;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            list.append(m);
    }
    return list;
}

QString LaserMaterialLib::lastUsedName()
{
    return TykSettings().value(LastMaterialKey).toString();
}

void LaserMaterialLib::setLastUsedName(const QString& name)
{
    TykSettings settings;
    // An empty name removes the entry, after which lastUsedName() returns an empty string.
    if (name.isEmpty())
        settings.remove(LastMaterialKey);
    else
        settings.setValue(LastMaterialKey, name);
}

void LaserMaterialLib::save(const LaserMaterial& material)
{
    TykSettings settings;
    // Saving a name whose key already exists writes over that entry.
    material.saveToSettings(settings, MaterialsGroup + LaserMaterial::key(material.name));
    // An unnamed material does not disturb the remembered name.
    if (!material.name.isEmpty())
        setLastUsedName(material.name);
}

void LaserMaterialLib::remove(const QString& name)
{
    TykSettings settings;
    // Stock materials are not in the store, so removing a user entry that replaced one brings the
    // stock values back in all(). The last used name is not touched, and callers must cope with
    // one that is no longer listed.
    settings.remove(MaterialsGroup + LaserMaterial::key(name));
}
