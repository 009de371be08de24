// The generator previews' frame.
#include "generators/dialogs/PreviewFrame.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

// Fills the whole widget, so it must run before a preview draws anything else, and it leaves its
// 11 px font and grey pen set on the painter.
void paintPreviewFrame(QPainter& painter, const QWidget& widget)
{
    painter.fillRect(widget.rect(), QColor(18, 16, 15));
    // The frame follows the theme: dark windows get a dark line.
    const bool dark = widget.palette().color(QPalette::Window).lightness() < 128;
    painter.setPen(QPen(dark ? QColor(65, 64, 66) : QColor(148, 179, 207), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the 1 px line on whole pixels, keeping it sharp.
    painter.drawRect(QRectF(0.5, 0.5, widget.width() - 1, widget.height() - 1));
    QFont caption = widget.font();
    caption.setPixelSize(11);
    painter.setFont(caption);
    painter.setPen(QColor(173, 171, 171));
    painter.drawText(QRectF(10, 8, 200, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("PreviewFrame", "Preview"));
}
