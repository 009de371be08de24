#include "web/dialogs/PatternQuorrel.h"

#include "core/Fio.h"
#include "patterns/Pattern.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/SearchReplyReader.h"
#include "web/dialogs/StoreItems.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringBuilder>
#include <QUrlQuery>

#include <charconv>

namespace {

const QString PatternsPath = QStringLiteral("/api.php/Patterns/");
const QString StorePath = QStringLiteral("/api.php/Store/");

// The first object of the reply's "search" list; empty when there is none.
QVariantList searchList(const QMap<QString, QVariant>& reply)
{
    const QVariant list = reply.value(QStringLiteral("search"));
    return list.typeId() == QMetaType::QVariantList ? list.toList() : QVariantList();
}

int intOf(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Ids are positive 32-bit numbers; anything else is no id.
    if (!ok || !(number >= 0 && number <= 2147483647.0))
        return 0;
    return int(number);
}

} // namespace

namespace {

// The pattern service's address follows the rule for credentials: https, or
// plain http to this computer only.
bool mayAsk(const QUrl& url)
{
    return url.isValid() && AccountAddress::checkCredentials(url, "PatternQuorrel");
}

} // namespace

QMap<QString, QVariant> PatternQuorrel::_get(const QUrl& url, int timeout)
{
    if (!mayAsk(url))
        return {};
    // The web client's default reply cap bounds every answer.
    return NetworkManager::instance()->get(url, {}, s_timeoutOverride > 0 ? s_timeoutOverride : timeout);
}

QByteArray PatternQuorrel::_getJson(const QUrl& url, int timeout)
{
    if (!mayAsk(url))
        return {};
    return NetworkManager::instance()->getJson(url, s_timeoutOverride > 0 ? s_timeoutOverride : timeout);
}

