#include "mesh/Mesh3mf.h"

#include "mesh/MeshProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int YieldsTriangle = 1;
constexpr int MayNote = 2;
constexpr qint64 ChunkBytes = 1 << 16;
// Notes past this many are not added: a broken file would otherwise list
// every one of its bad references.
constexpr int NotesKept = 8;

bool canceled(MeshProgress* progress, int value)
{
    if (!progress)
        return false;
    progress->setValue(value);
    return progress->wasCanceled();
}

constexpr quint64 Sentinel32 = 0xffffffffu;

quint64 little(const char* p, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// Where an entry stands in the archive, as its central directory record says.
struct EntryPlace {
    quint64 uncompressed = 0;
    quint64 compressed = 0;
    quint64 offset = 0;
};

// A ZIP64 entry writes 0xffffffff in its central record's size and offset
// fields and the real values in its ZIP64 extra field (id 1), which holds,
// in this order, only the fields that were so marked. The library on this
// system leaves the marked values as they are, so they are taken from the
// extra field here. False when a marked value is missing from it.
bool zip64Place(const QByteArray& extra, EntryPlace* place)
{
    const char* p = extra.constData();
    const qsizetype n = extra.size();
    for (qsizetype at = 0; at + 4 <= n;) {
        const quint64 id = little(p + at, 2);
        const qsizetype size = qsizetype(little(p + at + 2, 2));
        if (at + 4 + size > n)
            return false;
        if (id == 1) {
            const char* field = p + at + 4;
            qsizetype used = 0;
            for (quint64* value : {&place->uncompressed, &place->compressed, &place->offset}) {
                if (*value != Sentinel32)
                    continue;
                if (used + 8 > size)
                    return false;
                *value = little(field + used, 8);
                used += 8;
            }
            return true;
        }
        at += 4 + size;
    }
    return false;
}

// The sizes and local header offset of the entry whose central directory
// record starts at `at`, ZIP64 values put in.
bool centralPlace(const QString& path, quint64 at, EntryPlace* place)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(at)))
        return false;
    const QByteArray head = file.read(46);
    if (head.size() != 46 || little(head.constData(), 4) != 0x02014b50u)
        return false;
    const char* h = head.constData();
    place->compressed = little(h + 20, 4);
    place->uncompressed = little(h + 24, 4);
    place->offset = little(h + 42, 4);
    const qint64 nameBytes = qint64(little(h + 28, 2));
    const qint64 extraBytes = qint64(little(h + 30, 2));
    if (!file.seek(file.pos() + nameBytes))
        return false;
    const QByteArray extra = file.read(extraBytes);
    if (extra.size() != extraBytes)
        return false;
    const bool marked = place->compressed == Sentinel32 || place->uncompressed == Sentinel32 ||
                        place->offset == Sentinel32;
    return !marked || zip64Place(extra, place);
}

