// The program's own mouse cursors, painted at run time into small bitmaps so
// that they stay sharp at every cursor scale.
#include "widgets/Cursors.h"

#include <QColorSpace>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <QtDebug>

#include <cmath>

// Paints the mouse cursors with QPainter and keeps them in global QCursor objects shared by
// pointer. initCursors allocates the objects and calls reloadCursors, which walks the bitmap
// tables; for each entry loadCursor reads the header, runs the paint function on a transparent
// image, enlarges the picture by s_cursorScale and assigns it into the existing object, so held
// pointers stay valid. setCursorScale only stores the factor, and a reloadCursors call must follow
// before it shows. setWidgetCursors hands a cursor down a widget tree and remembers it, so that
// the next call can recognise the children that were following.
QCursor* magCursor = nullptr;
QCursor* magMinusCursor = nullptr;
QCursor* magPlusCursor = nullptr;
QCursor* magZoomCursor = nullptr;
QCursor* mergeCursor = nullptr;
QCursor* badPtrCursor = nullptr;
QCursor* dropperCursor = nullptr;
QCursor* fDiagCursor = nullptr;
QCursor* bDiagCursor = nullptr;
QCursor* horCursor = nullptr;
QCursor* verCursor = nullptr;
QCursor* vertexCursor = nullptr;
QCursor* moveCursor = nullptr;
QCursor* attachCursor = nullptr;
QCursor* myArrowCursor = nullptr;
QCursor* busyCursor = nullptr;
QCursor* myForbiddenCursor = nullptr;
QCursor* crosshairCursor = nullptr;
QCursor* crosshair_plusCursor = nullptr;
QCursor* crosshair_minusCursor = nullptr;
QCursor* magicwandCursor = nullptr;
QCursor* magicwand_plusCursor = nullptr;
QCursor* magicwand_minusCursor = nullptr;
QCursor* filltoolCursor = nullptr;
QCursor* rotateCursor = nullptr;
QCursor* panCursor = nullptr;
QCursor* smallPanCursor = nullptr;
QCursor* queryCursor = nullptr;
QCursor* toggleTangentCursor = nullptr;

