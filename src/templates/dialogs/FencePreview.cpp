/*
 * Draws the fence as a row of pointed pickets with one tree laid across them. Each paint reads the
 * specification through a borrowed pointer, so its owner must keep it alive while the widget can
 * paint. The pickets are sized first and their outlines gathered into one path, which then clips
 * the tree that a recursive function draws from the trunk outwards.
 */
#include "templates/dialogs/FencePreview.h"

#include "templates/dialogs/LenSpin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor ink(0x2A, 0x16, 0x08, 220);
const QColor caption(0xAD, 0xAB, 0xAB);

} // namespace

FencePreview::FencePreview(const Fence::Spec* spec, QWidget* parent)
    : QWidget(parent)
    , m_spec(spec)
{
}

// Angles are radians counted anticlockwise from the right, hence the minus for y, which grows
// downwards on screen. Depth falls by one per call, so the recursion ends at 1, where a leaf is
// drawn. Starting at 5, the calls number 1 + 3 + 9 + 18 + 36 = 67, with 36 leaves.
void FencePreview::drawBranch(QPainter& p, int depth, const QPointF& start, double angle, double length, double leaf)
{
    const QPointF end = start + QPointF(std::cos(angle) * length, -std::sin(angle) * length);
    p.setPen(QPen(ink, std::max(0.9 * depth, 1.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(start, end);
    if (depth >= 2) {
        drawBranch(p, depth - 1, end, angle + 0.42, 0.72 * length, leaf);
        drawBranch(p, depth - 1, end, angle - 0.38, 0.7 * length, leaf);
        if (depth >= 4)
            drawBranch(p, depth - 1, end, angle + 0.05, 0.62 * length, leaf);
    }
    if (depth == 1) {
        p.save();
        p.translate(end);
        // QPainter turns clockwise in degrees, so the angle is converted and negated; the leaf
        // then points along its branch.
        p.rotate(-angle * 180 / M_PI);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0, -0.28 * leaf, 1.2 * leaf, 0.56 * leaf));
        p.restore();
    }
}

void FencePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), QColor(0x12, 0x10, 0x0F));
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    p.setPen(dark ? QColor(0x41, 0x40, 0x42) : QColor(0x94, 0xB3, 0xCF));
    p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(caption);
    p.drawText(QRect(10, 8, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, tr("Preview"));

    const Fence::Spec& s = *m_spec;
    if (!(s.heightIn > 0) || !(s.widthIn > 0))
        return;
    const int n = std::max(s.pickets, 1);
    const int g = std::max(s.perBoard, 1);
    // Only the drawing is capped; the caption still gives the full count and length.
    const int shown = std::min(n, MaxShown);

    const double aw = std::max(width() - 80.0, 60.0), ah = std::max(height() - 110.0, 60.0);
    double pw = (aw - 3.0 * (shown - 1)) / shown;
    const double ph = s.heightIn * pw / s.widthIn;
    double dh = ph;
    // Pickets that would be too tall shrink with their proportions kept. Nine pickets of 48 x 4 in
    // across 600 pixels start 64 wide and 768 high; with 384 available they become 32 by 384.
    if (ah < ph) {
        pw *= ah / ph;
        dh = ah;
    }
    const double T = shown * pw + 3.0 * (shown - 1);
    const double tip = std::min(14.0, pw / 2);
    const double x0 = (width() - T) / 2, y0 = (height() - dh) / 2 - 10;
    const double shoulder = y0 + tip, bottom = y0 + dh;

    QLinearGradient wood(0, y0, 0, bottom);
    wood.setColorAt(0, QColor(0xB8, 0x7A, 0x3E));
    wood.setColorAt(1, QColor(0x9C, 0x5A, 0x1C));
    QPainterPath pickets;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < shown; ++i) {
        const double xi = x0 + i * (pw + 3);
        QPainterPath one;
        one.moveTo(xi, shoulder);
        one.lineTo(xi + pw / 2, y0);
        one.lineTo(xi + pw, shoulder);
        one.lineTo(xi + pw, bottom);
        one.lineTo(xi, bottom);
        one.closeSubpath();
        p.fillPath(one, wood);
        // Integer division groups the pickets cut together, and every second group is darkened:
        // with 4 per board, indexes 4 to 7.
        if ((i / g) % 2 == 1)
            p.fillPath(one, QColor(0, 0, 0, 41));
        pickets.addPath(one);
    }

    p.save();
    // Clipping to the pickets leaves the gaps clear; the restore lifts it, or the caption below
    // would be cut away.
    p.setClipPath(pickets);
    const double S = std::min(0.7 * T, 0.9 * (dh - tip));
    const double base = shoulder + ((dh - tip) + S) / 2;
    const double xm = x0 + T / 2;
    p.setPen(QPen(ink, 2));
    p.drawLine(QPointF(xm - 0.35 * S, base), QPointF(xm + 0.35 * S, base));
    drawBranch(p, 5, QPointF(xm, base), M_PI / 2, 0.3 * S, std::max(0.075 * S, 5.0));
    p.restore();

    p.setPen(QPen(caption, 1));
    p.setFont(small);
    const QString label = tr("%1 pickets · %2 in").arg(n).arg(compactLength(Fence::fenceLengthIn(s)));
    const double y = bottom + 22;
    const int k = p.fontMetrics().horizontalAdvance(label) + 12;
    const int half = k / 2;
    p.drawLine(QPointF(x0, y - 5), QPointF(x0, y + 5));
    p.drawLine(QPointF(x0 + T, y - 5), QPointF(x0 + T, y + 5));
    p.drawLine(QPointF(x0, y), QPointF(xm - half, y));
    p.drawLine(QPointF(xm + half, y), QPointF(x0 + T, y));
    p.drawText(QRectF(xm - half, y - 8, k, 16), Qt::AlignCenter, label);
}
