// The image crop widget of the image-to-relief and tracing-image dialogs.
#include "widgets/ImageEdit.h"
#include "geometry/Rounding.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

using TykMath::roundHalfAway;

// Scales a source image to fit the widget and keeps one crop frame over it in display pixels,
// converting to source pixels only when the selection is read or set by size. setImage must run
// first, since it sets the two scale factors that selectedArea, updateSelection and resizeEvent
// rely on. A press picks the control point for the whole drag, each move passes through dragTo,
// and a release clears it. Because the image is drawn at the widget's origin, mouse positions and
// frame coordinates share one system.
constexpr int kMinimumSize = 30;
// How many pixels outside the frame a press still takes hold of it.
constexpr int kGrab = 10;

} // namespace

ImageEdit::ImageEdit(QWidget* parent) : QWidget(parent), m_pen(QColor(255, 255, 0, 255))
{
    m_pen.setStyle(Qt::DashLine);
    m_pen.setWidth(5);
    // Without tracking, moves with no button down would not arrive and the cursor could not change
    // on hover.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Resets the selection to the whole image, or to its centred part when the aspect limits demand
// it. It does not emit areaChanged, so callers read selectedArea afterwards.
bool ImageEdit::setImage(const QImage& image, const QSize& size, double minAspect, double maxAspect)
{
    m_source = image;
    m_minAspect = minAspect;
    m_maxAspect = maxAspect;
    m_display = image.isNull() ? QImage()
                               : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
    m_x1 = 0;
    m_y1 = 0;
    m_x2 = m_display.width();
    m_y2 = m_display.height();
    // Source pixels per display pixel: an image 4000 wide shown 400 wide gives 10. An empty
    // display gets 1, which keeps later divisions valid.
    m_scaleX = m_display.width() > 0 ? double(float(image.width()) / float(m_display.width())) : 1.0;
    m_scaleY = m_display.height() > 0 ? double(float(image.height()) / float(m_display.height())) : 1.0;

    bool untouched = true;
    const int w = m_x2 - m_x1;
    const int h = m_y2 - m_y1;
    if ((minAspect != 0 || maxAspect != 0) && h > 0) {
        const double a = double(w) / double(h);
        if (a < minAspect || a > maxAspect) {
            untouched = false;
            const double target = a > maxAspect ? maxAspect : minAspect;
            // Always narrow the side that is too long, so that the selection
            // stays inside the image whichever side of 1 the limits lie.
            if (a > target) {
                // Height stays and width shrinks about the middle: a 400x200 display with a
                // maximum of 1 gives c = 200 and a frame from 100 to 300.
                const int c = (m_x1 + m_x2) / 2;
                m_x1 = int(c - h * target * 0.5);
                m_x2 = int(c + h * target * 0.5);
            } else if (target > 0) {
                // The same for a tall image: 200x400 with a minimum of 1 keeps the width and takes
                // y from 100 to 300.
                const int c = (m_y1 + m_y2) / 2;
                m_y1 = int(c - w / target * 0.5);
                m_y2 = int(c + w / target * 0.5);
            }
        }
    }
    update();
    return untouched;
}

QRect ImageEdit::selectedArea() const
{
    return QRect(roundHalfAway(m_x1 * m_scaleX), roundHalfAway(m_y1 * m_scaleY),
                 roundHalfAway((m_x2 - m_x1) * m_scaleX), roundHalfAway((m_y2 - m_y1) * m_scaleY));
}

void ImageEdit::updateSelection(int width, int height)
{
    const QRect area = selectedArea();
    // The top-left corner is fixed, so only what lies right of and below it can be given.
    width = qMin(width, m_source.width() - area.left());
    height = qMin(height, m_source.height() - area.top());
    m_x2 = m_x1 + roundHalfAway(width / m_scaleX);
    m_y2 = m_y1 + roundHalfAway(height / m_scaleY);
    // The area sent is recomputed from whole display pixels and can differ from the request: at
    // scale 10 a width of 104 becomes 10 display pixels, reported as 100.
    emit areaChanged(selectedArea());
    update();
}

// The sign depends on the order of the points. Equal y values give infinity or NaN, not a trap, as
// the division is in double.
double ImageEdit::calculateAspect(const QPoint& p1, const QPoint& p2) const
{
    return double(p2.x() - p1.x()) / double(p2.y() - p1.y());
}

Qt::CursorShape ImageEdit::cursorFor(ControlPoint point)
{
    switch (point) {
    case TopLeft:
    case BottomRight: return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft: return Qt::SizeBDiagCursor;
    case Inside: return Qt::SizeAllCursor;
    case LeftEdge:
    case RightEdge: return Qt::SizeHorCursor;
    case TopEdge:
    case BottomEdge: return Qt::SizeVerCursor;
    case None: break;
    }
    return Qt::ArrowCursor;
}

// Sorts the position into one of three columns and three rows and looks the pair up in a table.
// Beyond the grab margin nothing is hit.
ImageEdit::ControlPoint ImageEdit::controlPointAt(const QPoint& pos) const
{
    const int x = pos.x();
    const int y = pos.y();
    if (x < m_x1 - kGrab || x > m_x2 + kGrab || y < m_y1 - kGrab || y > m_y2 + kGrab)
        return None;
    // 0 left/top, 1 middle, 2 right/bottom. A selection narrower than ten
    // pixels has tenths of one pixel.
    auto band = [](int v, int lo, int hi) {
        if (v < lo)
            return 0;
        if (v > hi)
            return 2;
        // The outer tenth on each side belongs to the edge. For a frame from 100 to 300 a tenth is
        // 20, so 119 is still left, 120 to 279 is middle and 280 onwards is right.
        const int tenth = qMax(1, (hi - lo) / 10);
        const int t = (v - lo) / tenth;
        return t == 0 ? 0 : (t >= 9 ? 2 : 1);
    };
    static const ControlPoint table[3][3] = {
        {TopLeft, TopEdge, TopRight},
        {LeftEdge, Inside, RightEdge},
        {BottomLeft, BottomEdge, BottomRight},
    };
    // Rows come from y and columns from x, so the order of the indices matters.
    return table[band(y, m_y1, m_y2)][band(x, m_x1, m_x2)];
}

bool ImageEdit::withinLimits(double aspect) const
{
    if (m_minAspect == 0 && m_maxAspect == 0)
        return true;
    return m_minAspect <= aspect && aspect <= m_maxAspect;
}

// Moves the frame by the distance from m_last to the position. Corner drags keep m_pressAspect,
// side drags change it within the limits, and a drag from inside keeps the size.
void ImageEdit::dragTo(QPoint pos)
{
    const int dw = m_display.width();
    const int dh = m_display.height();
    if (pos.x() < 0)
        pos.setX(0);
    else if (pos.x() > dw)
        pos.setX(dw - 1);
    if (pos.y() < 0)
        pos.setY(0);
    else if (pos.y() > dh)
        pos.setY(dh - 1);
    if (pos == m_last)
        return;

    int dx = pos.x() - m_last.x();
    int dy = pos.y() - m_last.y();
    const double a = m_pressAspect;
    const double k2 = 1.0 / (a * a + 1.0);
    // Both sides must keep the minimum size in display pixels; a resize step that breaks this
    // leaves the frame as it was.
    auto sizeOk = [](int x1, int y1, int x2, int y2) {
        return x2 - x1 >= kMinimumSize && y2 - y1 >= kMinimumSize;
    };

    double X = 0;
    double Y = 0;
    switch (m_active) {
    case TopLeft:
        // X takes a weighted mix of both movements and Y follows from the fixed opposite corner,
        // so width / height stays a. With a = 1 and a frame from 100 to 300 both ways, dx = 10 and
        // dy = 6 give X = 108 and Y = 300 - 192 = 108.
        X = m_x1 + (a * dx + dy) * k2;
        Y = m_y2 - (m_x2 - X) / a;
        if (sizeOk(int(X), int(Y), m_x2, m_y2) && X >= 0 && Y >= 0) {
            m_x1 = int(X);
            m_y1 = int(Y);
        }
        m_last = QPoint(int(X), int(Y));
        break;
    case TopRight:
        // On this diagonal the axes run against each other, so dy is subtracted: upward movement,
        // which is negative, enlarges the frame.
        X = m_x2 + (a * dx - dy) * k2;
        Y = m_y2 - (X - m_x1) / a;
        if (sizeOk(m_x1, int(Y), int(X), m_y2) && X < dw && Y >= 0) {
            m_x2 = int(X);
            m_y1 = int(Y);
        }
        m_last = QPoint(int(X), int(Y));
        break;
    case BottomLeft:
        X = m_x1 + (a * dx - dy) * k2;
        Y = m_y1 + (m_x2 - X) / a;
        if (sizeOk(int(X), m_y1, m_x2, int(Y)) && X >= 0 && Y < dh) {
            m_x1 = int(X);
            m_y2 = int(Y);
        }
        m_last = QPoint(int(X), int(Y));
        break;
    case BottomRight:
        X = m_x2 + (a * dx + dy) * k2;
        Y = m_y1 + (X - m_x1) / a;
        if (sizeOk(m_x1, m_y1, int(X), int(Y)) && X < dw && Y < dh) {
            m_x2 = int(X);
            m_y2 = int(Y);
        }
        m_last = QPoint(int(X), int(Y));
        break;
    case LeftEdge:
    case RightEdge: {
        // Only the horizontal movement counts; the other side stays put and the new proportion has
        // to pass withinLimits.
        X = (m_active == LeftEdge ? m_x1 : m_x2) + dx;
        const int x1 = m_active == LeftEdge ? int(X) : m_x1;
        const int x2 = m_active == RightEdge ? int(X) : m_x2;
        const double aspect = double(x2 - x1) / double(m_y2 - m_y1);
        if (X >= 0 && X < (m_active == RightEdge ? dw : dw + 1) && x2 - x1 >= kMinimumSize &&
            withinLimits(aspect)) {
            m_x1 = x1;
            m_x2 = x2;
            // Keeps the stored proportion in step with the accepted frame.
            m_pressAspect = aspect;
        }
        m_last = QPoint(int(X), m_last.y());
        break;
    }
    case TopEdge:
    case BottomEdge: {
        Y = (m_active == TopEdge ? m_y1 : m_y2) + dy;
        const int y1 = m_active == TopEdge ? int(Y) : m_y1;
        const int y2 = m_active == BottomEdge ? int(Y) : m_y2;
        const double aspect = double(m_x2 - m_x1) / double(y2 - y1);
        if (Y >= 0 && Y < (m_active == BottomEdge ? dh : dh + 1) && y2 - y1 >= kMinimumSize &&
            withinLimits(aspect)) {
            m_y1 = y1;
            m_y2 = y2;
            m_pressAspect = aspect;
        }
        m_last = QPoint(m_last.x(), int(Y));
        break;
    }
    case Inside:
        // The right and bottom limits come first so that the left and top ones win. A frame
        // filling a 400 wide display gets dx = -1 here, which the later check turns back to 0.
        if (m_x2 + dx >= dw)
            dx = dw - m_x2 - 1;
        if (m_y2 + dy >= dh)
            dy = dh - m_y2 - 1;
        if (m_x1 + dx < 0)
            dx = -m_x1;
        if (m_y1 + dy < 0)
            dy = -m_y1;
        m_x1 += dx;
        m_x2 += dx;
        m_y1 += dy;
        m_y2 += dy;
        // Only the movement really applied is added, so the grabbed spot stays under the pointer
        // once it returns from beyond the border.
        m_last += QPoint(dx, dy);
        break;
    case None: break;
    }
    // Sent even when the step was refused, so receivers can get the same area again.
    emit areaChanged(selectedArea());
    update();
}

void ImageEdit::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_last = event->position().toPoint();
    // A frame without height has no proportion, so 1 stands in to avoid dividing by zero.
    m_pressAspect = m_y2 != m_y1 ? double(m_x2 - m_x1) / double(m_y2 - m_y1) : 1.0;
    m_active = controlPointAt(m_last);
}

void ImageEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_pressed) {
        m_active = controlPointAt(pos);
        setCursor(cursorFor(m_active));
        return;
    }
    dragTo(pos);
}

void ImageEdit::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    m_active = None;
    update();
}

void ImageEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_source.isNull())
        return;
    // Saved before setImage overwrites the scales and resets the frame.
    const float oldX = float(m_scaleX);
    const float oldY = float(m_scaleY);
    const int x1 = m_x1, y1 = m_y1, x2 = m_x2, y2 = m_y2;
    setImage(m_source, size(), m_minAspect, m_maxAspect);
    // Old display pixels go through source pixels to new ones: 100 at scale 10 is source 1000,
    // which at scale 5 becomes 200. The clamps absorb rounding beyond the image.
    m_x1 = qMax(0, roundHalfAway(double(x1 * oldX) / m_scaleX));
    m_y1 = qMax(0, roundHalfAway(double(y1 * oldY) / m_scaleY));
    m_x2 = qMin(m_display.width(), roundHalfAway(double(x2 * oldX) / m_scaleX));
    m_y2 = qMin(m_display.height(), roundHalfAway(double(y2 * oldY) / m_scaleY));
}

void ImageEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_display.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.drawImage(0, 0, m_display);
    const QColor window = palette().color(QPalette::Window);
    // The strip to the right takes the full height and the one below only the image's width, so
    // together they fill the rest without overlap.
    p.fillRect(QRect(m_display.width(), 0, width() - m_display.width(), height()), window);
    p.fillRect(QRect(0, m_display.height(), m_display.width(), height() - m_display.height()), window);
    p.setPen(m_pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(m_x1, m_y1, m_x2 - m_x1, m_y2 - m_y1));
}
