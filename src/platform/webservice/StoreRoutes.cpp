#include "platform/webservice/StoreRoutes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>
#include <QtEndian>

#include <cmath>

#include <zlib.h>

const QString StoreRoutes::RecordPrefix = QStringLiteral("/api.php/Store/id/");
const QString StoreRoutes::PatternLinkPrefix = QStringLiteral("/api.php/Store/link/fileId/");
const QString StoreRoutes::ProjectLinkPrefix = QStringLiteral("/api.php/Store/link/id/");
const QString StoreRoutes::LookupByIdPrefix =
    QStringLiteral("/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/title/id/");
const QString StoreRoutes::LookupByTitlePrefix =
    QStringLiteral("/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/id/title/");
const QString StoreRoutes::SearchProjectsPrefix = QStringLiteral("/api.php/Patterns/id/kind/title/filterproj/");
const QString StoreRoutes::SearchPrefix = QStringLiteral("/api.php/Patterns/id/kind/title/");
const QString StoreRoutes::CataloguePath = QStringLiteral("/api.php/Patterns/checksum/fileId/title/kind/id/");
const QString StoreRoutes::ThumbnailPath = QStringLiteral("/detail.php");

namespace {

// The largest catalogue file read: the stand-in serves tests, not a shop.
constexpr qint64 CatalogueCap = qint64(64) << 20;

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += QByteArray(type, 4) + data;
    quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    QByteArray tail(4, '\0');
    qToBigEndian(crc, tail.data());
    return chunk + tail;
}

} // namespace

// The stand-in has no image library: the PNG is put together here.
QByteArray StoreRoutes::ringPicture(int width, int height, quint32 colour)
{
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // no filter
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 2, dy = y - height / 2;
            const int ring = int(std::sqrt(double(dx * dx + dy * dy))) / 8;
            const bool dark = ring % 2 == 0;
            raw.append(char(dark ? r : 255 - (255 - r) / 4));
            raw.append(char(dark ? g : 255 - (255 - g) / 4));
            raw.append(char(dark ? b : 255 - (255 - b) / 4));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                 uLong(raw.size())) != Z_OK)
        return {};
    packed.truncate(qsizetype(packedSize));
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed) +
           pngChunk("IEND", {});
}

namespace {

QJsonObject item(int id, const char* kind, const char* title, double price, const char* description,
                 const char* keywords, const char* fileId, quint32 colour)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("price"), price},
            {QStringLiteral("description"), QString::fromUtf8(description)},
            {QStringLiteral("keywords"), QString::fromUtf8(keywords)},
            // The store knows a pattern by its uuid, as a catalogue on the
            // computer does; other items by a digest of their own.
            {QStringLiteral("checksum"), *fileId ? QUuid(QString::fromLatin1(fileId)).toString(QUuid::Id128)
                                                 : QStringLiteral("%1").arg(id * 7919, 32, 16, QLatin1Char('0'))},
            {QStringLiteral("fileId"), QString::fromLatin1(fileId)},
            {QStringLiteral("detail"), QString::fromLatin1(StoreRoutes::ringPicture(160, 120, colour).toBase64())}};
}

QJsonObject fields(const QJsonObject& item, const QStringList& names)
{
    QJsonObject out;
    for (const QString& name : names)
        if (item.contains(name))
            out.insert(name, item.value(name));
    return out;
}

int idOf(const QJsonObject& item)
{
    return item.value(QStringLiteral("id")).toInt();
}

QString kindOf(const QJsonObject& item)
{
    return item.value(QStringLiteral("kind")).toString();
}

ServiceReply searchReply(const QJsonArray& found)
{
    return ServiceReply::json({{QStringLiteral("search"), found}});
}

} // namespace

QJsonArray StoreRoutes::seededItems()
{
    return {
        item(1001, "Pattern", "Oak leaf", 2.99, "A single oak leaf with its veins, for borders and corners.",
             "leaf, oak, tree", "{3f2a1c5e-7b44-4d0e-9a61-0c5e2b7d9a01}", 0x5A7D2E),
        item(1002, "Pattern", "Rose medallion", 4.49, "A round medallion of five roses.", "rose, flower, round",
             "{8c1d0e2f-3a4b-4c5d-8e6f-7a8b9c0d1e02}", 0xA83246),
        item(1003, "Pattern", "Celtic knot border", 3.49, "An endless knot that repeats along an edge.",
             "knot, celtic, border", "{0b9a8c7d-6e5f-4a3b-9c2d-1e0f2a3b4c03}", 0x2E5A8C),
        item(2001, "Project", "Birdhouse", 9.99,
             "<p>A birdhouse of six boards with a carved roof and a round door.</p>", "birdhouse, garden",
             "", 0x8C5A2E),
        item(2002, "Project", "Oak leaf coasters", 5.99, "<p>Four coasters, each with an oak leaf.</p>",
             "coaster, leaf, kitchen", "", 0x6B8E23),
        item(3001, "Library", "Birds", 19.99, "Songbirds, finches and birds of prey in one collection.",
             "birds, collection", "", 0x3C6E71),
    };
}

