// SVG previews drawn from checked bytes.
#include "importers/SvgPreview.h"

#include "importers/SvgInputGuard.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

// The first start element decides, because the loop returns there: a size on a nested element
// never counts. Bytes that end or fail to parse before any element give false.
bool SvgPreview::statesItsSize(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        return reader.name() == QLatin1String("svg") &&
               ((attributes.hasAttribute(QLatin1String("width")) && attributes.hasAttribute(QLatin1String("height"))) ||
                attributes.hasAttribute(QLatin1String("viewBox")));
    }
    return false;
}

QImage SvgPreview::render(const QByteArray& fileBytes, const QSize& size)
{
    if (size.isEmpty() || fileBytes.isEmpty())
        return {};
    QString error;
    QByteArray clean;
    // The size test reads the clean copy, the same bytes the renderer gets, and || stops at the
    // first refusal, so `clean` is used only after both guard steps accept.
    if (SvgInputGuard::check(fileBytes, &error) != SvgInputGuard::Accepted ||
        SvgInputGuard::cleanCopy(fileBytes, false, &clean, &error) != SvgInputGuard::Accepted ||
        !statesItsSize(clean))
        return {};
    QSvgRenderer renderer(clean);
    const QSize natural = renderer.defaultSize();
    if (!renderer.isValid() || natural.width() <= 0 || natural.height() <= 0)
        return {};
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 200 by 100 drawing in a 64 by 64 image becomes 64 by 32 and starts at (0, 16).
    const QSizeF fitted = QSizeF(natural).scaled(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                                     fitted));
    return picture;
}
