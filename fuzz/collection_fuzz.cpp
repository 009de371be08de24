// Reads pattern collection files and the encoded item texts stored in them.
#include "FuzzSupport.h"

#include "library/Database.h"
#include "library/LibraryCollection.h"
#include "patterns/CollectionItem.h"
#include "patterns/Material.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The item types a nonzero first byte picks from, by its value modulo 3.
const char* const ItemTypes[] = {"Pattern", "Texture", "Material"};

// SQLite syncs each transaction to the disk; on a memory file system, where
// there is one, the same reading runs without waiting for the disk.
QString scratchTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString parent = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return parent + QStringLiteral("/collection_fuzz-XXXXXX");
}

// Everything a library browser does with a file: walk the categories up to
// the top, list and read every item, load its detail.
void walk(LibraryCollection* collection)
{
    for (int id : collection->categoryList())
        collection->categoryChain(id);
    int budget = 64;
    for (int id : collection->itemList()) {
        if (--budget < 0)
            break;
        std::unique_ptr<CollectionItem> item(collection->item(id));
        if (item)
            item->itemLoadDetail();
    }
    collection->tagList();
}

// The bytes of an empty collection file, made once: creating its tables
// costs more than the rest of an input that reads item texts.
QByteArray emptyCollection(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("empty.mpn5"));
    if (!LibraryCollection::open(QUrl::fromLocalFile(path), true))
        return {};
    LibraryCollection::closeCurrent();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The first byte picks the reading: 0 the bytes as a whole collection file;