namespace {

double s_cursorScale = 1.0;

using PaintFn = void (*)(QPainter&);

// One bitmap: a header line in the usual image-header form (width, height,
// colours, characters per pixel and an optional hot spot) and its painting.
struct CursorBitmap {
    // Points at the global pointer, not at the cursor object: the globals are still null when the
    // table is set up, and loadCursor follows both levels only when it runs.
    QCursor** cursor;
    const char* header;
    PaintFn paint;
};

// Every stroke is drawn twice, wide in white under narrow in black, so the
// cursor stays visible over the dark and the light theme and over any relief.
void outlined(QPainter& p, const QPainterPath& path, bool filled = false, qreal width = 1.6)
{
    // The white pass must not use a brush left on by the caller.
    p.setBrush(Qt::NoBrush);
    // With the default width of 1.6 the white stroke is 4.0 wide, leaving a rim of 1.2 on either
    // side of the black line.
    p.setPen(QPen(Qt::white, width + 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The fill belongs to the second pass: drawPath fills before it strokes, so the white interior
    // cannot cover the black line.
    if (filled)
        p.setBrush(Qt::white);
    p.drawPath(path);
    // paintFill draws its curved handle with its own pen right after such a call, and a brush left
    // on would fill the curve.
    p.setBrush(Qt::NoBrush);
}

QPainterPath arrowPath(qreal x, qreal y, qreal size = 1.0)
{
    // The classic pointer with its tip at (x, y).
    QPainterPath path;
    // Offsets from the tip. At size 1 the shape is 11.5 wide and 19 high; paintArrow's 1.25 makes
    // it 23.75 high, so from y = 4 it ends at 27.75 and still fits a bitmap 32 high.
    const QPointF pts[] = {{0, 0}, {0, 16}, {4, 12.5}, {7, 19}, {9.5, 18}, {6.5, 11.5}, {11.5, 11.5}};
    path.moveTo(x, y);
    for (const QPointF& q : pts)
        path.lineTo(x + q.x() * size, y + q.y() * size);
    path.closeSubpath();
    return path;
}

void pointer(QPainter& p, qreal x, qreal y, qreal size = 1.0)
{
    outlined(p, arrowPath(x, y, size), true, 1.2);
}

// The default arm of 3.5 fits inside the lens of radius 8 and also near the corner: centred at 25,
// the white rim ends at 25 + 3.5 + 2.1 = 30.6 of 32.
void plusSign(QPainter& p, qreal cx, qreal cy, qreal r = 3.5)
{
    QPainterPath path;
    path.moveTo(cx - r, cy);
    path.lineTo(cx + r, cy);
    path.moveTo(cx, cy - r);
    path.lineTo(cx, cy + r);
    outlined(p, path, false, 1.8);
}

void minusSign(QPainter& p, qreal cx, qreal cy, qreal r = 3.5)
{
    QPainterPath path;
    path.moveTo(cx - r, cy);
    path.lineTo(cx + r, cy);
    outlined(p, path, false, 1.8);
}

void magnifier(QPainter& p)
{
    // Lens centred on the hot spot (11, 11), handle to the lower right.
    QPainterPath handle;
    // The handle starts about 9.2 from the lens centre, outside the radius of 8, but its round
    // white cap reaches back inside. The filled lens is therefore painted last and covers that
    // end.
    handle.moveTo(17.5, 17.5);
    handle.lineTo(27, 27);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);
    QPainterPath lens;
    lens.addEllipse(QPointF(11, 11), 8, 8);
    outlined(p, lens, true, 1.8);
}

void paintMag(QPainter& p)
{
    magnifier(p);
}

void paintMagMinus(QPainter& p)
{
    magnifier(p);
    // The sign has to follow the lens, whose white fill would otherwise hide it.
    minusSign(p, 11, 11);
}

void paintMagPlus(QPainter& p)
{
    magnifier(p);
    plusSign(p, 11, 11);
}

void paintMagZoom(QPainter& p)
{
    magnifier(p);
    // Up and down arrowheads: drag vertically to zoom.
    QPainterPath arrows;
    arrows.moveTo(11, 5.5);
    arrows.lineTo(11, 16.5);
    arrows.moveTo(8.5, 8);
    arrows.lineTo(11, 5.5);
    arrows.lineTo(13.5, 8);
    arrows.moveTo(8.5, 14);
    arrows.lineTo(11, 16.5);
    arrows.lineTo(13.5, 14);
    outlined(p, arrows, false, 1.4);
}

void paintMerge(QPainter& p)
{
    pointer(p, 3, 4);
    QPainterPath rings;
    // Both rings share one path, so all the white is laid down before any black. Drawn by two
    // calls, the second ring's white rim would cut through the first where they overlap (centres 5
    // apart, radii 4.5).
    rings.addEllipse(QPointF(20, 24), 4.5, 4.5);
    rings.addEllipse(QPointF(25, 24), 4.5, 4.5);
    outlined(p, rings, false, 1.4);
}

void paintBadPtr(QPainter& p)
{
    pointer(p, 3, 4);
    QPainterPath sign;
    sign.addEllipse(QPointF(23, 24), 5.5, 5.5);
    // The slash ends 3.9 from the centre on each axis, about 5.5 x 0.707, and so stops on the
    // circle.
    sign.moveTo(19.1, 20.1);
    sign.lineTo(26.9, 27.9);
    outlined(p, sign, false, 1.8);
}

void paintDropper(QPainter& p)
{
    // Tip at (8, 22), bulb at the upper right.
    QPainterPath tube;
    // This point is also the hot spot in the cursor's table entry. Nothing in the code links the
    // two, so a change to the drawing must be carried over to the header by hand; the same goes
    // for the other cursors with a hot spot.
    tube.moveTo(8, 22);
    tube.lineTo(10, 17);
    tube.lineTo(19, 8);
    tube.lineTo(22, 11);
    tube.lineTo(13, 20);
    tube.closeSubpath();
    outlined(p, tube, true, 1.4);
    QPainterPath bulb;
    bulb.addEllipse(QPointF(23.5, 6.5), 3.5, 3.5);
    bulb.moveTo(17, 6.5);
    bulb.lineTo(23.5, 13);
    outlined(p, bulb, false, 2.0);
}

void paintVertex(QPainter& p)
{
    // A pointing hand, fingertip at (13, 4).
    QPainterPath hand;
    hand.moveTo(11, 6);
    // A quadratic curve rises only halfway to its control point: from y = 6 with the control at y
    // = 2, the top lies at y = 4, which is the hot spot's row.
    hand.quadTo(13, 2, 15, 6);
    hand.lineTo(15, 14);
    hand.quadTo(17, 12, 19, 14);
    hand.quadTo(21, 12.5, 23, 15);
    hand.quadTo(25, 14, 26, 17);
    hand.lineTo(26, 23);
    hand.quadTo(25, 28, 21, 29);
    hand.lineTo(14, 29);
    hand.quadTo(11, 27, 7, 20);
    hand.quadTo(6.5, 17.5, 9, 18);
    hand.lineTo(11, 20);
    hand.closeSubpath();
    outlined(p, hand, true, 1.3);
    QPainterPath knuckles;
    knuckles.moveTo(19, 14);
    knuckles.lineTo(19, 18);
    knuckles.moveTo(23, 15);
    knuckles.lineTo(23, 19);
    // These lines lie within the white fill of the hand, so they need no white rim.
    p.setPen(QPen(Qt::black, 1.0));
    p.drawPath(knuckles);
}

void paintMove(QPainter& p)
{
    // Four arrowheads around (15, 15).
    QPainterPath cross;
    cross.moveTo(15, 3);
    cross.lineTo(15, 27);
    cross.moveTo(3, 15);
    cross.lineTo(27, 15);
    // Each row is wing, tip, wing, and the tip is one end of a shaft drawn above.
    const QPointF heads[4][3] = {{{11, 7}, {15, 3}, {19, 7}},
                                 {{11, 23}, {15, 27}, {19, 23}},
                                 {{7, 11}, {3, 15}, {7, 19}},
                                 {{23, 11}, {27, 15}, {23, 19}}};
    for (const auto& h : heads) {
        cross.moveTo(h[0]);
        cross.lineTo(h[1]);
        cross.lineTo(h[2]);
    }
    outlined(p, cross, false, 1.8);
}

void paintAttach(QPainter& p)
{
    // An upward arrow with its tip at (15, 6), and a link ring below it.
    QPainterPath arrow;
    arrow.moveTo(15, 6);
    arrow.lineTo(21, 13);
    arrow.lineTo(17, 13);
    arrow.lineTo(17, 21);
    arrow.lineTo(13, 21);
    arrow.lineTo(13, 13);
    arrow.lineTo(9, 13);
    arrow.closeSubpath();
    outlined(p, arrow, true, 1.3);
    QPainterPath ring;
    ring.addRoundedRect(QRectF(10, 23, 10, 6), 3, 3);
    outlined(p, ring, false, 1.4);
}

void paintArrow(QPainter& p)
{
    outlined(p, arrowPath(10, 4, 1.25), true, 1.2);
}

void paintBusy(QPainter& p)
{
    // An hourglass centred near (15, 16).
    QPainterPath glass;
    glass.moveTo(9, 5);
    glass.lineTo(21, 5);
    glass.lineTo(21, 8);
    glass.lineTo(16.5, 16);
    glass.lineTo(21, 24);
    glass.lineTo(21, 27);
    glass.lineTo(9, 27);
    glass.lineTo(9, 24);
    glass.lineTo(13.5, 16);
    glass.lineTo(9, 8);
    glass.closeSubpath();
    outlined(p, glass, true, 1.4);
    QPainterPath sand;
    sand.moveTo(11, 25.5);
    sand.lineTo(15, 21);
    sand.lineTo(19, 25.5);
    sand.closeSubpath();
    // Filled without a stroke, so the sand keeps its exact size inside the glass.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(sand);
    p.setBrush(Qt::NoBrush);
}

void paintForbidden(QPainter& p)
{
    QPainterPath sign;
    sign.addEllipse(QPointF(16, 16), 10, 10);
    sign.moveTo(8.9, 8.9);
    sign.lineTo(23.1, 23.1);
    // outlined always strokes in black, so the red sign makes its own two passes; 6 under 3 leaves
    // a white rim of 1.5.
    p.setPen(QPen(Qt::white, 6));
    p.drawPath(sign);
    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.drawPath(sign);
}

void crosshair(QPainter& p)
{
    // Lines with a gap at the centre so the picked pixel stays visible.
    QPainterPath lines;
    // The arms stop at 13 and resume at 19 on both axes, around (16, 16). The table entries name
    // no hot spot, so Qt takes the middle of the pixmap, 32 / 2 = 16, and the drawing must stay
    // centred there.
    lines.moveTo(16, 3);
    lines.lineTo(16, 13);
    lines.moveTo(16, 19);
    lines.lineTo(16, 29);
    lines.moveTo(3, 16);
    lines.lineTo(13, 16);
    lines.moveTo(19, 16);
    lines.lineTo(29, 16);
    outlined(p, lines, false, 1.2);
}

void paintCrosshair(QPainter& p)
{
    crosshair(p);
}

void paintCrosshairPlus(QPainter& p)
{
    crosshair(p);
    plusSign(p, 25, 25);
}

void paintCrosshairMinus(QPainter& p)
{
    crosshair(p);
    minusSign(p, 25, 25);
}

void wand(QPainter& p)
{
    // A wand from the lower right up to a star around its tip (6, 8).
    QPainterPath stick;
    stick.moveTo(9, 11);
    stick.lineTo(25, 27);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stick);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stick);
    QPainterPath star;
    // Four lines through the tip at 0, 45, 90 and 135 degrees give eight rays of length 5.
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 4;
        star.moveTo(6 + 5 * std::cos(a), 8 + 5 * std::sin(a));
        star.lineTo(6 - 5 * std::cos(a), 8 - 5 * std::sin(a));
    }
    outlined(p, star, false, 1.3);
}