// Reads a stored or deflated entry straight from the archive at its local
// header, checking its size and CRC: the road for entries whose place only
// their ZIP64 field gives, which the library cannot open.
bool readPlacedEntry(const QString& path, const EntryPlace& place, int method, quint32 crc, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(place.offset)))
        return false;
    const QByteArray head = file.read(30);
    if (head.size() != 30 || little(head.constData(), 4) != 0x04034b50u)
        return false;
    const qint64 skip = qint64(little(head.constData() + 26, 2) + little(head.constData() + 28, 2));
    if (place.compressed > quint64(file.size()) || !file.seek(file.pos() + skip))
        return false;
    const qint64 expected = qint64(place.uncompressed);
    quint64 left = place.compressed;
    uLong sum = crc32(0L, Z_NULL, 0);
    char in[ChunkBytes];
    if (method == 0) {
        if (place.compressed != place.uncompressed)
            return false;
        while (left > 0) {
            const qint64 got = file.read(in, qint64(std::min<quint64>(left, ChunkBytes)));
            if (got <= 0)
                return false;
            bytes->append(in, got);
            sum = crc32(sum, reinterpret_cast<const Bytef*>(in), uInt(got));
            left -= quint64(got);
        }
        return sum == crc;
    }
    if (method != Z_DEFLATED)
        return false;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    char out[ChunkBytes];
    int status = Z_OK;
    // zlib may hold output after its input is spent (a long run copied from
    // its window fills more than one output chunk), so the loop drains it
    // until the stream ends or the entry's stated size is passed, feeding
    // input only while the entry has some left.
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0 && left > 0) {
            const qint64 got = file.read(in, qint64(std::min<quint64>(left, ChunkBytes)));
            if (got <= 0)
                break;
            left -= quint64(got);
            z.next_in = reinterpret_cast<Bytef*>(in);
            z.avail_in = uInt(got);
        }
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = uInt(ChunkBytes);
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qint64 produced = qint64(ChunkBytes) - qint64(z.avail_out);
        // The real size judges: nothing past what the entry declares is kept.
        if (bytes->size() + produced > expected)
            break;
        bytes->append(out, produced);
        sum = crc32(sum, reinterpret_cast<const Bytef*>(out), uInt(produced));
        // No input left and no output made: the data is cut short.
        if (status == Z_OK && produced == 0 && z.avail_in == 0 && left == 0)
            break;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END && bytes->size() == expected && sum == crc;
}

} // namespace

bool Mesh3mf::Xform::parse(const QString& text)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 12)
        return false;
    for (int i = 0; i < 12; ++i) {
        bool ok = false;
        m[i] = parts.at(i).toDouble(&ok);
        if (!ok) {
            m[i] = 0;
            return false;
        }
    }
    return true;
}

void Mesh3mf::Xform::apply(double x, double y, double z, double* out) const
{
    out[0] = m[0] * x + m[3] * y + m[6] * z + m[9];
    out[1] = m[1] * x + m[4] * y + m[7] * z + m[10];
    out[2] = m[2] * x + m[5] * y + m[8] * z + m[11];
}

void Mesh3mf::Xform::concat(const Xform& outer, const Xform& inner)
{
    // Row vectors: p' = (p I + ti) O + to, so the 3 x 3 part is I O and the
    // translation is ti O + to.
    double r[12];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row * 3 + col] = inner.m[row * 3 + 0] * outer.m[0 * 3 + col] +
                               inner.m[row * 3 + 1] * outer.m[1 * 3 + col] +
                               inner.m[row * 3 + 2] * outer.m[2 * 3 + col];
    outer.apply(inner.m[9], inner.m[10], inner.m[11], r + 9);
    std::copy(r, r + 12, m);
}

bool Mesh3mf::looksLike3mf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    file.close();
    return head.size() >= 4 && head.startsWith("PK") && !openZipModelPart(path).isEmpty();
}

QString Mesh3mf::openZipModelPart(const QString& path, QByteArray* bytes)
{
    const QString modelPart = QStringLiteral("3D/3dmodel.model");
    QByteArray data;
    bool missing = true;
    if (readZipEntry(path, modelPart, &data, &missing)) {
        if (bytes)
            *bytes = std::move(data);
        return modelPart;
    }
    // A model part that is there but cannot be read (damaged, or too large)
    // still makes the file a 3MF: the read then says why it failed.
    if (!missing)
        return modelPart;
    QByteArray rels;
    if (!readZipEntry(path, QStringLiteral("_rels/.rels"), &rels, &missing))
        return QString();
    QXmlStreamReader xml(rels);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name().compare(QLatin1String("Relationship"), Qt::CaseInsensitive) != 0)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/3dmodel"), Qt::CaseInsensitive))
            return attributes.value(QLatin1String("Target")).toString();
    }
    return QString();
}

