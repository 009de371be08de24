// The plaque preview of the picture-carving dialog.
#include "generators/dialogs/PicturePreview.h"

#include "generators/dialogs/Inches.h"
#include "generators/dialogs/PreviewFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Draws the plaque to scale, centred in the widget, and lets the mouse move, resize and zoom the
// picture behind its opening. The placement is kept in inches relative to the picture area;
// scale() and origin() turn it into pixels, and painting and hit testing share pictureRect(), so
// the mouse grabs what is drawn. A press records the starting placement, moves compute from that
// record, and the release ends the drag. Assigning `picture` does not refit by itself;
// fitPicture() does that.
constexpr double PlaqueHandlePx = 10;
constexpr double PlaqueMinimumWidthIn = 0.25;
constexpr double PlaqueWheelFactor = 1.05;

} // namespace

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    setMinimumSize(320, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, moves arrive only while a button is held, and the hover cursors of
    // mouseMoveEvent would never show.
    setMouseTracking(true);
}

double PicturePreview::scale() const
{
    const double boardW = PictureCarving::boardWidthIn(spec);
    const double boardH = PictureCarving::boardHeightIn(spec);
    // The smaller ratio wins, so the board fits both ways. A 12 x 8 in board in a 660 x 630 px
    // widget gives min(600 / 12, 560 / 8) = 50 px per inch. The 0.1 floor keeps a board of no size
    // from dividing by zero.
    return std::min((width() - 60) / std::max(boardW, 0.1), (height() - 70) / std::max(boardH, 0.1));
}

QPointF PicturePreview::origin() const
{
    const double s = scale();
    // When the height limits the scale, the 70 px spare become 41 above and 29 below, and those 29
    // hold the size caption (a 6 px gap and 16 px of text).
    return {(width() - PictureCarving::boardWidthIn(spec) * s) / 2,
            (height() - PictureCarving::boardHeightIn(spec) * s) / 2 + 6};
}

void PicturePreview::setSpec(const PictureCarving::Spec& next)
{
    // Compared before `spec` is overwritten; the new spec must then be stored before fitPicture(),
    // which reads it.
    const bool resized =
        std::abs(next.widthIn - spec.widthIn) > 1e-9 || std::abs(next.heightIn - spec.heightIn) > 1e-9;
    const bool border = std::abs(next.borderIn - spec.borderIn) > 1e-9;
    spec = next;
    if (!picture.isNull() && (resized || border))
        fitPicture();
    update();
}

void PicturePreview::fitPicture()
{
    const QRectF r = PictureCarving::pictureRectIn(spec);
    // With no picture or no area to cover, the placement becomes empty, which also avoids dividing
    // by a zero aspect below.
    if (picture.isNull() || r.width() <= 0 || r.height() <= 0) {
        pictureOffset = QPointF(0, 0);
        pictureSize = QSizeF(0, 0);
        return;
    }
    const double aspect = picture.width() / double(std::max(1, picture.height()));
    // The side that would fall short decides. A square picture on a 10 x 5 in area becomes 10 x 10
    // in, and the offset (0, -2.5) hides 2.5 in above and below.
    if (r.height() > r.width() / aspect)
        pictureSize = QSizeF(aspect * r.height(), r.height());
    else
        pictureSize = QSizeF(r.width(), r.width() / aspect);
    pictureOffset = QPointF((r.width() - pictureSize.width()) / 2, (r.height() - pictureSize.height()) / 2);
}

QRectF PicturePreview::pictureRect() const
{
    const double s = scale();
    const QPointF o = origin();
    const QRectF r = PictureCarving::pictureRectIn(spec);
    return {(r.x() + pictureOffset.x()) * s + o.x(), (r.y() + pictureOffset.y()) * s + o.y(),
            pictureSize.width() * s, pictureSize.height() * s};
}