void paintWand(QPainter& p)
{
    wand(p);
}

void paintWandPlus(QPainter& p)
{
    wand(p);
    plusSign(p, 25, 12);
}

void paintWandMinus(QPainter& p)
{
    wand(p);
    minusSign(p, 25, 12);
}

void paintFill(QPainter& p)
{
    // A tipped bucket; the paint drips to the hot spot (2, 20).
    QPainterPath bucket;
    bucket.moveTo(8, 14);
    bucket.lineTo(18, 4);
    bucket.lineTo(28, 14);
    bucket.lineTo(18, 24);
    bucket.closeSubpath();
    outlined(p, bucket, true, 1.4);
    QPainterPath paint;
    paint.moveTo(8, 14);
    paint.quadTo(2, 14, 2, 20);
    paint.quadTo(3, 22, 4, 20);
    paint.lineTo(5, 16);
    outlined(p, paint, false, 1.4);
    QPainterPath handle;
    handle.moveTo(13, 9);
    handle.quadTo(12, 2, 18, 2);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawPath(handle);
}

void paintRotate(QPainter& p)
{
    // A three-quarter circle with an arrowhead, round the centre.
    QPainterPath arc;
    // arcMoveTo comes first because arcTo would otherwise join the path's current position to the
    // arc with a line. Angles run anticlockwise from three o'clock: the arc starts at 90, the top
    // point (16, 6), and a sweep of 270 ends at (26, 16), where the arrowhead has its tip.
    arc.arcMoveTo(QRectF(6, 6, 20, 20), 90);
    arc.arcTo(QRectF(6, 6, 20, 20), 90, 270);
    arc.moveTo(21, 11);
    arc.lineTo(26, 16);
    arc.lineTo(30, 11);
    outlined(p, arc, false, 2.0);
    QPainterPath dot;
    dot.addEllipse(QPointF(16, 16), 1.5, 1.5);
    outlined(p, dot, true, 1.0);
}

