// The clean-up dialog's view: the preview image, placement, painting, and
// the mouse and keys that click the wand, zoom and pan.
#include "patterns/dialogs/CleanupView.h"

#include "patterns/Pattern.h"
#include "patterns/dialogs/PatternCleanupDialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

CleanupView::CleanupView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(420, 420);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void CleanupView::showPattern(const Pattern& pattern, const QList<unsigned char>& selection)
{
    const int w = pattern.width();
    const int h = pattern.height();
    // Zoom and pan survive a redraw of the same size, so a changed selection or relief does not
    // move the view.
    if (w != m_w || h != m_h) {
        m_zoom = 1.0;
        m_panX = m_panY = 0;
    }
    m_w = w;
    m_h = h;
    const Pattern::Data* body = pattern.body;
    if (!body || !body->grid || w <= 0 || h <= 0) {
        m_image = QImage();
        update();
        return;
    }
    // Every c-th cell, so that the longer side stays within the limit.
    const int c = (std::max(w, h) + MaxPreviewSide - 1) / MaxPreviewSide;
    // Rounded up so the last partial step is kept: 10 cells at c = 3 give 4 pixels, sampling cells
    // 0, 3, 6 and 9, which never passes the edge.
    const int iw = (w + c - 1) / c;
    const int ih = (h + c - 1) / c;
    // Only a full-size, unreduced grid can be indexed by y * w + x; other bodies are read through
    // cell().
    const bool plain = !body->isReduced() && body->gridWidth == w && body->gridHeight == h;
    auto height = [&](int x, int y) {
        return plain ? body->grid[static_cast<long long>(y) * w + x] : body->cell(x, y);
    };
    // The grey scale reads the whole grid's peak, not just the sampled cells;
    // a reduced body only offers the sampled ones.
    float top = 0;
    if (plain) {
        const long long cells = static_cast<long long>(w) * h;
        for (long long k = 0; k < cells; ++k)
            top = std::max(top, body->grid[k]);
    } else {
        for (int i = 0; i < ih; ++i) {
            for (int j = 0; j < iw; ++j)
                top = std::max(top, height(c * j, c * i));
        }
    }
    // A flat pattern has no positive height, and 1.0 keeps the division below valid.
    const double peak = top > 0 ? top : 1.0;
    // A selection that does not match the pattern cell for cell is left out instead of being read
    // out of bounds.
    const bool withSelection = selection.size() == static_cast<qsizetype>(w) * h;

    QImage image(iw, ih, QImage::Format_RGB32);
    for (int i = 0; i < ih; ++i) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
        for (int j = 0; j < iw; ++j) {
            const int x = c * j;
            const int y = c * i;
            const float v = height(x, y);
            int r, g, b;
            if (v > 0) {
                // Maps heights above zero to greys from 40 to 255: the peak gives 255, half the
                // peak 147. Zero and below show the checkerboard, whose squares are 8 preview
                // pixels wide.
                r = g = b = static_cast<int>(std::trunc(v * 215.0 / peak)) + 40;
            } else if ((j / 8 + i / 8) % 2) {
                r = 0x2A, g = 0x2A, b = 0x30;
            } else {
                r = 0x1E, g = 0x1E, b = 0x24;
            }
            // Tints towards red while keeping the relief readable: grey 147 becomes 201, 73, 73.
            if (withSelection && selection[static_cast<qsizetype>(y) * w + x]) {
                r = (r + 255) / 2;
                g /= 2;
                b /= 2;
            }
            line[j] = qRgb(r, g, b);
        }
    }
    m_image = image;
    update();
}

QSizeF CleanupView::fitted() const
{
    if (m_w <= 0 || m_h <= 0)
        return QSizeF(0, 0);
    // The smaller ratio keeps the proportions and leaves a pixel free on each side. An 840 x 420
    // pattern in a 422 x 422 view gets s = 0.5 and so 420 x 210. Cells are measured, not preview
    // pixels, so the sampling step has no effect on the size.
    const double s = std::min((width() - 2.0) / m_w, (height() - 2.0) / m_h);
    return QSizeF(s * m_w, s * m_h);
}

