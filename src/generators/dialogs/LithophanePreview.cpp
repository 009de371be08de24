// The backlit panel preview of the lithophane dialog.
#include "generators/dialogs/LithophanePreview.h"

#include "generators/dialogs/PreviewFrame.h"
#include "patterns/Pattern.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Draws the relief as a glowing panel and lets the user move and scale it with the mouse. The
// placement lives in photoRectIn, in inches from the material's top left corner, and is turned
// into pixels through pxPerInch() when painting or hit-testing, so resizing the widget does not
// alter it. setPhoto() renders the relief once into m_image, and fit(), the drag and the wheel
// then change just the rectangle and emit placementChanged(). The picture may hang over the
// material; painting clips it.
constexpr double LithoHandlePx = 10;
constexpr double LithoMinimumWidthIn = 0.25;
constexpr int LithoLongestSide = 700;
// A relief an eighth of an inch deep: the thickness it removes at a cell.
constexpr double LithoReliefDepthIn = 0.125;

} // namespace

LithophanePreview::LithophanePreview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(360, 280);
    // Delivers moves with no button held, which the cursor changes in mouseMoveEvent() need.
    setMouseTracking(true);
}

void LithophanePreview::setMaterial(double widthIn, double heightIn, double borderIn)
{
    // The lower bounds keep pxPerInch() from dividing by zero. The placement is left as it is, so
    // after a size change the picture may lie partly off the material.
    m_width = std::max(widthIn, 0.1);
    m_height = std::max(heightIn, 0.1);
    m_border = std::max(borderIn, 0.0);
    update();
}

void LithophanePreview::setPhoto(const Pattern& picture, bool keepPlacement)
{
    if (!picture.body || picture.width() <= 0 || picture.height() <= 0) {
        m_image = QImage();
        photoRectIn = QRectF(0, 0, 0, 0);
        update();
        return;
    }
    const int pw = picture.width();
    const int ph = picture.height();
    // Long pictures are reduced to 700 pixels and small ones are not enlarged. 1400 x 700 cells
    // give q = 0.5 and a 700 x 350 image, where image row 349 reads cell row 698.
    const double q = std::min(1.0, double(LithoLongestSide) / std::max(pw, ph));
    const int iw = std::max(1, int(pw * q));
    const int ih = std::max(1, int(ph * q));
    // A depth of zero would divide by zero below.
    const double fullScale = picture.body->depth != 0 ? picture.body->depth : 1;
    m_image = QImage(iw, ih, QImage::Format_RGB32);
    for (int j = 0; j < ih; ++j) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(j));
        const int row = std::min(ph - 1, int(j / q));
        for (int i = 0; i < iw; ++i) {
            const int column = std::min(pw - 1, int(i / q));
            // A cell at full depth removes nothing and a cell at 0 removes the whole 0.125 in.
            // Values outside 0 to 0.25 are painted black.
            const double removed = (1 - picture.body->cell(column, row) / fullScale) * LithoReliefDepthIn;
            if (removed < 0 || removed > 0.25) {
                line[i] = qRgb(0, 0, 0);
                continue;
            }
            // The thinner the panel, the brighter it glows.
            const int grey = std::clamp(int((removed * 4 * 0.6 + 0.4) * 255 + 0.5), 0, 255);
            line[i] = qRgb(grey, grey, grey);
        }
    }
    // Set before fit(), which uses it, and taken from the cell counts, since the reduced image has
    // rounded sides.
    m_aspect = pw / double(std::max(ph, 1));
    if (!keepPlacement || photoRectIn.width() <= 0 || photoRectIn.height() <= 0)
        fit();
    update();
}

void LithophanePreview::clearPhoto()
{
    m_image = QImage();
    photoRectIn = QRectF(0, 0, 0, 0);
    update();
}

void LithophanePreview::resetPlacement()
{
    if (!m_image.isNull())
        fit();
}

// Centres the largest placement that keeps the proportions inside the border. On 8 x 10 in with a
// 0.25 border the room is 7.5 x 9.5; an aspect of 0.75 would need a height of 10, so the result is
// 7.125 x 9.5 at (0.4375, 0.25).
void LithophanePreview::fit()
{
    double roomW = m_width - 2 * m_border;
    double roomH = m_height - 2 * m_border;
    // A border wider than half the panel would give a negative room.
    if (!(roomW > 0.1))
        roomW = 0.1;
    if (!(roomH > 0.1))
        roomH = 0.1;
    QSizeF size(roomW, roomW / m_aspect);
    if (size.height() > roomH)
        size = QSizeF(roomH * m_aspect, roomH);
    photoRectIn = QRectF((m_width - size.width()) / 2, (m_height - size.height()) / 2, size.width(), size.height());
    emit placementChanged();
    update();
}

// Leaves 30 pixels on each side and takes the tighter direction: a 460 x 460 widget with an 8 x 10
// panel gets min(50, 40) = 40.
double LithophanePreview::pxPerInch() const
{
    return std::min(std::max(width() - 60, 1) / m_width, std::max(height() - 60, 1) / m_height);
}

QRectF LithophanePreview::materialRectPx() const
{
    const double s = pxPerInch();
    return {(width() - s * m_width) / 2, (height() - s * m_height) / 2, s * m_width, s * m_height};
}

QRectF LithophanePreview::photoRectPx() const
{
    const double s = pxPerInch();
    const QPointF topLeft = materialRectPx().topLeft();
    return {topLeft.x() + s * photoRectIn.x(), topLeft.y() + s * photoRectIn.y(), s * photoRectIn.width(),
            s * photoRectIn.height()};
}