QPainterPath PicturePreview::plaquePath(bool useInnerShape, double inset) const
{
    QPainterPath path;
    const double s = scale();
    const QPointF o = origin();
    const double support = PictureCarving::supportIn(spec);
    const double w = (spec.widthIn - 2 * inset) * s;
    const double h = (spec.heightIn - 2 * inset) * s;
    // An inset that uses up the plaque, such as 2 in on a 4 in width, gives an empty path, so
    // filling it paints nothing.
    if (w <= 0 || h <= 0)
        return path;
    // The plaque lies inside the board by the support width, hence the shift by support plus
    // inset.
    const QRectF rect(o.x() + (support + inset) * s, o.y() + (support + inset) * s, w, h);
    const PictureCarving::Shape shape = useInnerShape ? spec.innerShape : PictureCarving::outerShape(spec);
    if (shape == PictureCarving::Oval)
        path.addEllipse(rect);
    else
        path.addRect(rect);
    return path;
}

QBrush PicturePreview::woodBrush(const QRectF& rect, double shade) const
{
    QLinearGradient gradient(rect.topLeft(), QPointF(rect.x(), rect.y() + rect.height()));
    // QColor::darker(100) changes nothing, so shade 0 is the plain wood and 0.5 gives 130, a
    // darker one.
    const int factor = 100 + int(60 * shade);
    gradient.setColorAt(0, QColor(184, 122, 62).darker(factor));
    gradient.setColorAt(1, QColor(156, 90, 28).darker(factor));
    return QBrush(gradient);
}

int PicturePreview::cornerAt(const QPointF& point) const
{
    if (picture.isNull())
        return -1;
    const QRectF r = pictureRect();
    int best = -1;
    double bestDistance = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner == 1 || corner == 3;
        const bool bottom = corner >= 2;
        const double hx = right ? r.x() + r.width() - PlaqueHandlePx : r.x();
        const double hy = bottom ? r.y() + r.height() - PlaqueHandlePx : r.y();
        // The grab area reaches 4 px beyond the 10 px handle on each side. Clamping as paintEvent
        // does keeps a handle within reach when the picture's corner lies outside the widget.
        const QRectF square(std::clamp(hx, 0.0, width() - PlaqueHandlePx) - 4,
                            std::clamp(hy, 0.0, height() - PlaqueHandlePx) - 4, 18, 18);
        if (!square.contains(point))
            continue;
        // The true corner decides between overlapping squares.
        const QPointF trueCorner(right ? r.x() + r.width() : r.x(), bottom ? r.y() + r.height() : r.y());
        const double distance = std::hypot(point.x() - trueCorner.x(), point.y() - trueCorner.y());
        if (best < 0 || distance < bestDistance) {
            best = corner;
            bestDistance = distance;
        }
    }
    return best;
}

void PicturePreview::mousePressEvent(QMouseEvent* event)
{
    if (picture.isNull())
        return;
    pressPos = event->position();
    pressOffset = pictureOffset;
    pressSize = pictureSize;
    // Corners are tested before the inside, because the handles lie over the picture and would
    // otherwise start a move.
    const int corner = cornerAt(pressPos);
    if (corner >= 0) {
        dragMode = 2;
        dragCorner = corner;
    } else {
        dragMode = pictureRect().contains(pressPos) ? 1 : 0;
    }
}

void PicturePreview::mouseReleaseEvent(QMouseEvent*)
{
    dragMode = 0;
}

void PicturePreview::mouseDoubleClickEvent(QMouseEvent*)
{
    // Overriding this without calling the base class keeps the second click from going to
    // mousePressEvent, so it starts no drag.
    fitPicture();
    update();
}