// Where the picture lies in the widget, with the pan as the offset between their centres. Painting
// and clicking both use it, so a click hits the cell that is drawn there.
QRectF CleanupView::placement() const
{
    const QSizeF f = fitted();
    if (f.width() <= 0 || f.height() <= 0)
        return QRectF();
    const QSizeF size = f * m_zoom;
    const QPointF centre(width() / 2.0 + m_panX, height() / 2.0 + m_panY);
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

void CleanupView::fit()
{
    m_zoom = 1.0;
    m_panX = m_panY = 0;
    update();
}

void CleanupView::zoomAt(const QPointF& point, double factor)
{
    const QSizeF f = fitted();
    if (f.width() <= 0 || f.height() <= 0)
        return;
    const double zoom = std::clamp(m_zoom * factor, 1.0, MaxZoom);
    // At either zoom limit nothing changes, so further wheel steps do not shift the picture.
    if (zoom == m_zoom)
        return;
    const double qx = point.x() - width() / 2.0;
    const double qy = point.y() - height() / 2.0;
    // Taken before m_zoom changes. With the mouse 100 right of the centre, no pan and t = 1.25,
    // the pan becomes -25: the point now lies 125 from the picture's centre, still 100 from the
    // widget's.
    const double t = zoom / m_zoom;
    // The point under the mouse stays where it is.
    m_panX = qx - t * (qx - m_panX);
    m_panY = qy - t * (qy - m_panY);
    // Has to be set before clampPan, whose limits grow with the zoom.
    m_zoom = zoom;
    clampPan();
    update();
}

// Keeps part of the picture in view: its near edge can go at most an eighth of the widget past the
// centre. In a view 800 wide, the left edge stops at x = 500.
void CleanupView::clampPan()
{
    const QSizeF f = fitted();
    const double limitX = std::max(0.0, width() / 8.0 + m_zoom * f.width() / 2);
    const double limitY = std::max(0.0, height() / 8.0 + m_zoom * f.height() / 2);
    m_panX = std::clamp(m_panX, -limitX, limitX);
    m_panY = std::clamp(m_panY, -limitY, limitY);
}

void CleanupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x12, 0x10, 0x0F));
    const QRectF target = placement();
    if (!m_image.isNull() && !target.isEmpty()) {
        // Shrinking needs filtering; enlarged cells stay crisp squares.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_image.width() > target.width());
        painter.drawImage(target, m_image);
    }
    // The percentage is relative to the fitted size, so 100% means fitted and is not shown.
    if (m_zoom > 1.0) {
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(QColor(0xAD, 0xAB, 0xAB));
        painter.drawText(QRect(8, height() - 22, 200, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1%").arg(std::lround(m_zoom * 100)));
    }
}

void CleanupView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const QPointF p = event->position();
    if (event->button() == Qt::LeftButton && !m_spaceHeld) {
        const QRectF r = placement();
        if (r.isEmpty() || !r.contains(p) || !m_dialog)
            return;
        // The rectangle's right and bottom edges count as inside, where the fraction reaches 1:
        // with 500 columns that gives 500, clamped to 499.
        const int x = std::clamp(static_cast<int>(m_w * (p.x() - r.left()) / r.width()), 0, m_w - 1);
        const int y = std::clamp(static_cast<int>(m_h * (p.y() - r.top()) / r.height()), 0, m_h - 1);
        const Qt::KeyboardModifiers mods = event->modifiers();
        // Shift wins when it is held together with Ctrl or Alt.
        const int mode =
            mods & Qt::ShiftModifier ? 1 : (mods & (Qt::ControlModifier | Qt::AltModifier) ? 2 : 0);
        m_dialog->wandAt(x, y, mode);
        return;
    }
    // The left button gets here only while Space is held; otherwise the branch above has returned.
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton ||
        event->button() == Qt::LeftButton) {
        m_panning = true;
        m_lastX = p.x();
        m_lastY = p.y();
        setCursor(Qt::ClosedHandCursor);
    }
}

void CleanupView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_panning)
        return;
    const QPointF p = event->position();
    m_panX += p.x() - m_lastX;
    m_panY += p.y() - m_lastY;
    // Follows the mouse even when clampPan holds the picture back, so reversing the drag moves it
    // at once.
    m_lastX = p.x();
    m_lastY = p.y();
    clampPan();
    update();
}

void CleanupView::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_panning)
        return;
    m_panning = false;
    setCursor(m_spaceHeld ? Qt::OpenHandCursor : Qt::CrossCursor);
}

void CleanupView::wheelEvent(QWheelEvent* event)
{
    const int d = event->angleDelta().y();
    if (d == 0)
        return;
    // Equal turns scale by equal factors, so turning back undoes the zoom unless a limit was hit.
    // A usual notch of 120 gives about 1.2.
    zoomAt(event->position(), std::pow(1.0015, d));
}

void CleanupView::keyPressEvent(QKeyEvent* event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Space:
        // Repeats of a held key are swallowed; otherwise they would replace the closed hand during
        // a drag.
        if (!event->isAutoRepeat()) {
            m_spaceHeld = true;
            setCursor(Qt::OpenHandCursor);
        }
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAt(centre, 1.25); return;
    // 0.8 is the inverse of 1.25, so one step out undoes one step in.
    case Qt::Key_Minus: zoomAt(centre, 0.8); return;
    case Qt::Key_0:
    case Qt::Key_Home: fit(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void CleanupView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key also sends repeated releases; only the real one ends the Space mode.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        setCursor(Qt::CrossCursor);
        return;
    }
    QWidget::keyReleaseEvent(event);
}
