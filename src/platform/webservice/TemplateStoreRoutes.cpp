#include "platform/webservice/TemplateStoreRoutes.h"

#include "platform/webservice/GenPatternRoutes.h"
#include "platform/webservice/ServiceState.h"
#include "platform/webservice/StoreRoutes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

const QString TemplateStoreRoutes::Prefix = QStringLiteral("/wp-json/hobbelstane/v1/");
const QString TemplateStoreRoutes::ListingPath = Prefix + QStringLiteral("templates");
const QString TemplateStoreRoutes::DownloadPath = Prefix + QStringLiteral("template-download");
const QString TemplateStoreRoutes::ThumbPrefix = Prefix + QStringLiteral("template-thumb/");
const QString TemplateStoreRoutes::AssistPath = Prefix + QStringLiteral("writing-assist");

namespace {

// The largest listing file read.
constexpr qint64 ListingCap = qint64(16) << 20;

QJsonObject storeItem(int id, const char* title, const char* price, bool owned, bool licensed, const char* file,
                      bool draft, quint32 colour)
{
    QJsonObject item{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), QString::fromUtf8(title)},
                     {QStringLiteral("price"), QString::fromUtf8(price)},
                     {QStringLiteral("ownedByDemo"), owned},
                     {QStringLiteral("licensed"), licensed},
                     {QStringLiteral("colour"), double(colour)}};
    if (*file)
        item.insert(QStringLiteral("file"), QString::fromLatin1(file));
    if (draft)
        item.insert(QStringLiteral("draft"), true);
    return item;
}

QByteArray readCapped(const QString& path, qint64 cap)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > cap)
        return {};
    return f.readAll();
}

} // namespace

QJsonArray TemplateStoreRoutes::seededItems()
{
    return {
        storeItem(101, "House Number", "4.99", true, true, "house-number", false, 0x7A522E),
        storeItem(102, "Ripple Plaque", "0", true, true, "ripple-plaque", false, 0x2E5A7A),
        storeItem(103, "Heritage Crest", "12.00", true, false, "", false, 0x6E2E7A),
        storeItem(104, "Garden Gate", "9.99", false, false, "", false, 0x2E7A3C),
        storeItem(105, "Welcome Mat", "n/a", false, true, "", false, 0x7A6E2E),
        storeItem(106, "Spring Wreath", "", true, true, "ripple-plaque", true, 0x3C7A2E),
    };
}

void TemplateStoreRoutes::install(ServiceRoutes& routes)
{
    routes.add("GET", ListingPath, [this](const ServiceCall& c) { return listing(c); });
    routes.add("POST", DownloadPath, [this](const ServiceCall& c) { return download(c); });
    routes.addPrefix("GET", ThumbPrefix, [this](const ServiceCall& c) { return thumb(c); });
    routes.add("POST", AssistPath, [this](const ServiceCall& c) { return assist(c); });
    routes.add("GET", TagsPath, [this](const ServiceCall& c) { return tags(c); });
    const std::pair<QString, QString> publishing[] = {{PublishPatternPath, QStringLiteral("pattern")},
                                                      {PublishTemplatePath, QStringLiteral("template")},
                                                      {PublishProjectPath, QStringLiteral("project")}};
    for (const auto& [path, kind] : publishing)
        routes.add("POST", path, [this, kind = kind](const ServiceCall& c) { return publish(c, kind); });
}

QJsonArray TemplateStoreRoutes::items() const
{
    if (!m_downloads.isEmpty()) {
        const QByteArray file = readCapped(m_downloads + QStringLiteral("/store-templates/listing.json"), ListingCap);
        const QJsonDocument doc = QJsonDocument::fromJson(file);
        if (doc.isObject())
            return doc.object().value(QStringLiteral("templates")).toArray();
    }
    return seededItems();
}

QString TemplateStoreRoutes::signedIn(const QString& token, const QString& cid) const
{
    return GenPatternRoutes::signedInEmail(m_state, {{QStringLiteral("token"), token}, {QStringLiteral("cid"), cid}});
}

