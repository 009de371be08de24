#include "platform/webservice/SvgCatalogRoutes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

const QString SvgCatalogRoutes::Path = QStringLiteral("/search.php");
const QString SvgCatalogRoutes::ThumbPrefix = QStringLiteral("/svgthumbs/");

namespace {

const QByteArray SvgType = "image/svg+xml";

QByteArray svgOf(const QString& inner)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                          "viewBox=\"0 0 100 100\">%1</svg>\n")
        .arg(inner)
        .toUtf8();
}

// A star of `points` points, as one black path (a monochrome drawing).
QString star(int points)
{
    QString d;
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2) ? 20 : 45;
        const double a = 3.14159265358979 * i / points;
        d += QStringLiteral("%1%2,%3 ").arg(i ? QStringLiteral("L") : QStringLiteral("M"))
                 .arg(50 + r * std::sin(a), 0, 'f', 2)
                 .arg(50 - r * std::cos(a), 0, 'f', 2);
    }
    return QStringLiteral("<path d=\"%1Z\" fill=\"black\"/>").arg(d);
}

// Rings in several colours (a coloured drawing).
QString rings(int count)
{
    static const char* const colours[] = {"#c0392b", "#27ae60", "#2980b9", "#f39c12", "#8e44ad"};
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("<circle cx=\"50\" cy=\"50\" r=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"6\"/>")
                   .arg(45 - i * 8)
                   .arg(QLatin1String(colours[i % 5]));
    return out;
}

} // namespace

QList<SvgCatalogRoutes::Drawing> SvgCatalogRoutes::drawings()
{
    QList<Drawing> out;
    for (int n = 3; n <= 14; ++n)
        out.append({QStringLiteral("star-%1").arg(n), QStringLiteral("Star %1").arg(n), QStringLiteral("Stars"),
                    svgOf(star(n))});
    for (int n = 1; n <= 5; ++n)
        out.append({QStringLiteral("rings-%1").arg(n), QStringLiteral("Rings %1").arg(n), QStringLiteral("Rings"),
                    svgOf(rings(n))});
    out.append({QStringLiteral("oak-leaf"), QStringLiteral("Oak leaf"), QStringLiteral("Leaves"),
                svgOf(QStringLiteral("<path d=\"M50 5 C70 25 85 40 70 60 C65 75 55 85 50 95 C45 85 35 75 30 60 "
                                     "C15 40 30 25 50 5Z\" fill=\"black\"/>"))});
    return out;
}

void SvgCatalogRoutes::install(ServiceRoutes& routes)
{
    routes.add("GET", Path, [this](const ServiceCall& c) { return search(c); });
    routes.addPrefix("GET", ThumbPrefix, [this](const ServiceCall& c) { return thumb(c); });
}

ServiceReply SvgCatalogRoutes::search(const ServiceCall& call) const
{
    const QList<Drawing> all = drawings();
    const QUrlQuery& q = call.query;
    if (q.hasQueryItem(QStringLiteral("collections"))) {
        QMap<QString, int> counts;
        for (const Drawing& d : all)
            ++counts[d.collection];
        QJsonArray list{QJsonObject{{QStringLiteral("name"), QStringLiteral("All")}, {QStringLiteral("count"), int(all.size())}}};
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            list.append(QJsonObject{{QStringLiteral("name"), it.key()}, {QStringLiteral("count"), it.value()}});
        return ServiceReply::json({{QStringLiteral("collections"), list}});
    }
    if (q.hasQueryItem(QStringLiteral("id"))) {
        const QString id = q.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        for (const Drawing& d : all) {
            if (d.id == id) {
                ServiceReply reply;
                reply.contentType = SvgType;
                reply.body = d.svg;
                return reply;
            }
        }
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("No such drawing.")}}, 404);
    }
    const QString collection = q.queryItemValue(QStringLiteral("collection"), QUrl::FullyDecoded);
    const QString text = q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    QList<Drawing> found;
    for (const Drawing& d : all) {
        if ((collection.isEmpty() || collection == QLatin1String("All") || d.collection == collection) &&
            (text.isEmpty() || d.name.contains(text, Qt::CaseInsensitive)))
            found.append(d);
    }
    const int pages = std::max(1, int((found.size() + PageSize - 1) / PageSize));
    const int page = std::max(1, q.queryItemValue(QStringLiteral("page")).toInt());
    QJsonArray items;
    for (qsizetype i = qsizetype(page - 1) * PageSize; i < found.size() && i < qsizetype(page) * PageSize; ++i) {
        QUrl thumbUrl = m_base();
        thumbUrl.setPath(ThumbPrefix + found[i].id + QStringLiteral(".svg"));
        items.append(QJsonObject{{QStringLiteral("id"), found[i].id},
                                 {QStringLiteral("name"), found[i].name},
                                 {QStringLiteral("thumburl"), thumbUrl.toString()}});
    }
    return ServiceReply::json(
        {{QStringLiteral("query"), QJsonObject{{QStringLiteral("pages"), pages}, {QStringLiteral("size"), 64}}},
         {QStringLiteral("search"), items}});
}

ServiceReply SvgCatalogRoutes::thumb(const ServiceCall& call) const
{
    QString id = call.path.mid(ThumbPrefix.size());
    if (id.endsWith(QLatin1String(".svg")))
        id.chop(4);
    for (const Drawing& d : drawings()) {
        if (d.id == id) {
            ServiceReply reply;
            reply.contentType = SvgType;
            reply.body = d.svg;
            return reply;
        }
    }
    return ServiceReply::notFound();
}