void StoreRoutes::install(ServiceRoutes& routes)
{
    routes.addPrefix("GET", RecordPrefix, [this](const ServiceCall& call) { return record(call); });
    routes.addPrefix("GET", PatternLinkPrefix, [this](const ServiceCall& call) { return link(call, true); });
    routes.addPrefix("GET", ProjectLinkPrefix, [this](const ServiceCall& call) { return link(call, false); });
    routes.addPrefix("GET", LookupByIdPrefix, [this](const ServiceCall& call) { return lookup(call, true); });
    routes.addPrefix("GET", LookupByTitlePrefix, [this](const ServiceCall& call) { return lookup(call, false); });
    routes.addPrefix("GET", SearchProjectsPrefix, [this](const ServiceCall& call) { return search(call, true); });
    routes.addPrefix("GET", SearchPrefix, [this](const ServiceCall& call) { return search(call, false); });
    routes.add("GET", CataloguePath, [this](const ServiceCall& call) { return catalogue(call); });
    routes.add("GET", ThumbnailPath, [this](const ServiceCall& call) { return thumbnail(call); });
}

const QJsonArray& StoreRoutes::items()
{
    const QFileInfo file(m_folder + QStringLiteral("/store/catalogue.json"));
    if (m_folder.isEmpty() || !file.isFile()) {
        if (!m_loaded || m_fileSize >= 0)
            m_items = seededItems();
        m_loaded = true;
        m_fileSize = -1;
        listServedDigests();
        return m_items;
    }
    if (m_loaded && file.size() == m_fileSize && file.lastModified() == m_fileTime) {
        listServedDigests();
        return m_items;
    }
    m_loaded = true;
    m_fileSize = file.size();
    m_fileTime = file.lastModified();
    m_items = {};
    QFile in(file.filePath());
    if (file.size() <= CatalogueCap && in.open(QIODevice::ReadOnly))
        m_items = QJsonDocument::fromJson(in.readAll()).object().value(QStringLiteral("items")).toArray();
    listServedDigests();
    return m_items;
}

QString StoreRoutes::servedArchive(int id) const
{
    // As the download route picks it: the first plain file by name that is
    // no collection.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]*$"));
    if (m_folder.isEmpty() || id <= 0)
        return QString();
    const QDir folder(m_folder + QStringLiteral("/patterns/") + QString::number(id));
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files, QDir::Name))
        if (plain.match(entry.fileName()).hasMatch() && entry.suffix().toLower() != QLatin1String("mpn5"))
            return entry.filePath();
    return QString();
}

void StoreRoutes::listServedDigests()
{
    // A project the routes serve is listed by the MD5 of the archive they
    // hand out, so that the client's check of a download meets the bytes it
    // gets; a project with no file keeps the catalogue's checksum.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QJsonObject entry = m_items.at(i).toObject();
        if (kindOf(entry) != QLatin1String("Project"))
            continue;
        const QString path = servedArchive(idOf(entry));
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        Digest& known = m_digests[path];
        if (known.size != info.size() || known.modified != info.lastModified()) {
            QFile data(path);
            QCryptographicHash md5(QCryptographicHash::Md5);
            if (!data.open(QIODevice::ReadOnly) || !md5.addData(&data))
                continue;
            known = {info.size(), info.lastModified(), QString::fromLatin1(md5.result().toHex())};
        }
        if (entry.value(QStringLiteral("checksum")).toString() == known.hex)
            continue;
        entry.insert(QStringLiteral("checksum"), known.hex);
        m_items.replace(i, entry);
    }
}

QString StoreRoutes::valueAfter(const ServiceCall& call, const QString& prefix)
{
    // The prefixes are plain letters and slashes: the same in both forms.
    if (!call.rawPath.startsWith(prefix))
        return QString();
    const QString raw = call.rawPath.mid(prefix.size());
    if (raw.contains(QLatin1Char('/')))
        return QString();
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

QString StoreRoutes::pageOf(const QJsonObject& item) const
{
    if (item.contains(QStringLiteral("link")))
        return item.value(QStringLiteral("link")).toString();
    QUrl page = m_base();
    page.setPath(QStringLiteral("/store/item/%1").arg(idOf(item)));
    return page.toString();
}

ServiceReply StoreRoutes::record(const ServiceCall& call)
{
    const QString id = valueAfter(call, RecordPrefix);
    for (const QJsonValue& value : items()) {
        const QJsonObject it = value.toObject();
        if (!id.isEmpty() && QString::number(idOf(it)) == id) {
            QJsonObject out = fields(it, {QStringLiteral("title"), QStringLiteral("price"),
                                          QStringLiteral("description"), QStringLiteral("detail")});
            out.insert(QStringLiteral("link"), pageOf(it));
            return ServiceReply::json(out);
        }
    }
    return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("no such item")}}, 404);
}

