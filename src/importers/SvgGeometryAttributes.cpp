// The SVG attributes that place geometry: transform lists, lengths with units
// and view boxes.
#include "importers/SvgGeometryAttributes.h"

#include "importers/SvgNumberScanner.h"

#include <QString>

#include <cmath>
#include <numbers>

namespace SvgGeometryAttributes {

namespace {

bool isSeparator(QChar c)
{
    return SvgNumberScanner::isSpace(c) || c == u',';
}

// Takes a run of any length, including none, so callers can place it before every number or
// bracket without testing first.
void skipSeparators(SvgNumberScanner& scan)
{
    while (!scan.atEnd() && isSeparator(scan.peek()))
        scan.advance();
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// One transform function's matrix from its arguments, in the parent's
// terms: QTransform maps a point p as p * M, so M = own * parent.
bool function(QStringView name, const double* a, int n, QTransform* out)
{
    // Name and argument count must match together, so a known name with a wrong count, such as
    // rotate with two numbers, ends in the last branch like an unknown name.
    if (name == u"matrix" && n == 6) {
        *out = QTransform(a[0], a[1], a[2], a[3], a[4], a[5]);
    } else if (name == u"translate" && (n == 1 || n == 2)) {
        *out = QTransform::fromTranslate(a[0], n == 2 ? a[1] : 0);
    } else if (name == u"scale" && (n == 1 || n == 2)) {
        *out = QTransform::fromScale(a[0], n == 2 ? a[1] : a[0]);
    } else if (name == u"rotate" && (n == 1 || n == 3)) {
        const double c = std::cos(radians(a[0])), s = std::sin(radians(a[0]));
        // The point (1, 0) goes to (c, s), so a positive angle turns from the x axis towards the y
        // axis. With a centre, that point is moved to the origin, turned about and moved back:
        // rotate(90 10 0) takes (20, 0) to (10, 0), (0, 10) and finally (10, 10).
        const QTransform r(c, s, -s, c, 0, 0);
        if (n == 1)
            *out = r;
        else
            *out = QTransform::fromTranslate(-a[1], -a[2]) * r * QTransform::fromTranslate(a[1], a[2]);
    } else if (name == u"skewX" && n == 1) {
        *out = QTransform(1, 0, std::tan(radians(a[0])), 1, 0, 0);
    } else if (name == u"skewY" && n == 1) {
        *out = QTransform(1, std::tan(radians(a[0])), 0, 1, 0, 0);
    } else {
        return false;
    }
    return true;
}

} // namespace

bool transformList(QStringView text, QTransform* out)
{
    *out = QTransform();
    // Built up apart from the result, so a list that fails halfway leaves the caller with the
    // identity and not with its first functions.
    QTransform total;
    SvgNumberScanner scan(text);
    skipSeparators(scan);
    while (!scan.atEnd()) {
        const qsizetype start = scan.position();
        while (!scan.atEnd() && scan.peek().isLetter())
            scan.advance();
        const QStringView name = text.mid(start, scan.position() - start);
        scan.whiteSpace();
        if (name.isEmpty() || scan.atEnd() || scan.peek() != u'(')
            return false;
        scan.advance();
        double args[6];
        int n = 0;
        while (true) {
            skipSeparators(scan);
            if (scan.atEnd())
                return false;
            if (scan.peek() == u')') {
                scan.advance();
                break;
            }
            bool finite = false;
            // The count is tested before the number is read: a seventh argument fails the list
            // here instead of being written past the end of args.
            if (n == 6 || !scan.number(&args[n], &finite) || !finite)
                return false;
            ++n;
        }
        // For "translate(10) scale(2)" the total is first the move, then scale * move, so x = 1
        // becomes 2 and then 12.
        QTransform f;
        if (!function(name, args, n, &f))
            return false;
        // The list applies right to left: the last function acts first.
        total = f * total;
        skipSeparators(scan);
    }
    if (!total.isAffine())
        return false;
    *out = total;
    return true;
}

bool length(QStringView text, double percentOf, double* out)
{
    *out = 0;
    const QStringView t = text.trimmed();
    SvgNumberScanner scan(t);
    double v = 0;
    bool finite = false;
    if (!scan.number(&v, &finite) || !finite)
        return false;
    const QStringView unit = t.mid(scan.position()).trimmed();
    // Units per one of the written unit: "25.4mm" and "72pt" both give 96, and "50%" of 200 is 50
    // * (200 / 100) = 100. A unit not listed, such as "em", makes the whole length unreadable.
    double k = 0;
    if (unit.isEmpty() || unit == u"px")
        k = 1;
    else if (unit == u"in")
        k = 96;
    else if (unit == u"mm")
        k = 96 / 25.4;
    else if (unit == u"cm")
        k = 96 / 2.54;
    else if (unit == u"pt")
        k = 96.0 / 72;
    else if (unit == u"pc")
        k = 16;
    else if (unit == u"%")
        k = percentOf / 100;
    else
        return false;
    *out = v * k;
    // A finite number can still overflow once multiplied by its unit.
    return std::isfinite(*out);
}

bool viewBox(const QXmlStreamAttributes& attributes, QRectF* out)
{
    const QStringView text = attributes.value(QLatin1StringView("viewBox"));
    SvgNumberScanner scan(text);
    double v[4];
    for (double& x : v) {
        skipSeparators(scan);
        bool finite = false;
        if (!scan.number(&x, &finite) || !finite)
            return false;
    }
    // viewBoxToViewport divides by both sizes, so neither may be zero.
    if (!(v[2] > 0) || !(v[3] > 0))
        return false;
    *out = QRectF(v[0], v[1], v[2], v[3]);
    return true;
}

QTransform viewBoxToViewport(const QRectF& box, QStringView preserveAspectRatio, double x, double y, double width,
                             double height)
{
    double sx = width / box.width(), sy = height / box.height();
    QStringView par = preserveAspectRatio.trimmed();
    if (par.startsWith(u"defer"))
        par = par.mid(5).trimmed();
    // The alignment is the first word; what follows it matters only if it ends in "slice".
    const QStringView align = par.isEmpty() ? QStringView(u"xMidYMid") : par.left(par.indexOf(u' ') < 0 ? par.size() : par.indexOf(u' '));
    const bool slice = par.endsWith(u"slice");
    double tx = x - box.x() * sx, ty = y - box.y() * sy;
    if (align != u"none") {
        // One scale for both axes keeps the proportions: the smaller fits the whole box inside the
        // viewport, the larger covers the viewport.
        const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = s;
        // The room left over on each axis, negative where a sliced box overhangs. A 100 by 50 box
        // at the origin in a 200 by 200 viewport has scales 2 and 4: fitted with s = 2 it leaves
        // freeY = 100, so YMid moves it down by 50; sliced with s = 4, freeX is -200 and xMid
        // moves it left by 100.
        const double freeX = width - box.width() * s, freeY = height - box.height() * s;
        const double fx = align.startsWith(u"xMid") ? 0.5 : (align.startsWith(u"xMax") ? 1.0 : 0.0);
        const double fy = align.endsWith(u"YMid") ? 0.5 : (align.endsWith(u"YMax") ? 1.0 : 0.0);
        tx = x - box.x() * s + fx * freeX;
        ty = y - box.y() * s + fy * freeY;
    }
    return QTransform(sx, 0, 0, sy, tx, ty);
}

// On entry size is the parent's viewport, which percentages are measured against, so it is
// overwritten only after x, y, width and height have been read.
QTransform viewport(const QXmlStreamAttributes& a, bool root, QSizeF* size)
{
    QRectF box;
    const bool hasBox = viewBox(a, &box);
    double x = 0, y = 0, w = 0, h = 0;
    // A length that is missing or unreadable leaves its 0, so the results need no test.
    if (!root) {
        length(a.value(QLatin1StringView("x")), size->width(), &x);
        length(a.value(QLatin1StringView("y")), size->height(), &y);
    }
    const QStringView wt = a.value(QLatin1StringView("width")), ht = a.value(QLatin1StringView("height"));
    // A missing size is the whole of the parent's viewport (of the view box
    // for the root, which has no parent to measure against).
    const double pw = root ? (hasBox ? box.width() : 0) : size->width();
    const double ph = root ? (hasBox ? box.height() : 0) : size->height();
    // A root's percentage has no parent to refer to and counts as missing: width="100%" with a
    // view box 300 wide gives 300.
    if (wt.isEmpty() || !length(wt, pw, &w) || (root && wt.trimmed().endsWith(u'%')))
        w = pw;
    if (ht.isEmpty() || !length(ht, ph, &h) || (root && ht.trimmed().endsWith(u'%')))
        h = ph;
    if (!hasBox) {
        *size = QSizeF(w, h);
        return QTransform::fromTranslate(x, y);
    }
    *size = box.size();
    // A zero or negative size would give a collapsed or mirrored mapping, so the view box's corner
    // is only moved to (x, y), unscaled.
    if (!(w > 0) || !(h > 0))
        return QTransform::fromTranslate(x - box.x(), y - box.y());
    return viewBoxToViewport(box, a.value(QLatin1StringView("preserveAspectRatio")), x, y, w, h);
}

// Looks at the element alone, not its ancestors; a walk that stops at a hidden element thereby
// hides what it holds.
bool notDisplayed(const QXmlStreamAttributes& attributes)
{
    if (attributes.value(QLatin1StringView("display")).trimmed() == u"none")
        return true;
    const QStringView style = attributes.value(QLatin1StringView("style"));
    qsizetype at = 0;
    while ((at = style.indexOf(u"display", at)) >= 0) {
        qsizetype i = at + 7;
        // Moving past the match first lets the search go on after a "display" that no colon
        // follows.
        at = i;
        while (i < style.size() && SvgNumberScanner::isSpace(style[i]))
            ++i;
        if (i >= style.size() || style[i] != u':')
            continue;
        // The last declaration may lack its semicolon; a length of -1 then takes the rest of the
        // style.
        const qsizetype end = style.indexOf(u';', i);
        if (style.mid(i + 1, end < 0 ? -1 : end - i - 1).trimmed() == u"none")
            return true;
    }
    return false;
}

} // namespace SvgGeometryAttributes
