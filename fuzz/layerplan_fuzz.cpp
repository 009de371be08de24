// Reads what the layer-planning service sends back to the AI element finder:
// a plan reply (its session and planned elements) or a concept reply (its
// base64 masks, decoded as pictures). Whatever comes in, the plan stays
// within its bounds and every element kept is a two-valued mask of a piece.
#include "FuzzSupport.h"

#include "generators/AiLayers.h"
#include "platform/webservice/LayerPlanRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

enum Reader { PlanReader, ConceptReader, ReaderCount };

QImage smallPicture()
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(2, 2, 6, 6), Qt::black);
    painter.fillRect(QRect(14, 6, 7, 7), Qt::black);
    return picture;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    const QList<QImage> regions = LayerPlanRoutes::darkRegions(smallPicture());
    seeds.add(QStringLiteral("plan"), PlanReader, json(LayerPlanRoutes::planReply(QStringLiteral("plan-1"), int(regions.size()))));
    for (int i = 0; i < regions.size(); ++i)
        seeds.add(QStringLiteral("concept-%1").arg(i + 1), ConceptReader, json(LayerPlanRoutes::conceptReply(regions[i])));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzSupport::application();
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QMap<QString, QVariant> reply = QJsonDocument::fromJson(bytes).object().toVariantMap();
    if (data[0] % ReaderCount == PlanReader) {
        QString session, message;
        QList<AiLayers::Planned> planned;
        const bool ok = AiLayers::readPlan(reply, &session, &planned, &message);
        if (planned.size() > AiLayers::MaxPlannedElements || (ok && session.isEmpty()) || (!ok && message.isEmpty()) ||
            message.size() > AiLayers::MaxErrorLength + 64)
            std::abort();
        return 0;
    }
    QList<LayerElement> elements;
    int dropped = 0;
    AiLayers::readConcept(reply, AiLayers::Planned{QStringLiteral("piece"), QStringLiteral("piece"),
                                                   LayerElement::Cut},
                          elements, &dropped);
    if (elements.size() > AiLayers::MaxMasksPerElement)
        std::abort();
    for (const LayerElement& e : elements) {
        const QImage& m = e.mask;
        if (m.format() != QImage::Format_Grayscale8 || m.width() > AiLayers::MaxMaskSide ||
            m.height() > AiLayers::MaxMaskSide)
            std::abort();
        long long inside = 0;
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x) {
                const uchar v = m.constScanLine(y)[x];
                if (v != 0 && v != 255)
                    std::abort();
                inside += v != 0;
            }
        if (inside == 0 || inside > AiLayers::MaxInsideShare * double(m.width()) * m.height())
            std::abort();
    }
    // The raw bytes as a mask file, as the concept reply's entries are read.
    const QImage mask = AiLayers::decodeMask(bytes);
    if (!mask.isNull() && (mask.width() > AiLayers::MaxMaskSide || mask.height() > AiLayers::MaxMaskSide))
        std::abort();
    return 0;
}