void hand(QPainter& p, qreal s)
{
    // An open hand, centred; s shrinks it for the small pan cursor.
    p.save();
    // Moving the centre to the origin and back makes (16, 16) the fixed point of the scaling. With
    // s = 0.7 a fingertip at y = 5 lands at 16 - 11 x 0.7 = 8.3, and the strokes get thinner by
    // the same factor.
    p.translate(16, 16);
    p.scale(s, s);
    p.translate(-16, -16);
    QPainterPath palm;
    palm.addRoundedRect(QRectF(9, 14, 15, 13), 5, 5);
    const qreal fingers[4][2] = {{9.5, 9}, {13.2, 5}, {17, 5}, {20.8, 7}};
    for (const auto& f : fingers)
        palm.addRoundedRect(QRectF(f[0], f[1], 3.4, 14), 1.7, 1.7);
    palm.addRoundedRect(QRectF(4, 15, 9, 3.4), 1.7, 1.7);
    // Fingers, thumb and palm overlap, and the default odd-even rule would turn the overlaps into
    // holes. With the winding rule simplified() merges them into one outline, so no stroke crosses
    // the hand.
    palm.setFillRule(Qt::WindingFill);
    const QPainterPath outline = palm.simplified();
    outlined(p, outline, true, 1.3);
    p.restore();
}

