// Reads pattern collection files and the encoded item texts stored in them.
#include "FuzzSupport.h"

#include "library/Database.h"
#include "library/LibraryCollection.h"
#include "patterns/CollectionItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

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
    const char* types[] = {"Pattern", "Texture", "Material"};
    collection->database()->insert(
        QStringLiteral("Item"),
        {{QStringLiteral("ID"), 1},
         {QStringLiteral("Type"), QString::fromLatin1(types[data[0] % 3])},
         {QStringLiteral("Header"), QString::fromLatin1(split < 0 ? rest : rest.left(split))},
         {QStringLiteral("Detail"), QString::fromLatin1(split < 0 ? QByteArray() : rest.mid(split + 1))}});
    walk(collection);
    LibraryCollection::closeCurrent();
    return 0;
}