bool Mesh3mf::readZipEntry(const QString& path, const QString& entry, QByteArray* bytes, bool* missing)
{
    *missing = true;
    bytes->clear();
    // The file system's own encoding of the name, as every other file open.
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return false;
    // Each lookup walks the central directory; a listing past the cap is
    // refused before any walk (a 3MF holds a handful of parts).
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry > quint64(MaxEntries)) {
        *missing = false;
        unzClose(zip);
        return false;
    }
    QByteArray name = entry.toUtf8();
    while (name.startsWith('/'))
        name.remove(0, 1);
    if (unzLocateFile(zip, name.constData(), 1) != UNZ_OK &&
        unzLocateFile(zip, name.constData(), 2) != UNZ_OK) {
        unzClose(zip);
        return false;
    }
    *missing = false;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        unzClose(zip);
        return false;
    }
    if (info.uncompressed_size == Sentinel32 || info.compressed_size == Sentinel32) {
        // A ZIP64 entry: its real sizes are in its extra field.
        unz64_file_pos pos;
        const bool placed = unzGetFilePos64(zip, &pos) == UNZ_OK;
        unzClose(zip);
        EntryPlace place;
        if (!placed || !centralPlace(path, pos.pos_in_zip_directory, &place) ||
            place.uncompressed > quint64(MaxPartBytes) ||
            !readPlacedEntry(path, place, int(info.compression_method), quint32(info.crc), bytes)) {
            bytes->clear();
            return false;
        }
        return true;
    }
    if (info.uncompressed_size > quint64(MaxPartBytes) || unzOpenCurrentFile(zip) != UNZ_OK) {
        unzClose(zip);
        return false;
    }
    // The declared size sizes nothing: the array grows only as bytes arrive,
    // and an entry that delivers more or fewer bytes than it declared (or
    // fails its CRC) is refused.
    const qint64 declared = qint64(info.uncompressed_size);
    bool ok = true;
    char chunk[ChunkBytes];
    for (;;) {
        const int n = unzReadCurrentFile(zip, chunk, unsigned(ChunkBytes));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (bytes->size() + n > declared) {
            ok = false;
            break;
        }
        bytes->append(chunk, n);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    unzClose(zip);
    if (!ok || bytes->size() != declared) {
        bytes->clear();
        return false;
    }
    return true;
}

bool Mesh3mf::read(const QString& path, QString& error, MeshProgress* progress)
{
    objects.clear();
    triangles.clear();
    notes.clear();
    placedCount = 0;
    unitScale = 1.0;
    unitName = QString();
    name = QFileInfo(path).completeBaseName();
    path_.clear();
    emitted = 0;
    limitNoted = false;
    reachMemo.clear();

    QByteArray xml;
    const QString part = openZipModelPart(path, &xml);
    if (part.isEmpty()) {
        error = QStringLiteral("This is not a 3MF file, or it has no model inside it.");
        return false;
    }
    if (xml.isEmpty()) {
        bool missing = true;
        if (!readZipEntry(path, part, &xml, &missing)) {
            error = missing ? QStringLiteral("The 3MF is missing its model part (%1).").arg(part)
                            : QStringLiteral("The model inside this 3MF could not be read.");
            return false;
        }
    }
    if (canceled(progress, 30)) {
        error = QStringLiteral("Import canceled.");
        return false;
    }
    if (!parseModel(xml, error))
        return false;
    if (canceled(progress, 60)) {
        error = QStringLiteral("Import canceled.");
        return false;
    }
    if (placedCount == 0) {
        bool any = false;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            if (it.value().indices.size() < 3)
                continue;
            emitObject(it.key(), Xform(), 0);
            ++placedCount;
            any = true;
        }
        if (any)
            addNote(QStringLiteral("No build section; every object was taken where it stands."));
    }
    if (triangles.isEmpty()) {
        error = QStringLiteral("This 3MF holds no triangles.");
        return false;
    }
    if (progress)
        progress->setValue(90);
    return true;
}