void paintPan(QPainter& p)
{
    hand(p, 1.0);
}
void paintSmallPan(QPainter& p)
{
    hand(p, 0.7);
}

void paintQuery(QPainter& p)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(16, 16), 11, 11);
    outlined(p, circle, true, 1.5);
    QFont f;
    // A size in pixels does not depend on the screen resolution, so the glyph keeps fitting its 22
    // x 22 box.
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(5, 5, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
}

void paintToggleTangent(QPainter& p)
{
    // 16 x 16: a small arc touched by a line, pointing up at (8, 0).
    QPainterPath marks;
    marks.moveTo(8, 0.5);
    marks.lineTo(5, 4);
    marks.moveTo(8, 0.5);
    marks.lineTo(11, 4);
    marks.moveTo(8, 0.5);
    marks.lineTo(8, 7);
    marks.moveTo(2, 8);
    marks.lineTo(14, 8);
    // The negative sweep goes clockwise from the left point (3, 13) over the top to (13, 13). The
    // top of the circle is (8, 8), where it touches the horizontal line.
    marks.arcMoveTo(QRectF(3, 8, 10, 10), 180);
    marks.arcTo(QRectF(3, 8, 10, 10), 180, -180);
    outlined(p, marks, false, 1.2);
}

// The four that fall back to system shapes at scale 1 come last.
const CursorBitmap s_bitmaps[] = {
    {&magCursor, "32 32 3 1 11 11", paintMag},
    {&magMinusCursor, "32 32 3 1 11 11", paintMagMinus},
    {&magPlusCursor, "32 32 3 1 11 11", paintMagPlus},
    {&magZoomCursor, "32 32 3 1 11 11", paintMagZoom},
    {&mergeCursor, "32 32 3 1 3 4", paintMerge},
    {&badPtrCursor, "32 32 4 1 3 4", paintBadPtr},
    {&dropperCursor, "32 32 3 1 8 22", paintDropper},
    {&moveCursor, "32 32 3 1 15 15", paintMove},
    {&attachCursor, "32 32 3 1 15 6", paintAttach},
    {&crosshairCursor, "32 32 3 1", paintCrosshair},
    {&crosshair_plusCursor, "32 32 3 1", paintCrosshairPlus},
    {&crosshair_minusCursor, "32 32 3 1", paintCrosshairMinus},
    {&magicwandCursor, "32 32 3 1 6 8", paintWand},
    {&magicwand_plusCursor, "32 32 3 1 6 8", paintWandPlus},
    {&magicwand_minusCursor, "32 32 3 1 6 8", paintWandMinus},
    {&filltoolCursor, "32 32 3 1 2 20", paintFill},
    {&rotateCursor, "32 32 3 1", paintRotate},
    {&panCursor, "32 32 3 1", paintPan},
    {&smallPanCursor, "32 32 3 1", paintSmallPan},
    {&queryCursor, "32 32 3 1", paintQuery},
    {&toggleTangentCursor, "16 16 3 1 8 0", paintToggleTangent},
};

