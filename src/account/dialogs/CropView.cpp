/*
 * Shows a picture with everything outside a box darkened and lets the mouse reshape that box. A
 * press picks a mode by hit test and stores the pointer and the box of that moment; while the mode
 * is set, each move works out the box anew from those two, and the release sets the mode back to
 * None, in which moves only change the cursor. Hit testing and painting both take the handle
 * positions from handlePoint, so the squares drawn and the places that react stay together.
 */
#include "account/dialogs/CropView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// hitTest takes the first match, so this order decides where handles overlap. On a box from 0,0 to
// 7,7 each inner point already lies in reach of TopLeft, and Move cannot be hit.
constexpr CropView::ModeEnum Handles[] = {CropView::TopLeft,     CropView::Top,    CropView::TopRight,
                                          CropView::Right,       CropView::BottomRight, CropView::Bottom,
                                          CropView::BottomLeft,  CropView::Left};

} // namespace

CropView::CropView(const QPixmap& pixmap, QWidget* parent) : QWidget(parent), m_pixmap(pixmap)
{
    setFixedSize(pixmap.size());
    // Without tracking, Qt sends moves only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    m_box = rect();
}

QPoint CropView::handlePoint(ModeEnum handle) const
{
    const int midX = (m_box.left() + m_box.right()) / 2;
    const int midY = (m_box.top() + m_box.bottom()) / 2;
    switch (handle) {
    case TopLeft: return m_box.topLeft();
    case Top: return {midX, m_box.top()};
    case TopRight: return m_box.topRight();
    case Right: return {m_box.right(), midY};
    case BottomRight: return m_box.bottomRight();
    case Bottom: return {midX, m_box.bottom()};
    case BottomLeft: return m_box.bottomLeft();
    case Left: return {m_box.left(), midY};
    default: return {};
    }
}

// Each handle reacts in a 16 x 16 square, from 8 before its point to 7 after it. The handles are
// asked before the box itself, so a press just inside an edge resizes where Move would otherwise
// win.
CropView::ModeEnum CropView::hitTest(const QPoint& point) const
{
    for (ModeEnum handle : Handles) {
        const QPoint h = handlePoint(handle);
        if (point.x() >= h.x() - 8 && point.x() <= h.x() + 7 && point.y() >= h.y() - 8 && point.y() <= h.y() + 7)
            return handle;
    }
    return m_box.contains(point) ? Move : None;
}

void CropView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_mode = hitTest(pos);
    if (m_mode == None) {
        // A press outside draws a new box out from here.
        m_box = QRect(pos, pos);
        m_mode = BottomRight;
    }
    m_pressPos = pos;
    m_pressBox = m_box;
    update();
}

void CropView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_mode == None) {
        switch (hitTest(pos)) {
        case Move: setCursor(Qt::SizeAllCursor); break;
        case Top:
        case Bottom: setCursor(Qt::SizeVerCursor); break;
        case Left:
        case Right: setCursor(Qt::SizeHorCursor); break;
        case TopLeft:
        case BottomRight: setCursor(Qt::SizeFDiagCursor); break;
        case TopRight:
        case BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
        default: setCursor(Qt::CrossCursor); break;
        }
        return;
    }
    // Every step starts from the box at the press, so a box pushed past an
    // edge and back within one drag comes back whole.
    const QPoint d = pos - m_pressPos;
    QPoint a = m_pressBox.topLeft();
    QPoint b = m_pressBox.bottomRight();
    switch (m_mode) {
    case Move: a += d; b += d; break;
    case TopLeft: a += d; break;
    case TopRight: a.ry() += d.y(); b.rx() += d.x(); break;
    case BottomRight: b += d; break;
    case BottomLeft: a.rx() += d.x(); b.ry() += d.y(); break;
    case Top: a.ry() += d.y(); break;
    case Bottom: b.ry() += d.y(); break;
    case Left: a.rx() += d.x(); break;
    case Right: b.rx() += d.x(); break;
    default: break;
    }
    // Normalizing lets a corner be dragged across the opposite one. Clipping shortens a box that
    // is moved out: one spanning x 0 to 99 and moved by -30 becomes 0 to 69.
    const QRect box = QRect(a, b).normalized().intersected(rect());
    // A result that is too small is dropped and the last box kept.
    if (box.width() >= MinimumSide && box.height() >= MinimumSide)
        m_box = box;
    update();
}

void CropView::mouseReleaseEvent(QMouseEvent*)
{
    m_mode = None;
}

void CropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(m_box)));
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
    painter.restore();

    QPen dashed(Qt::white, 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // The inset keeps the two-pixel pen inside the box.
    painter.drawRect(m_box.adjusted(1, 1, -2, -2));

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (ModeEnum handle : Handles) {
        const QPoint h = handlePoint(handle);
        // A square that would leave the widget lies against its edge.
        int x = h.x() - 5;
        int y = h.y() - 5;
        if (h.x() <= 4)
            x = 0;
        else if (x + 9 > width() - 1)
            x = width() - 10;
        if (h.y() <= 4)
            y = 0;
        else if (y + 9 > height() - 1)
            y = height() - 10;
        painter.drawRect(QRect(x, y, 10, 10).adjusted(0, 0, -1, -1));
    }
}