bool Mesh3mf::parseModel(const QByteArray& data, QString& error)
{
    // External entities are never resolved by the stream reader, and internal
    // ones are expanded only up to its expansion limit.
    QXmlStreamReader xml(data);
    Object* current = nullptr;
    bool inVertices = false;
    bool inTriangles = false;
    QList<Component> build;
    const auto number = [](QStringView text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? v : 0.0;
    };
    const auto integer = [](QStringView text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok ? v : 0;
    };

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView element = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (element == QLatin1String("model")) {
                unitName = attributes.value(QLatin1String("unit")).toString();
                if (unitName.isEmpty())
                    unitName = QStringLiteral("millimeter");
                static const QMap<QString, double> scales = {
                    {QStringLiteral("micron"), 0.001},    {QStringLiteral("millimeter"), 1.0},
                    {QStringLiteral("centimeter"), 10.0}, {QStringLiteral("inch"), 25.4},
                    {QStringLiteral("foot"), 304.8},      {QStringLiteral("meter"), 1000.0}};
                const auto it = scales.constFind(unitName);
                if (it != scales.cend()) {
                    unitScale = it.value();
                } else {
                    unitScale = 1.0;
                    notes.append(
                        QStringLiteral("Unknown unit \"%1\"; treated as millimetres.").arg(unitName));
                }
            } else if (element == QLatin1String("object")) {
                const int id = integer(attributes.value(QLatin1String("id")));
                current = &objects[id];
                *current = Object();
                current->name = attributes.value(QLatin1String("name")).toString();
                if (name.isEmpty() && !current->name.isEmpty())
                    name = current->name;
            } else if (element == QLatin1String("vertices")) {
                inVertices = true;
            } else if (element == QLatin1String("triangles")) {
                inTriangles = true;
            } else if (element == QLatin1String("vertex")) {
                if (current && inVertices) {
                    current->vertices.append(number(attributes.value(QLatin1String("x"))));
                    current->vertices.append(number(attributes.value(QLatin1String("y"))));
                    current->vertices.append(number(attributes.value(QLatin1String("z"))));
                }
            } else if (element == QLatin1String("triangle")) {
                if (current && inTriangles) {
                    current->indices.append(integer(attributes.value(QLatin1String("v1"))));
                    current->indices.append(integer(attributes.value(QLatin1String("v2"))));
                    current->indices.append(integer(attributes.value(QLatin1String("v3"))));
                }
            } else if (element == QLatin1String("component")) {
                if (current) {
                    Component component;
                    if (attributes.hasAttribute(QLatin1String("transform")))
                        component.transform.parse(attributes.value(QLatin1String("transform")).toString());
                    component.objectId = integer(attributes.value(QLatin1String("objectid")));
                    current->components.append(component);
                }
            } else if (element == QLatin1String("item")) {
                if (attributes.hasAttribute(QLatin1String("p:path")) ||
                    attributes.hasAttribute(QLatin1String("path"))) {
                    notes.append(QStringLiteral("An item refers to geometry in another file (production "
                                                "extension) and was skipped."));
                } else {
                    Component item;
                    if (attributes.hasAttribute(QLatin1String("transform")))
                        item.transform.parse(attributes.value(QLatin1String("transform")).toString());
                    item.objectId = integer(attributes.value(QLatin1String("objectid")));
                    build.append(item);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView element = xml.name();
            if (element == QLatin1String("vertices"))
                inVertices = false;
            else if (element == QLatin1String("triangles"))
                inTriangles = false;
            else if (element == QLatin1String("object"))
                current = nullptr;
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("The model inside this 3MF is malformed: %1").arg(xml.errorString());
        return false;
    }
    if (objects.isEmpty()) {
        error = QStringLiteral("This 3MF declares no objects.");
        return false;
    }
    for (const Component& item : std::as_const(build)) {
        emitObject(item.objectId, item.transform, 0);
        ++placedCount;
    }
    return true;
}

void Mesh3mf::addNote(const QString& note)
{
    if (notes.size() < NotesKept)
        notes.append(note);
}

bool Mesh3mf::atLimit()
{
    // Emitted objects have the same bound as the triangles: a fan of
    // components that places little or nothing must end too.
    const qsizetype limit = MeshLimits::triangleLimit();
    if (triangles.size() < limit && emitted < limit)
        return false;
    if (!limitNoted) {
        limitNoted = true;
        notes.append(MeshLimits::triangleLimitNote());
    }
    return true;
}

void Mesh3mf::emitObject(int id, const Xform& transform, int depth)
{
    if (depth > MaxDepth) {
        addNote(QStringLiteral("Components nest too deeply; stopped following them."));
        return;
    }
    const auto found = objects.constFind(id);
    if (found == objects.cend()) {
        addNote(QStringLiteral("An item refers to object %1, which is not in the file.").arg(id));
        return;
    }
    if (atLimit())
        return;
    ++emitted;
    const Object& object = found.value();
    const qsizetype vertexCount = object.vertices.size() / 3;
    const double* v = object.vertices.constData();
    for (qsizetype t = 0; t + 2 < object.indices.size(); t += 3) {
        if (triangles.size() >= MeshLimits::triangleLimit()) {
            atLimit(); // gives the note
            return;
        }
        const int i = object.indices[t], j = object.indices[t + 1], k = object.indices[t + 2];
        if (i < 0 || j < 0 || k < 0 || i >= vertexCount || j >= vertexCount || k >= vertexCount)
            continue;
        double p[3][3];
        const int corner[3] = {i, j, k};
        for (int c = 0; c < 3; ++c) {
            const double* q = v + 3 * qsizetype(corner[c]);
            transform.apply(q[0], q[1], q[2], p[c]);
            for (double& coordinate : p[c])
                coordinate *= unitScale; // the unit applies to translations too
        }
        addTriangle(p[0], p[1], p[2]);
    }
    if (object.components.isEmpty())
        return;
    path_.append(id);
    // The map is not changed while objects are emitted: `object` stays valid.
    for (const Component& component : object.components) {
        if (path_.contains(component.objectId)) {
            // A component cycle would place its objects for ever.
            addNote(QStringLiteral("Components nest too deeply; stopped following them."));
            continue;
        }
        const int reach = reachOf(component.objectId, depth + 1);
        if (!(reach & YieldsTriangle) && (!(reach & MayNote) || notes.size() >= NotesKept))
            continue; // nothing to place and nothing left to say: a fan of empty objects costs nothing
        Xform combined;
        combined.concat(transform, component.transform);
        emitObject(component.objectId, combined, depth + 1);
        if (atLimit())
            break;
    }
    path_.removeLast();
}

int Mesh3mf::reachOf(int id, int depth)
{
    if (depth > MaxDepth)
        return MayNote;
    const auto found = objects.constFind(id);
    if (found == objects.cend())
        return MayNote;
    const qint64 key = qint64(id) * (MaxDepth + 2) + depth;
    const auto memo = reachMemo.constFind(key);
    if (memo != reachMemo.cend())
        return memo.value();
    const Object& object = found.value();
    int reach = 0;
    const qsizetype vertexCount = object.vertices.size() / 3;
    for (qsizetype t = 0; t + 2 < object.indices.size(); t += 3) {
        const int i = object.indices[t], j = object.indices[t + 1], k = object.indices[t + 2];
        if (i >= 0 && j >= 0 && k >= 0 && i < vertexCount && j < vertexCount && k < vertexCount) {
            reach |= YieldsTriangle;
            break;
        }
    }
    for (const Component& component : object.components) {
        if (reach == (YieldsTriangle | MayNote))
            break;
        reach |= reachOf(component.objectId, depth + 1);
    }
    reachMemo.insert(key, reach);
    return reach;
}

void Mesh3mf::addTriangle(const double* a, const double* b, const double* c)
{
    triangles.append(MeshTriangle::make(a, b, c));
}
