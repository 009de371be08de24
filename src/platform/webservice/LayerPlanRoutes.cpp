// The stand-in's layer planning: regions found by a flood fill of the dark
// pixels of the sent picture.
#include "platform/webservice/LayerPlanRoutes.h"

#include "platform/webservice/GenPatternRoutes.h"
#include "platform/webservice/ServiceState.h"

#include <QBuffer>
#include <QJsonArray>

#include <vector>

const QString LayerPlanRoutes::Path = QStringLiteral("/genlayers.php");

namespace {

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void LayerPlanRoutes::install(ServiceRoutes& routes)
{
    routes.add("POST", Path, [this](const ServiceCall& call) { return request(call); });
}

QList<QImage> LayerPlanRoutes::darkRegions(const QImage& picture)
{
    QList<QImage> regions;
    if (picture.isNull())
        return regions;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width(), h = grey.height();
    std::vector<char> seen(size_t(w) * h, 0);
    std::vector<int> stack;
    for (int seed = 0; seed < w * h && regions.size() < MaxRegions; ++seed) {
        if (seen[seed] || grey.constScanLine(seed / w)[seed % w] >= DarkBelow)
            continue;
        QImage mask(w, h, QImage::Format_Grayscale8);
        mask.fill(0);
        seen[seed] = 1;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            mask.scanLine(y)[x] = 255;
            const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1,
                                 y + 1 < h ? i + w : -1};
            for (int n : next)
                if (n >= 0 && !seen[n] && grey.constScanLine(n / w)[n % w] < DarkBelow) {
                    seen[n] = 1;
                    stack.push_back(n);
                }
        }
        regions.append(mask);
    }
    return regions;
}

QJsonObject LayerPlanRoutes::planReply(const QString& session, int regions)
{
    QJsonArray elements;
    for (int i = 0; i < regions; ++i) {
        const QString name = QStringLiteral("region %1").arg(i + 1);
        elements.append(QJsonObject{{QStringLiteral("name"), name},
                                    {QStringLiteral("prompt"), name},
                                    {QStringLiteral("role"), QStringLiteral("cut")}});
    }
    return {{QStringLiteral("ok"), true}, {QStringLiteral("session"), session}, {QStringLiteral("elements"), elements}};
}

QJsonObject LayerPlanRoutes::conceptReply(const QImage& mask)
{
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("masks"), QJsonArray{QString::fromLatin1(png(mask).toBase64())}}};
}

ServiceReply LayerPlanRoutes::request(const ServiceCall& call)
{
    const QJsonObject request = call.json();
    if (request.isEmpty())
        return ServiceReply::json({{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("The request was not understood.")}}, 400);
    if (GenPatternRoutes::signedInEmail(m_state, request).isEmpty())
        return ServiceReply::json({{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Please sign in")}});
    const QString action = request.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("plan")) {
        const QByteArray bytes = QByteArray::fromBase64(request.value(QStringLiteral("image_b64")).toString().toLatin1());
        QImage picture;
        if (!picture.loadFromData(bytes, "PNG"))
            return ServiceReply::json({{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("The picture could not be read.")}});
        const QString session = QStringLiteral("plan-%1").arg(++m_serial);
        const QList<QImage> regions = darkRegions(picture);
        m_sessions.insert(session, regions);
        return ServiceReply::json(planReply(session, int(regions.size())));
    }
    if (action == QLatin1String("concept")) {
        const QList<QImage> regions = m_sessions.value(request.value(QStringLiteral("session")).toString());
        const QString prompt = request.value(QStringLiteral("prompt")).toString();
        for (int i = 0; i < regions.size(); ++i)
            if (prompt == QStringLiteral("region %1").arg(i + 1))
                return ServiceReply::json(conceptReply(regions[i]));
        return ServiceReply::json({{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Unknown element.")}});
    }
    return ServiceReply::json({{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Unknown action.")}});
}