// Kept apart because reloadCursors loads these only above scale 1. An entry added here also needs
// a place in the system list of initCursors, which allocates its object, and a system shape in the
// other branch of reloadCursors, or it would keep its enlarged picture after a return to scale 1.
const CursorBitmap s_scaledOnly[] = {
    {&myArrowCursor, "32 32 3 1 10 4", paintArrow},
    {&vertexCursor, "32 32 3 1 13 4", paintVertex},
    {&busyCursor, "32 32 4 1 15 16", paintBusy},
    {&myForbiddenCursor, "32 32 3 1 16 16", paintForbidden},
};

// A hot spot of -1 means that the header named none.
struct Header {
    int width = 0, height = 0, hotX = -1, hotY = -1;
};

// Reads the fields by position: "32 32 3 1 11 11" gives size 32 x 32 and hot spot (11, 11), while
// "32 32 3 1" leaves the hot spot at -1. The third and fourth fields are skipped, as painting does
// not depend on them.
Header readHeader(const char* line)
{
    Header h;
    const QStringList parts = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // With fewer than two fields the size stays 0 x 0, which paintBitmap turns into a null pixmap.
    if (parts.size() >= 2) {
        h.width = parts[0].toInt();
        h.height = parts[1].toInt();
    }
    if (parts.size() >= 6) {
        h.hotX = parts[4].toInt();
        h.hotY = parts[5].toInt();
    }
    return h;
}

