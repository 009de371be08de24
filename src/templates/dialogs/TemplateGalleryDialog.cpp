#include "templates/dialogs/TemplateGalleryDialog.h"

#include "templates/TemplateCatalog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>

namespace {

// One picture for every mode and state: a selected tile shows no tint.
QIcon untinted(const QPixmap& pixmap)
{
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Selected, QIcon::Active})
        for (QIcon::State state : {QIcon::Off, QIcon::On})
            icon.addPixmap(pixmap, mode, state);
    return icon;
}

void fixSize(int& width, int& height)
{
    if (width <= 0)
        width = 192;
    if (height <= 0)
        height = 144;
}

} // namespace

QIcon TemplateGalleryDialog::iconFromImage(const QImage& image, const QPalette&, int width, int height)
{
    fixSize(width, height);
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    if (!image.isNull()) {
        const QImage scaled = image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter p(&pixmap);
        p.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    }
    return untinted(pixmap);
}

QIcon TemplateGalleryDialog::iconFor(const TemplateInfo& info, const QPalette& palette, int width, int height)
{
    fixSize(width, height);
    const QImage picture = TemplateCatalog::thumbnail(info);
    if (!picture.isNull())
        return iconFromImage(picture, palette, width, height);

    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!info.projectPath.isEmpty() || !info.generator.isEmpty()) {
        p.setPen(palette.color(QPalette::Mid));
        p.setBrush(palette.color(QPalette::AlternateBase));
        p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 4, 4);
        p.setPen(palette.color(QPalette::Dark));
        p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QObject::tr("No preview"));
    } else {
        // A blank board seen from the front: its face and, under it, its edge.
        p.setRenderHint(QPainter::Antialiasing, true);
        const double m = width * 0.1;
        const double t = std::max(height * 0.1, 4.0);
        const QRectF face(m, m, width - 2 * m, height - 2 * m - t);
        QLinearGradient grain(face.topLeft(), face.bottomRight());
        grain.setColorAt(0, QColor(0xE2, 0xA9, 0x6E));
        grain.setColorAt(1, QColor(0xC8, 0x8B, 0x52));
        const QColor outline(0x7A, 0x52, 0x2E);
        p.setPen(QPen(outline, 1));
        p.setBrush(grain);
        p.drawRect(face);
        const QPolygonF edge({face.bottomLeft(), face.bottomLeft() + QPointF(0, t), face.bottomRight() + QPointF(0, t),
                              face.bottomRight()});
        p.setBrush(QColor(0xA8, 0x72, 0x42));
        p.drawPolygon(edge);
    }
    p.end();
    return untinted(pixmap);
}