QString PatternQuorrel::_segment(const QString& value)
{
    // One path segment: a slash in a title must not start another.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString PatternQuorrel::_base()
{
    QString base = DownloadManager::patternBaseUrl().toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QUrl PatternQuorrel::_address(const QString& encodedPath, const QString& base)
{
    return QUrl::fromEncoded(((base.isNull() ? _base() : base) + encodedPath).toUtf8(), QUrl::StrictMode);
}

QUrl PatternQuorrel::searchUrl(const QString& text, ItemEnum kind)
{
    return _searchUrl(text, kind, _base());
}

QUrl PatternQuorrel::_searchUrl(const QString& text, ItemEnum kind, const QString& base)
{
    const QString fields = PatternsPath + QStringLiteral("id/kind/title/");
    return _address(fields + (kind == Project ? QStringLiteral("filterproj/") : QString()) + _segment(text), base);
}

QUrl PatternQuorrel::lookupUrl(const QString& key)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString fields = PatternsPath + QStringLiteral("checksum/price/keywords/description/detail/thumbnail/");
    const bool byId = digits.match(key).hasMatch();
    return _address(fields + (byId ? QStringLiteral("title/id/") : QStringLiteral("id/title/")) + _segment(key));
}

QUrl PatternQuorrel::patternLinkUrl(const QUuid& fileId)
{
    return _address(StorePath + QStringLiteral("link/fileId/") + _segment(fileId.toString(QUuid::WithBraces)));
}

QUrl PatternQuorrel::projectLinkUrl(int id)
{
    return _address(StorePath + QStringLiteral("link/id/") + QString::number(id));
}

QUrl PatternQuorrel::recordUrl(const QString& id)
{
    return _address(StorePath + QStringLiteral("id/") + _segment(id));
}

QUrl PatternQuorrel::downloadUrl(int id)
{
    return _address(PatternsPath + QStringLiteral("download/id/") + QString::number(id));
}

PatternQuorrel::ItemEnum PatternQuorrel::kindOf(const QString& text)
{
    if (text == QLatin1String("Pattern"))
        return Pattern;
    if (text == QLatin1String("Library"))
        return Library;
    return Project;
}

QList<PatternQuorrel::ResultsType> PatternQuorrel::parseSearch(const QMap<QString, QVariant>& reply, ItemEnum kind)
{
    // A reply in map form holds what JSON can: read as the JSON it came from.
    return parseSearch(QJsonObject::fromVariantMap(reply), kind);
}

QList<PatternQuorrel::ResultsType> PatternQuorrel::parseSearch(const QJsonObject& reply, ItemEnum kind)
{
    return _parseSearch(reply, kind, _address(QString()));
}

QList<PatternQuorrel::ResultsType> PatternQuorrel::parseSearch(const QByteArray& body, ItemEnum kind)
{
    return _readSearch(body, kind, _address(QString()));
}

namespace {

// The download addresses of one list's results: the base is parsed once,
// and only the path, the same encoded prefix with the id after it (plain
// letters and digits), is set per result, tolerantly, which skips decoding
// it again for each of hundreds of results.
class DownloadAddresses {
public:
    explicit DownloadAddresses(const QUrl& base)
        : m_base(base), m_prefix(base.path(QUrl::FullyEncoded) + PatternsPath + QStringLiteral("download/id/"))
    {
    }

    QUrl operator()(int id) const
    {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
        QUrl url = m_base;
        url.setPath(m_prefix % QLatin1StringView(digits, end - digits), QUrl::TolerantMode);
        return url;
    }

private:
    const QUrl m_base;
    const QString m_prefix;
};

// Made once for the process and never freed: an icon must not outlive the
// application object at exit. The thumbnails come later, by id.
const QIcon& placeholderIcon()
{
    static const QIcon* placeholder = new QIcon(PatternQuorrel::makeIcon(QByteArray()));
    return *placeholder;
}

// A reply value read as the map form reads it: a number or a flag counts by
// its text, a text id by its number.
QString textOf(const QJsonValue& value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

int intOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return intOf(value.toVariant());
    const double number = value.toDouble();
    return number >= 0 && number <= 2147483647.0 ? int(number) : 0;
}

} // namespace

QList<PatternQuorrel::ResultsType> PatternQuorrel::_parseSearch(const QJsonObject& reply, ItemEnum kind,
                                                                const QUrl& base)
{
    // Read from the parsed reply itself: a list of hundreds is never copied
    // into maps of variants first.
    QList<ResultsType> results;
    const QJsonValue found = reply.value(QLatin1String("search"));
    if (!found.isArray())
        return results;
    const QJsonArray list = found.toArray();
    if (list.isEmpty())
        return results;
    const DownloadAddresses address(base);
    results.reserve(list.size());
    for (const QJsonValue entry : list) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        if (kindOf(textOf(object.value(QLatin1String("kind")))) != kind)
            continue;
        ResultsType result;
        result.id = intOf(object.value(QLatin1String("id")));
        result.title = textOf(object.value(QLatin1String("title")));
        result.url = address(result.id);
        result.icon = placeholderIcon();
        results.append(std::move(result));
    }
    return results;
}

QList<PatternQuorrel::ResultsType> PatternQuorrel::_readSearch(const QByteArray& body, ItemEnum kind,
                                                               const QUrl& base)
{
    QList<ResultsType> results;
    if (body.isEmpty())
        return results;
    const DownloadAddresses address(base);
    const bool read = SearchReplyReader::read(body, [&](SearchReplyReader::Item& item) {
        if (item.kind != kind)
            return;
        ResultsType result;
        result.id = item.id;
        result.title = std::move(item.title);
        result.url = address(result.id);
        result.icon = placeholderIcon();
        results.append(std::move(result));
    });
    if (read)
        return results;
    // Whatever the one pass leaves (a malformed reply, odd values) is read
    // from the parsed reply.
    return _parseSearch(NetworkManager::parseObject(body), kind, base);
}