// otherwise the rest as a Header and a Detail text (split at the first NUL)
// of an item of type "Pattern", "Texture" or "Material".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The SQL drivers load as plugins, which needs the application object.
    FuzzSupport::application();
    static QTemporaryDir dir(scratchTemplate());
    if (size < 1 || !dir.isValid())
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] == 0) {
        const QString path = dir.filePath(QStringLiteral("input.mpn5"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(rest);
        file.close();
        if (LibraryCollection* collection = LibraryCollection::open(QUrl::fromLocalFile(path), false, true))
            walk(collection);
        LibraryCollection::closeCurrent();
        return 0;
    }
    Database::binaryDecode(QString::fromLatin1(rest));
    static const QByteArray empty = emptyCollection(dir);
    const QString path = dir.filePath(QStringLiteral("texts.mpn5"));
    {
        QFile file(path);
        if (empty.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(empty) != empty.size())
            return 0;
    }
    LibraryCollection* collection = LibraryCollection::open(QUrl::fromLocalFile(path), false);
    if (!collection)
        return 0;
    const qsizetype split = rest.indexOf('\0');
    collection->database()->insert(
        QStringLiteral("Item"),
        {{QStringLiteral("ID"), 1},
         {QStringLiteral("Type"), QString::fromLatin1(ItemTypes[data[0] % 3])},
         {QStringLiteral("Header"), QString::fromLatin1(split < 0 ? rest : rest.left(split))},
         {QStringLiteral("Detail"), QString::fromLatin1(split < 0 ? QByteArray() : rest.mid(split + 1))}});
    walk(collection);
    LibraryCollection::closeCurrent();
    return 0;
}

namespace {

// What a library holds, written by the library itself into a new file at
// path: a category chain, relief patterns of every stored form (full,
// reduced, profiled, and a text in the form rebuilt from its text, as this
// layer, without glyph outlines, writes it), a texture and a material
// surface, and tags.
// With `loop` the chain's top category is made a child of its bottom one, as
// a damaged or hand-edited file may have it. False when a write failed.
bool writeLibrary(const QString& path, bool loop)
{
    LibraryCollection* collection = LibraryCollection::open(QUrl::fromLocalFile(path), true);
    if (!collection)
        return false;
    const QDateTime created(QDate(2024, 5, 1), QTime(9, 30));
    auto add = [&](CollectionItem& item, const QString& name, int category) {
        item.setItemName(name, false);
        item.setItemDesc(name + QStringLiteral(" (seed)"));
        item.setItemDateCreated(created);
        item.setItemDateChanged(created.addDays(3));
        return collection->addItem(&item, category) > 0;
    };
    const int leaves = collection->addCategory(0, QStringLiteral("Leaves"));
    const int oak = collection->addCategory(leaves, QStringLiteral("Oak"));
    const int surfaces = collection->addCategory(0, QStringLiteral("Surfaces"));
    bool ok = leaves > 0 && oak > 0 && surfaces > 0;

    std::vector<float> cells(9 * 6);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = float(std::fmod(double(i) * 37.0, 300.0)) - 20.0f;
    Pattern plain(QStringLiteral("rose"), 9, 6, cells.data(), 0, 0, 0, 0, 0);
    plain.setRise(0.25f);
    Pattern reduced = Pattern::makeReduced(QStringLiteral("reduced"), 9, 6, cells.data(), 1, 300);
    Pattern profiled = Pattern::makeProfiled(QStringLiteral("profiled"), 9, 6, cells.data(), 1,
                                             {0.0f, 0.5f, 1.0f}, 1, 6, 300);
    Pattern text(QStringLiteral("motto"), QStringLiteral("Ab"), nullptr, {},
                 QFont(QStringLiteral("DejaVu Sans"), 12), 0, 0, Pattern::Raster, false);
    Surface texture(3); // a texture of style 3
    Surface material(Surface::TypeMaterial);
    material.setMaterial(new Material(0.004, 0.04, 4, true, 0.35, 0.0, 20, 1, false));
    ok = ok && add(plain, QStringLiteral("Rose"), oak) && add(reduced, QStringLiteral("Reduced"), oak) &&
         add(profiled, QStringLiteral("Profiled"), leaves) &&
         add(texture, QStringLiteral("Bark"), surfaces) &&
         add(material, QStringLiteral("Oak Grain"), surfaces);
    if (ok && text.body)
        ok = add(text, QStringLiteral("Motto"), 0);
    collection->setTag(QStringLiteral("version"), QStringLiteral("5"));
    collection->setTag(QStringLiteral("owner"), QStringLiteral("seed"));
    if (ok && loop)
        ok = collection->setCatParent(leaves, oak);
    LibraryCollection::closeCurrent();
    return ok;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Whole files as the library writes them, and every item of the library file
// as its stored Header and Detail texts, under the first byte of its type.
HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    const QTemporaryDir dir(scratchTemplate());
    if (!dir.isValid())
        return;
    seeds.add(QStringLiteral("collection-empty"), 0, emptyCollection(dir));
    const QString library = dir.filePath(QStringLiteral("library.mpn5"));
    seeds.add(QStringLiteral("collection-library"), 0,
              writeLibrary(library, false) ? fileBytes(library) : QByteArray());
    const QString loop = dir.filePath(QStringLiteral("loop.mpn5"));
    seeds.add(QStringLiteral("collection-category-loop"), 0,
              writeLibrary(loop, true) ? fileBytes(loop) : QByteArray());

    LibraryCollection* collection = LibraryCollection::open(QUrl::fromLocalFile(library), false, true);
    if (!collection) {
        seeds.add(QStringLiteral("item-texts"), 1, QByteArray()); // fails the build: no item seeds
        return;
    }
    LibraryCollectionDB* db = collection->database();
    for (int id : collection->itemList()) {
        const QString type = db->getFieldByID(id, QStringLiteral("Item"), QStringLiteral("Type")).toString();
        const QString name = db->getFieldByID(id, QStringLiteral("Item"), QStringLiteral("Name")).toString();
        const QByteArray texts =
            db->getFieldByID(id, QStringLiteral("Item"), QStringLiteral("Header")).toString().toLatin1() +
            '\0' +
            db->getFieldByID(id, QStringLiteral("Item"), QStringLiteral("Detail")).toString().toLatin1();
        // A nonzero selector: the Pattern type's index 0 is taken as 3.
        for (unsigned char selector = 1; selector <= 3; ++selector)
            if (type == QLatin1String(ItemTypes[selector % 3]))
                seeds.add(
                    QStringLiteral("item-%1").arg(name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))),
                    selector, texts);
    }
    LibraryCollection::closeCurrent();
}