ServiceReply TemplateStoreRoutes::listing(const ServiceCall& call)
{
    // The credentials travel as headers, never in the address.
    QString token = QString::fromUtf8(call.header("Authorization"));
    token = token.startsWith(QLatin1String("Bearer ")) ? token.mid(7).trimmed() : QString();
    const bool customer = !signedIn(token, QString::fromUtf8(call.header("X-HB-Customer"))).isEmpty();
    QJsonArray out;
    for (const QJsonValue& v : items()) {
        QJsonObject item = v.toObject();
        const bool draft = item.value(QStringLiteral("draft")).toBool();
        if (draft && !customer)
            continue;
        const int id = item.value(QStringLiteral("id")).toInt();
        if (!item.contains(QStringLiteral("thumb")))
            item.insert(QStringLiteral("thumb"),
                        m_base().toString() + ThumbPrefix + QString::number(id) + QStringLiteral(".png"));
        if (!item.contains(QStringLiteral("storeUrl")))
            item.insert(QStringLiteral("storeUrl"),
                        m_base().toString() + QStringLiteral("/shop/template/") + QString::number(id));
        item.insert(QStringLiteral("owned"), customer && item.value(QStringLiteral("ownedByDemo")).toBool());
        item.remove(QStringLiteral("ownedByDemo"));
        item.remove(QStringLiteral("file"));
        item.remove(QStringLiteral("colour"));
        out.append(item);
    }
    return ServiceReply::json({{QStringLiteral("ok"), true},
                               {QStringLiteral("released"), true},
                               {QStringLiteral("templates"), out}});
}

ServiceReply TemplateStoreRoutes::download(const ServiceCall& call)
{
    const QUrlQuery form = call.form();
    const QString token = form.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const QString cid = form.queryItemValue(QStringLiteral("cid"), QUrl::FullyDecoded);
    if (signedIn(token, cid).isEmpty())
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Please sign in")}}, 403);
    const int id = form.queryItemValue(QStringLiteral("id")).toInt();
    for (const QJsonValue& v : items()) {
        const QJsonObject item = v.toObject();
        if (item.value(QStringLiteral("id")).toInt() != id)
            continue;
        if (!item.value(QStringLiteral("ownedByDemo")).toBool())
            return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Not owned")}}, 403);
        const QString file = item.value(QStringLiteral("file")).toString();
        // A bare name: nothing outside the store's own folder is served.
        if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.')))
            break;
        const QString base = m_downloads + QStringLiteral("/store-templates/") + file;
        const QByteArray project = readCapped(base + QStringLiteral(".tvn"), qint64(256) << 20);
        if (project.isEmpty())
            break;
        ServiceReply reply;
        reply.contentType = "application/octet-stream";
        reply.body = project;
        reply.headers.append({"X-HB-Template-Manifest", readCapped(base + QStringLiteral(".json"), 65536).toBase64()});
        reply.headers.append({"X-HB-Template-Thumb",
                              (m_base().toString() + ThumbPrefix + QString::number(id) + QStringLiteral(".png"))
                                  .toUtf8()});
        return reply;
    }
    return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("No such template")}}, 404);
}

ServiceReply TemplateStoreRoutes::thumb(const ServiceCall& call)
{
    const QString name = call.path.mid(ThumbPrefix.size());
    const int id = QFileInfo(name).completeBaseName().toInt();
    for (const QJsonValue& v : items()) {
        const QJsonObject item = v.toObject();
        if (item.value(QStringLiteral("id")).toInt() != id)
            continue;
        ServiceReply reply;
        reply.contentType = "image/png";
        reply.body = StoreRoutes::ringPicture(192, 144, quint32(item.value(QStringLiteral("colour")).toDouble()));
        return reply;
    }
    return ServiceReply::notFound();
}

ServiceReply TemplateStoreRoutes::assist(const ServiceCall& call)
{
    const QHash<QString, QString> parts = call.multipart();
    if (signedIn(parts.value(QStringLiteral("token")), parts.value(QStringLiteral("cid"))).isEmpty())
        return ServiceReply::json(
            {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Please sign in")}}, 403);
    // What was received is kept for the tests' control path (no token).
    QJsonObject kept;
    for (const char* field : {"field_type", "existing_text", "context"})
        kept.insert(QLatin1String(field), parts.value(QLatin1String(field)));
    m_state.store(QStringLiteral("writing-assist"), kept);
    const QString context = parts.value(QStringLiteral("context"));
    const qsizetype at = context.indexOf(QLatin1String("Project template name: "));
    const QString name = at >= 0 ? context.mid(at + 23).section(QLatin1Char('.'), 0, 0) : QStringLiteral("This design");
    return ServiceReply::json(
        {{QStringLiteral("ok"), true},
         {QStringLiteral("result"), QStringLiteral("%1, ready to carve.\nRetype the text to make it yours.\n"
                                                   "Swap the patterns for your own.")
                                        .arg(name)}});
}