PatternQuorrel::InfoType PatternQuorrel::parseInfo(const QMap<QString, QVariant>& reply)
{
    InfoType info;
    const QVariantList list = searchList(reply);
    if (list.isEmpty() || list.first().typeId() != QMetaType::QVariantMap)
        return info;
    const QVariantMap first = list.first().toMap();
    info.id = intOf(first.value(QStringLiteral("id")));
    info.checksum = first.value(QStringLiteral("checksum")).toString();
    info.title = first.value(QStringLiteral("title")).toString();
    info.price = first.value(QStringLiteral("price")).toFloat();
    info.keywords = first.value(QStringLiteral("keywords")).toString();
    info.description = first.value(QStringLiteral("description")).toString();
    info.detail = QByteArray::fromBase64(first.value(QStringLiteral("detail")).toString().toLatin1());
    return info;
}

QUrl PatternQuorrel::parseLink(const QMap<QString, QVariant>& reply)
{
    if (!reply.contains(QStringLiteral("link")))
        return QUrl();
    return QUrl(reply.value(QStringLiteral("link")).toString(), QUrl::TolerantMode);
}

CollectionItem* PatternQuorrel::itemFromReply(const QMap<QString, QVariant>& reply)
{
    const QString name = reply.value(QStringLiteral("filename")).toString();
    if (name.endsWith(QLatin1String("ptn"))) {
        QByteArray bytes = reply.value(QStringLiteral("data")).toByteArray();
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        auto* pattern = new ::Pattern(::Pattern::load(&fio));
        if (!pattern->body || !fio.errorText.isEmpty()) {
            delete pattern;
            return nullptr;
        }
        pattern->inLibrary = false;
        return pattern;
    }
    // Projects and collections are read only once installed.
    if (name.endsWith(QLatin1String("zip")))
        return new ::Project();
    if (name.endsWith(QLatin1String("mpn")))
        return new ::Library();
    return nullptr;
}

QList<PatternQuorrel::ResultsType> PatternQuorrel::searchPatterns(const QString& text, ItemEnum kind)
{
    // The settings are read once for the request and every result's address.
    const QString base = _base();
    return _readSearch(_getJson(_searchUrl(text, kind, base), LookupTimeout), kind, _address(QString(), base));
}

PatternQuorrel::InfoType PatternQuorrel::getPatternInfo(const QString& key)
{
    return parseInfo(_get(lookupUrl(key), LookupTimeout));
}

QUrl PatternQuorrel::findPatternInStore(const QUuid& fileId)
{
    return parseLink(_get(patternLinkUrl(fileId), LookupTimeout));
}

QUrl PatternQuorrel::findProjectInStore(int id)
{
    return parseLink(_get(projectLinkUrl(id), LookupTimeout));
}

QMap<QString, QVariant> PatternQuorrel::storeRecord(const QString& id)
{
    return _get(recordUrl(id), RecordTimeout);
}

CollectionItem* PatternQuorrel::downloadItem(const QUrl& url)
{
    return itemFromReply(_get(url, DownloadTimeout));
}

QImage PatternQuorrel::decodePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(PictureAllocationMb);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > MaxPicturePixels)
        return {};
    return reader.read();
}

QIcon PatternQuorrel::makeIcon(const QByteArray& picture)
{
    return makeIcon(decodePicture(picture));
}

QIcon PatternQuorrel::makeIcon(const QImage& picture)
{
    return QIcon(QPixmap::fromImage(iconImage(picture)));
}

QImage PatternQuorrel::iconImage(const QImage& picture)
{
    QImage canvas(IconSize, IconSize, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    if (!picture.isNull()) {
        const QImage image =
            picture.scaled(IconSize, IconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage((IconSize - image.width()) / 2, (IconSize - image.height()) / 2, image);
    }
    return canvas;
}

QUrl PatternQuorrel::catalogueImportUrl(int fromId)
{
    QUrl url = _address(QStringLiteral("/api.php/Patterns/checksum/fileId/title/kind/id/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QStringLiteral("%1-").arg(fromId));
    url.setQuery(query);
    return url;
}

QMap<QString, QVariant> PatternQuorrel::catalogueImport(int fromId)
{
    return _get(catalogueImportUrl(fromId), RecordTimeout);
}