QPixmap paintBitmap(const Header& h, PaintFn paint)
{
    // loadCursor takes the null pixmap as a sign to leave the cursor object as it was.
    if (h.width <= 0 || h.height <= 0)
        return {};
    QImage image(h.width, h.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // Painting has to be finished before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}

void loadCursor(const CursorBitmap& bitmap)
{
    const Header h = readHeader(bitmap.header);
    QPixmap pixmap = paintBitmap(h, bitmap.paint);
    if (pixmap.isNull())
        return;
    // A negative hot spot is passed on unscaled, so that Qt centres it on the enlarged pixmap.
    // Others grow with the picture: at scale 1.5 the 32 pixel side becomes 48 and a hot spot at 11
    // becomes 16.5, rounded to 17.
    int hotX = h.hotX, hotY = h.hotY;
    if (s_cursorScale > 1.0) {
        pixmap = pixmap.scaled(qRound(h.width * s_cursorScale), qRound(h.height * s_cursorScale),
                               Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (hotX >= 0)
            hotX = qRound(hotX * s_cursorScale);
        if (hotY >= 0)
            hotY = qRound(hotY * s_cursorScale);
    }
    // A colour space on a cursor image has crashed the macOS cursor conversion;
    // cursors are plain sRGB pictures, so it is dropped.
    QImage image = pixmap.toImage();
    if (image.colorSpace().isValid()) {
        qDebug("cursor: pixmap %dx%d arrived with a colour space (format %d) -- clearing it; Qt's CGImage "
               "conversion releases an ICC colour space before CGImageCreate reads it",
               image.width(), image.height(), int(image.format()));
        image.setColorSpace(QColorSpace());
        pixmap = QPixmap::fromImage(image);
    }
    **bitmap.cursor = QCursor(pixmap, hotX, hotY);
}

} // namespace

double cursorScale()
{
    return s_cursorScale;
}

void setCursorScale(double scale)
{
    // For example, 0.5 becomes 1 and 6 becomes 4; the bitmaps are never shrunk.
    const double clamped = qBound(1.0, scale, 4.0);
    if (clamped != s_cursorScale)
        qDebug("cursor scale: %.2f -> %.2f (1.0 ships the 32x32 bitmaps unscaled)", s_cursorScale, clamped);
    s_cursorScale = clamped;
}

void initCursors()
{
    // The null test lets a repeated call keep the existing objects, and with them the pointers
    // that widgets hold. The arrow is a placeholder until reloadCursors paints the bitmap.
    for (const CursorBitmap& b : s_bitmaps) {
        if (!*b.cursor)
            *b.cursor = new QCursor(Qt::ArrowCursor);
    }
    const struct {
        QCursor** cursor;
        Qt::CursorShape shape;
    } system[] = {
        {&fDiagCursor, Qt::SizeFDiagCursor},     {&bDiagCursor, Qt::SizeBDiagCursor},
        {&horCursor, Qt::SizeHorCursor},         {&verCursor, Qt::SizeVerCursor},
        {&vertexCursor, Qt::PointingHandCursor}, {&moveCursor, Qt::SizeAllCursor},
        {&attachCursor, Qt::UpArrowCursor},      {&myArrowCursor, Qt::ArrowCursor},
        {&busyCursor, Qt::WaitCursor},           {&myForbiddenCursor, Qt::ForbiddenCursor},
    };
    // moveCursor and attachCursor already exist from the loop above and are skipped here;
    // reloadCursors gives them their bitmaps.
    for (const auto& s : system) {
        if (!*s.cursor)
            *s.cursor = new QCursor(s.shape);
    }
    // Must come last, since reloadCursors writes through the table's pointers without testing
    // them.
    reloadCursors();
}

void reloadCursors()
{
    // One pointer can stand for the whole set because initCursors allocates all the objects before
    // it calls this function.
    if (!magCursor)
        return; // nothing to reload before initCursors()
    for (const CursorBitmap& b : s_bitmaps)
        loadCursor(b);
    // Both branches assign into the same four objects, so the scale can go up and back down
    // without replacing a pointer.
    if (s_cursorScale > 1.0) {
        for (const CursorBitmap& b : s_scaledOnly)
            loadCursor(b);
    } else {
        *myArrowCursor = QCursor(Qt::ArrowCursor);
        *vertexCursor = QCursor(Qt::PointingHandCursor);
        *busyCursor = QCursor(Qt::WaitCursor);
        *myForbiddenCursor = QCursor(Qt::ForbiddenCursor);
    }
}

namespace {

// The cursor of the last setWidgetCursors call; none before the first.
QCursor* s_widgetCursor = nullptr;

// Above scale 1 myArrowCursor holds a bitmap and no longer reports the arrow shape, so it is
// compared as a whole cursor.
bool isArrow(const QCursor& c)
{
    return c.shape() == Qt::ArrowCursor || (myArrowCursor && c == *myArrowCursor);
}

void giveCursor(QWidget* widget, const QCursor& cursor, const QCursor& previous)
{
    // Set before the children are examined: a child without a cursor of its own reports its
    // parent's, which now equals the new cursor, so it is taken along.
    widget->setCursor(cursor);
    for (QObject* child : widget->children()) {
        // children() also lists layouts and other objects that are not widgets.
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        const QCursor c = w->cursor();
        // Recursion happens only on a match, so a child with a special cursor shields everything
        // beneath it.
        if (isArrow(c) || c == previous || c == cursor)
            giveCursor(w, cursor, previous);
    }
}

} // namespace

// With a null widget or cursor nothing changes and the remembered cursor comes back, which is null
// before the first successful call. Later calls overwrite the same object, so a returned pointer
// stays valid but shows the newest cursor.
const QCursor* setWidgetCursors(QWidget* widget, const QCursor* cursor)
{
    if (!widget || !cursor)
        return s_widgetCursor;
    // Taken before the remembered cursor is overwritten; on the first call the arrow counts as the
    // previous one.
    const QCursor previous = s_widgetCursor ? *s_widgetCursor : QCursor(Qt::ArrowCursor);
    giveCursor(widget, *cursor, previous);
    if (s_widgetCursor)
        *s_widgetCursor = *cursor;
    else
        s_widgetCursor = new QCursor(*cursor);
    return s_widgetCursor;
}
