/*
 * Draws the common parts of the preview pictures with a painter the caller passes in. background()
 * goes first, since it fills the whole widget and leaves the 11-pixel font set that
 * horizontalDimension() then measures its label with.
 */
#include "templates/dialogs/NewProjectPaint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>

namespace NewProjectPaint {

const QColor captionColour(0xAD, 0xAB, 0xAB);
const QColor overWideColour(0x3E, 0x85, 0xCD);

// Three fixed decimals are trimmed from the end: 12.500 gives 12.5, and 40.000 loses its point too
// and gives 40.
QString compactNumber(double value)
{
    static const QRegularExpression zeros(QStringLiteral("\\.?0+$"));
    QString text = QString::number(value, 'f', 3);
    text.remove(zeros);
    return text;
}

void background(QPainter& p, const QWidget* widget, const QColor& frame)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(widget->rect(), QColor(0x12, 0x10, 0x0F));
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the 1-pixel pen exactly on whole pixels, so antialiasing does not
    // blur the frame.
    p.drawRect(QRectF(0.5, 0.5, widget->width() - 1, widget->height() - 1));
    QFont small = widget->font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(captionColour);
    p.drawText(QRect(10, 8, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, QWidget::tr("Preview"));
}

void horizontalDimension(QPainter& p, double x0, double x1, double y, const QString& label)
{
    p.setPen(QPen(captionColour, 1));
    // The line is broken around the label: a 30-pixel text gives k = 42 and g = 21, so the halves
    // stop 21 pixels either side of the centre.
    const int k = p.fontMetrics().horizontalAdvance(label) + 12;
    const int g = k / 2;
    const double centre = (x0 + x1) / 2;
    p.drawLine(QPointF(x0, y - 5), QPointF(x0, y + 5));
    p.drawLine(QPointF(x1, y - 5), QPointF(x1, y + 5));
    p.drawLine(QPointF(x0, y), QPointF(centre - g, y));
    p.drawLine(QPointF(centre + g, y), QPointF(x1, y));
    p.drawText(QRectF(centre - g, y - 8, k, 16), Qt::AlignCenter, label);
}

void woodFace(QPainter& p, const QRectF& rect)
{
    QLinearGradient wood(rect.topLeft(), rect.bottomLeft());
    wood.setColorAt(0, QColor(0xB8, 0x7A, 0x3E));
    wood.setColorAt(1, QColor(0x9C, 0x5A, 0x1C));
    p.fillRect(rect, wood);
}

void paintTileBoard(QPainter& p, const QRectF& rect, double materialWidth, double machineMax)
{
    woodFace(p, rect);
    // The small tolerance keeps a width equal to the limit, but for rounding, from being outlined.
    if (materialWidth > machineMax + 0.000001) {
        p.setPen(QPen(overWideColour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(1, 1, -1, -1));
    }
}

} // namespace NewProjectPaint