void PicturePreview::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (dragMode == 0) {
        const int corner = cornerAt(position);
        if (corner == 0 || corner == 3)
            setCursor(Qt::SizeFDiagCursor);
        else if (corner == 1 || corner == 2)
            setCursor(Qt::SizeBDiagCursor);
        else if (!picture.isNull() && pictureRect().contains(position))
            setCursor(Qt::SizeAllCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    const double s = scale();
    // Measured from the press, not from the last move, so no error builds up over a long drag.
    const QPointF d = (position - pressPos) / s;
    if (dragMode == 1) {
        pictureOffset = pressOffset + d;
        pictureSize = pressSize;
    } else {
        const bool right = dragCorner == 1 || dragCorner == 3;
        const bool bottom = dragCorner >= 2;
        const double pw = pressSize.width();
        const double ph = pressSize.height();
        // Only the horizontal movement drives a resize; the aspect stays.
        const double w = std::max(PlaqueMinimumWidthIn, right ? pw + d.x() : pw - d.x());
        const double h = w / (pw / std::max(ph, 1e-6));
        pictureSize = QSizeF(w, h);
        // The opposite corner stays put. Dragging corner 0 of a 4 x 2 in picture 1 in to the right
        // gives 3 x 1.5 in and moves the offset by (1, 0.5).
        pictureOffset = QPointF(right ? pressOffset.x() : pressOffset.x() + pw - w,
                                bottom ? pressOffset.y() : pressOffset.y() + ph - h);
    }
    update();
}

void PicturePreview::wheelEvent(QWheelEvent* event)
{
    if (picture.isNull())
        return;
    const double factor = event->angleDelta().y() > 0 ? PlaqueWheelFactor : 1 / PlaqueWheelFactor;
    const QSizeF size = pictureSize * factor;
    // Half the size change goes into the offset, so the zoom keeps the picture's centre: 2 in
    // grows to 2.1 in and the offset moves by -0.05 in.
    pictureOffset += QPointF(pictureSize.width() / 2 - size.width() / 2, pictureSize.height() / 2 - size.height() / 2);
    pictureSize = size;
    update();
}

void PicturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double W = width();
    const double H = height();
    // Fills the whole widget, so it has to come before the board.
    paintPreviewFrame(painter, *this);

    const double s = scale();
    const QPointF o = origin();
    const double boardW = PictureCarving::boardWidthIn(spec);
    const double boardH = PictureCarving::boardHeightIn(spec);
    const QRectF board(o.x(), o.y(), boardW * s, boardH * s);
    const double support = PictureCarving::supportIn(spec);
    painter.setPen(Qt::NoPen);
    if (support > 0)
        painter.fillRect(board, woodBrush(board, spec.outerEdge ? 0.5 : 0));
    const QPainterPath plaque = plaquePath(false, 0);
    painter.fillPath(plaque, woodBrush(board, 0));
    // The outline minus its inset copy leaves just the edge band to darken.
    if (spec.outerEdge)
        painter.fillPath(plaque.subtracted(plaquePath(false, PictureCarving::outerProfileWidthIn(spec))),
                         QColor(0, 0, 0, 70));
    const QPainterPath opening = plaquePath(true, spec.borderIn);
    // This band lies outside the opening: a 1 in border with a 0.25 in profile darkens from 0.75
    // to 1 in.
    painter.fillPath(plaquePath(true, spec.borderIn - PictureCarving::innerProfileWidthIn(spec)).subtracted(opening),
                     QColor(0, 0, 0, 90));

    if (picture.isNull()) {
        painter.fillPath(opening, QColor(110, 60, 16));
    } else {
        const QRectF placed = pictureRect();
        painter.save();
        painter.setClipPath(opening);
        painter.drawImage(placed, picture);
        painter.restore();
        // The second pass paints the same picture faintly outside the opening; save and restore
        // keep its clip and opacity off the handles.
        painter.save();
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        painter.setClipPath(outside.subtracted(opening));
        painter.setOpacity(0.18);
        painter.drawImage(placed, picture);
        painter.restore();
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(QColor(0, 0, 0, 140));
        const double xs[] = {placed.x(), placed.x() + placed.width() - PlaqueHandlePx};
        const double ys[] = {placed.y(), placed.y() + placed.height() - PlaqueHandlePx};
        // Bit 0 of the corner number picks right, bit 1 bottom, the numbering cornerAt() uses.
        for (int corner = 0; corner < 4; ++corner)
            painter.drawRect(QRectF(std::clamp(xs[corner & 1], 0.0, W - PlaqueHandlePx),
                                    std::clamp(ys[corner >> 1], 0.0, H - PlaqueHandlePx), PlaqueHandlePx, PlaqueHandlePx));
    }

    // Drawn after the picture so that the line stays visible over it.
    if (spec.cutOut) {
        QPen dashed(QColor(255, 255, 255, 170), 1, Qt::DashLine);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(plaque);
    }

    painter.setPen(QColor(173, 171, 171));
    painter.drawText(QRectF(o.x(), o.y() + boardH * s + 6, boardW * s, 16), Qt::AlignCenter,
                     tr("%1 × %2 in").arg(formatInchesText(spec.widthIn), formatInchesText(spec.heightIn)));
}