// Handles are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right. Clamping keeps a
// handle in reach when its corner lies outside the widget.
QRectF LithophanePreview::handleRect(int handle) const
{
    const QRectF r = photoRectPx();
    const double x = (handle == 0 || handle == 2) ? r.left() : r.right() - LithoHandlePx;
    const double y = (handle == 0 || handle == 1) ? r.top() : r.bottom() - LithoHandlePx;
    return {std::clamp(x, 0.0, width() - LithoHandlePx), std::clamp(y, 0.0, height() - LithoHandlePx), LithoHandlePx,
            LithoHandlePx};
}

// Squares can overlap: at 40 pixels per inch a picture 0.25 in wide is 10 pixels across, and its
// left and right handles coincide. The nearest corner then wins; -1 means no handle.
int LithophanePreview::handleAt(const QPointF& pos) const
{
    const QRectF r = photoRectPx();
    int best = -1;
    double bestDistance = 0;
    for (int handle = 0; handle < 4; ++handle) {
        if (!handleRect(handle).contains(pos))
            continue;
        // Measured to the true corner, not the clamped square.
        const QPointF corner((handle == 0 || handle == 2) ? r.left() : r.right(),
                             (handle == 0 || handle == 1) ? r.top() : r.bottom());
        const double distance = std::hypot(pos.x() - corner.x(), pos.y() - corner.y());
        if (best < 0 || distance < bestDistance) {
            best = handle;
            bestDistance = distance;
        }
    }
    return best;
}

QPointF LithophanePreview::inches(const QPointF& pos) const
{
    const QPointF rounded(std::round(pos.x()), std::round(pos.y()));
    return (rounded - materialRectPx().topLeft()) / pxPerInch();
}

void LithophanePreview::mousePressEvent(QMouseEvent* event)
{
    if (m_image.isNull())
        return;
    const QPointF pos(std::round(event->position().x()), std::round(event->position().y()));
    // The drag is computed from this starting point and rectangle, so rounding does not add up
    // from move to move.
    m_pressIn = inches(pos);
    m_pressRect = photoRectIn;
    const int handle = handleAt(pos);
    if (handle >= 0) {
        m_dragMode = 2;
        m_dragHandle = handle;
    } else {
        // Mode 0 is no drag, 1 moves the picture and 2 resizes it. Handles are tested first
        // because they lie over the picture.
        m_dragMode = photoRectPx().contains(pos) ? 1 : 0;
    }
}

void LithophanePreview::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos(std::round(event->position().x()), std::round(event->position().y()));
    if (m_dragMode == 0) {
        if (m_image.isNull())
            return;
        const int handle = handleAt(pos);
        if (handle == 0 || handle == 3)
            setCursor(Qt::SizeFDiagCursor);
        else if (handle == 1 || handle == 2)
            setCursor(Qt::SizeBDiagCursor);
        else if (photoRectPx().contains(pos))
            setCursor(Qt::SizeAllCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    const QPointF d = inches(pos) - m_pressIn;
    if (m_dragMode == 1) {
        photoRectIn.moveTopLeft(m_pressRect.topLeft() + d);
    } else {
        const bool left = m_dragHandle == 0 || m_dragHandle == 2;
        const bool top = m_dragHandle == 0 || m_dragHandle == 1;
        const double dx = left ? -d.x() : d.x();
        // The horizontal movement alone sets the size and the height follows from the aspect. With
        // the top left handle, a 4 x 4 square at (1, 1) dragged 1 in right becomes 3 x 3 at (2,
        // 2), so the opposite corner stays at (5, 5).
        const double w = std::max(m_pressRect.width() + dx, LithoMinimumWidthIn);
        const double h = w / m_aspect;
        const double x = left ? m_pressRect.x() + m_pressRect.width() - w : m_pressRect.x();
        const double y = top ? m_pressRect.y() + m_pressRect.height() - h : m_pressRect.y();
        photoRectIn = QRectF(x, y, w, h);
    }
    emit placementChanged();
    update();
}

void LithophanePreview::mouseReleaseEvent(QMouseEvent*)
{
    m_dragMode = 0;
}

void LithophanePreview::wheelEvent(QWheelEvent* event)
{
    const int step = event->angleDelta().y();
    // During a drag the next move would overwrite the wheel's change, since it starts from
    // m_pressRect. An ignored event passes on to the parent.
    if (m_image.isNull() || m_dragMode != 0 || step == 0) {
        event->ignore();
        return;
    }
    // The two factors are inverses, so a step up and a step down cancel out, unless the minimum
    // width steps in.
    const double factor = step > 0 ? 1.05 : 1 / 1.05;
    const QPointF centre = photoRectIn.center();
    const double w = std::max(photoRectIn.width() * factor, LithoMinimumWidthIn);
    const double h = w / m_aspect;
    photoRectIn = QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
    emit placementChanged();
    update();
    event->accept();
}

void LithophanePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPreviewFrame(painter, *this);

    const QRectF material = materialRectPx();
    painter.fillRect(material, QColor(0x66, 0x66, 0x66));
    if (!m_image.isNull()) {
        painter.save();
        // The clip covers just the picture; it is lifted before the handles are drawn, so they
        // show outside the material too.
        painter.setClipRect(material);
        painter.drawImage(photoRectPx(), m_image);
        painter.restore();
    }
    const double s = pxPerInch();
    if (s * m_border > 0) {
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(material.adjusted(s * m_border, s * m_border, -s * m_border, -s * m_border));
    }
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(material);
    if (!m_image.isNull()) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(QColor(0, 0, 0, 140));
        for (int handle = 0; handle < 4; ++handle)
            painter.drawRect(handleRect(handle));
    }
}