ServiceReply StoreRoutes::link(const ServiceCall& call, bool byFileId)
{
    const QString key = valueAfter(call, byFileId ? PatternLinkPrefix : ProjectLinkPrefix);
    for (const QJsonValue& value : items()) {
        const QJsonObject it = value.toObject();
        const bool match = byFileId ? (!key.isEmpty() &&
                                       it.value(QStringLiteral("fileId")).toString().compare(key, Qt::CaseInsensitive) == 0)
                                    : (!key.isEmpty() && QString::number(idOf(it)) == key);
        if (match)
            return ServiceReply::json({{QStringLiteral("link"), pageOf(it)}});
    }
    return ServiceReply::json({});
}

ServiceReply StoreRoutes::lookup(const ServiceCall& call, bool byId)
{
    const QString key = valueAfter(call, byId ? LookupByIdPrefix : LookupByTitlePrefix);
    const QStringList wanted = {QStringLiteral("id"),       QStringLiteral("checksum"), QStringLiteral("title"),
                                QStringLiteral("price"),    QStringLiteral("keywords"), QStringLiteral("description"),
                                QStringLiteral("detail")};
    QJsonArray found;
    if (!key.isEmpty()) {
        // Exact titles (any case) come before titles that only contain the key.
        QJsonArray partial;
        for (const QJsonValue& value : items()) {
            const QJsonObject it = value.toObject();
            const QString title = it.value(QStringLiteral("title")).toString();
            if (byId ? QString::number(idOf(it)) == key : title.compare(key, Qt::CaseInsensitive) == 0)
                found.append(fields(it, wanted));
            else if (!byId && title.contains(key, Qt::CaseInsensitive))
                partial.append(fields(it, wanted));
        }
        for (const QJsonValue& value : partial)
            found.append(value);
    }
    return searchReply(found);
}

ServiceReply StoreRoutes::search(const ServiceCall& call, bool projects)
{
    const QString text = valueAfter(call, projects ? SearchProjectsPrefix : SearchPrefix);
    QJsonArray found;
    for (const QJsonValue& value : items()) {
        const QJsonObject it = value.toObject();
        // The project search filters by kind itself; the other search hands
        // out every kind and the client keeps the one it asked for.
        if (projects && kindOf(it) != QLatin1String("Project") && it.contains(QStringLiteral("kind")))
            continue;
        if (it.value(QStringLiteral("title")).toString().contains(text, Qt::CaseInsensitive))
            found.append(fields(it, {QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("title")}));
    }
    return searchReply(found);
}

ServiceReply StoreRoutes::catalogue(const ServiceCall& call)
{
    // "id" = "N-": every item from id N on.
    static const QRegularExpression from(QStringLiteral("^(\\d{1,9})-$"));
    const QRegularExpressionMatch match = from.match(call.query.queryItemValue(QStringLiteral("id")));
    const int first = match.hasMatch() ? match.captured(1).toInt() : 0;
    QJsonArray found;
    for (const QJsonValue& value : items()) {
        const QJsonObject it = value.toObject();
        if (idOf(it) >= first)
            found.append(fields(it, {QStringLiteral("checksum"), QStringLiteral("fileId"), QStringLiteral("title"),
                                     QStringLiteral("kind"), QStringLiteral("id")}));
    }
    return searchReply(found);
}

ServiceReply StoreRoutes::thumbnail(const ServiceCall& call)
{
    // The picture as the store holds it: an item's "thumbnail" when it has
    // one, else its "detail" picture (both Base64 in the catalogue).
    const QString id = call.query.queryItemValue(QStringLiteral("id"));
    for (const QJsonValue& value : items()) {
        const QJsonObject it = value.toObject();
        if (id.isEmpty() || QString::number(idOf(it)) != id)
            continue;
        const QString field =
            it.contains(QStringLiteral("thumbnail")) ? QStringLiteral("thumbnail") : QStringLiteral("detail");
        ServiceReply reply;
        reply.contentType = "image/png";
        reply.body = QByteArray::fromBase64(it.value(field).toString().toLatin1());
        if (reply.body.isEmpty())
            return ServiceReply::notFound();
        return reply;
    }
    return ServiceReply::notFound();
}
