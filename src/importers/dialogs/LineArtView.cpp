// The line-art preview with its dragged-out area.
#include "importers/dialogs/LineArtView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

LineArtView::LineArtView(QWidget* parent) : QLabel(parent) {}

// A repeated call is ignored, so the animation does not jump back to its start. The timer is made
// on first use, belongs to the view and merely asks for repaints; paintEvent() moves the dashes
// on.
void LineArtView::setBusy(bool on)
{
    if (on == busy)
        return;
    busy = on;
    if (on) {
        if (!_timer) {
            _timer = new QTimer(this);
            _timer->setInterval(100);
            connect(_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        }
        phase = 0;
        _timer->start();
    } else if (_timer) {
        _timer->stop();
    }
    update();
}

// Sends no bandChanged(), so the caller has to update what depends on the band.
void LineArtView::clearBand()
{
    if (band.isNull())
        return;
    band = QRect();
    update();
}

void LineArtView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    start = event->position().toPoint();
    // The old band vanishes on press, but listeners hear of the change on release.
    band = QRect();
    dragging = true;
    update();
}

void LineArtView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Both corners inside (QRect::normalized would move a swapped pair by one).
    const QPoint at = event->position().toPoint();
    // QRect counts both corners as inside: from (10, 10) to (30, 20) the band is 21 x 11.
    band = QRect(QPoint(std::min(start.x(), at.x()), std::min(start.y(), at.y())),
                 QPoint(std::max(start.x(), at.x()), std::max(start.y(), at.y())));
    update();
}

void LineArtView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    dragging = false;
    // A click goes back to the whole drawing.
    if (band.width() < 6 || band.height() < 6)
        band = QRect();
    update();
    emit bandChanged();
}

// Draws the band over the label's picture, which stays unchanged.
void LineArtView::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (band.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline(40, 90, 180);
    p.fillRect(band, QColor(60, 120, 210, busy ? 70 : 40));
    QPen pen(outline);
    if (busy) {
        pen.setWidth(2);
        pen.setDashPattern({4, 4});
        pen.setDashOffset(phase);
        // The dash pattern repeats after 8 units, so wrapping at 16 makes no visible jump.
        phase = (phase + 1) % 16;
    } else {
        pen.setStyle(Qt::DashLine);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawRect() reaches one pixel beyond the given size, hence the minus one.
    p.drawRect(QRect(band.topLeft(), QSize(band.width() - 1, band.height() - 1)));
    if (!busy)
        return;

    const QString text = tr("Tracing this area...");
    QFont font = p.font();
    font.setWeight(QFont::Bold);
    p.setFont(font);
    const QRect textBox = p.fontMetrics().boundingRect(text);
    QRectF box(0, 0, textBox.width() + 16, textBox.height() + 10);
    box.moveCenter(QRectF(band).center());
    // Kept inside the view, two pixels from its edges.
    box.moveLeft(std::min(box.left(), width() - 2 - box.width()));
    box.moveTop(std::min(box.top(), height() - 2 - box.height()));
    // Applied after the right and bottom limits, so in a view too small for the label its left and
    // top edges win.
    box.moveLeft(std::max(box.left(), 2.0));
    box.moveTop(std::max(box.top(), 2.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 180, 230));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}
