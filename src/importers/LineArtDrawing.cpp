// The line drawing of the line-art dialog: reading its strokes, thinning them
// on a grid of the chosen spacing, and writing any subset out again.
#include "importers/LineArtDrawing.h"

#include "importers/SvgInputGuard.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Only the ASCII digits count, since the code below subtracts u'0' and hands the text to
// from_chars; QChar::isDigit would also let in the digits of other scripts.
bool artDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Stands in for the word boundary of the pattern at nextPath: a name that merely begins with
// "path" and an attribute that merely ends in "d", such as "id", are told apart by it.
bool artWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool artSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The numbers of a path's data as the pattern [-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?
// finds them, left to right. False when one of them is not a finite double.
bool readNumbers(QStringView d, std::vector<double>* out)
{
    out->clear();
    const qsizetype n = d.size();
    char buf[64];
    std::string big;
    qsizetype i = 0;
    // In each round j stands after the sign, k after the whole digits and end after the number, or
    // at -1 when there is none.
    while (i < n) {
        qsizetype j = i;
        if (d[j] == u'-' || d[j] == u'+')
            ++j;
        qsizetype k = j;
        while (k < n && artDigit(d[k]))
            ++k;
        qsizetype end = -1;
        // A point belongs to the number only when a digit follows. So "1.5.25" gives 1.5 and .25,
        // and "7." gives 7 with the point passed over in the next round.
        if (k + 1 < n && d[k] == u'.' && artDigit(d[k + 1])) {
            end = k + 1;
            while (end < n && artDigit(d[end]))
                ++end;
        } else if (k > j) {
            end = k;
        }
        // Command letters, separators and lone signs are stepped over one character at a time, so
        // "--5" still gives -5.
        if (end < 0) {
            ++i;
            continue;
        }
        // The exponent is taken only with a digit behind it. Otherwise the number ends before the
        // "e", which is then skipped like a command letter.
        if (end < n && (d[end] == u'e' || d[end] == u'E')) {
            qsizetype e = end + 1;
            if (e < n && (d[e] == u'-' || d[e] == u'+'))
                ++e;
            if (e < n && artDigit(d[e])) {
                while (e < n && artDigit(d[e]))
                    ++e;
                end = e;
            }
        }
        // Most numbers are a few digits with a point: the digits as one
        // integer under 2^53 divided by an exact power of ten is the correctly
        // rounded value, as from_chars would give.
        {
            static constexpr double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                               1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            qint64 mantissa = 0;
            int digits = 0, decimals = 0;
            bool simple = true, point = false;
            // Starts after the sign. For "-12.50" the mantissa becomes 1250 with 2 decimals,
            // giving 12.5, negated at the end. An exponent or a sixteenth digit, leading zeros
            // included, leaves the number to from_chars; the limit of 15 also keeps decimals
            // within the table.
            for (qsizetype c = j; c < end; ++c) {
                const char16_t ch = d[c].unicode();
                if (ch == u'.') {
                    point = true;
                    continue;
                }
                if (ch < u'0' || ch > u'9' || ++digits > 15) {
                    simple = false;
                    break;
                }
                mantissa = mantissa * 10 + (ch - u'0');
                decimals += point;
            }
            if (simple) {
                const double v = double(mantissa) / pow10[decimals];
                out->push_back(d[i] == u'-' ? -v : v);
                i = end;
                continue;
            }
        }
        // from_chars takes no plus sign.
        const qsizetype from = d[i] == u'+' ? i + 1 : i;
        const qsizetype len = end - from;
        const char* text = buf;
        // from_chars takes an end pointer, so no terminator is written. The scan let only ASCII
        // through, so narrowing to char loses nothing.
        if (len < qsizetype(sizeof buf)) {
            for (qsizetype c = 0; c < len; ++c)
                buf[c] = char(d[from + c].unicode());
        } else {
            big.resize(size_t(len));
            for (qsizetype c = 0; c < len; ++c)
                big[size_t(c)] = char(d[from + c].unicode());
            text = big.data();
        }
        double v = 0;
        const auto r = std::from_chars(text, text + len, v);
        // One number out of range, such as 1e999, fails the whole list, and loadFromText then
        // skips that stroke; leaving out just the number would shift the x and y pairs after it.
        if (r.ec != std::errc() || !std::isfinite(v))
            return false;
        out->push_back(v);
        i = end;
    }
    return true;
}

// The next self-closing path element with a double-quoted "d" at or after
// `from`, as <path\b[^>]*\bd\s*=\s*"([^"]*)"[^>]*/> finds it: its extent and
// the extent of the data. False when there is none.
bool nextPath(QStringView s, qsizetype from, qsizetype* start, qsizetype* stop, qsizetype* dStart,
              qsizetype* dStop)
{
    const QLatin1StringView open("<path");
    for (qsizetype p = s.indexOf(open, from); p >= 0; p = s.indexOf(open, p + 1)) {
        const qsizetype after = p + open.size();
        if (after >= s.size() || artWordChar(s[after]))
            continue;
        // The attribute has to begin before the first closing bracket, but its quoted value may
        // run past it, so the searches for the quotes go over the whole text.
        qsizetype firstGt = s.indexOf(u'>', after);
        if (firstGt < 0)
            firstGt = s.size();
        // The greedy run before the attribute backs off from the end, so the
        // last "d" that gives a whole match wins: every one is tried.
        bool found = false;
        // Cut from the start of the text, so that positions in tag and in s are the same.
        const QStringView tag = s.first(firstGt);
        for (qsizetype q = tag.indexOf(u'd', after); q >= 0; q = tag.indexOf(u'd', q + 1)) {
            if (artWordChar(s[q - 1]))
                continue;
            qsizetype e = q + 1;
            while (e < s.size() && artSpace(s[e]))
                ++e;
            if (e >= s.size() || s[e] != u'=')
                continue;
            ++e;
            while (e < s.size() && artSpace(s[e]))
                ++e;
            if (e >= s.size() || s[e] != u'"')
                continue;
            const qsizetype valueStart = e + 1;
            const qsizetype valueEnd = s.indexOf(u'"', valueStart);
            if (valueEnd < 0)
                continue;
            // The first closing bracket after the value must follow a slash directly. An element
            // closed by a separate end tag is not taken.
            const qsizetype gt = s.indexOf(u'>', valueEnd + 1);
            if (gt < 0 || s[gt - 1] != u'/' || gt - 1 < valueEnd + 1)
                continue;
            *start = p;
            *stop = gt + 1;
            *dStart = valueStart;
            *dStop = valueEnd;
            // No break here: a later match overwrites the four positions.
            found = true;
        }
        if (found)
            return true;
    }
    return false;
}

// The column fills the upper 32 bits and the row the lower. With sep 4, the point (9, -1) falls in
// column 2, row -1. The row passes through quint32 so that its sign does not spread over the
// column bits. floor, unlike a plain cast, keeps the cells on either side of zero apart. The
// spacing must be above zero, which keep checks first.
quint64 cellKey(double x, double y, double sep)
{
    // Held to 32 bits a side: points lie within a few view boxes, but a tiny
    // spacing could still take a column past them.
    constexpr double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    const qint32 col = qint32(std::clamp(std::floor(x / sep), lo, hi));
    const qint32 row = qint32(std::clamp(std::floor(y / sep), lo, hi));
    return quint64(quint32(col)) << 32 | quint64(quint32(row));
}

} // namespace

bool LineArtDrawing::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = SvgInputGuard::readAtMost(file, SvgInputGuard::MaxFileBytes);
    if (bytes.size() > SvgInputGuard::MaxFileBytes)
        return false;
    // Read as text: line ends as "\n" (the device's own text mode is far
    // slower on a file of this size).
    if (bytes.contains('\r'))
        bytes.replace("\r\n", "\n");
    return loadFromText(QString::fromUtf8(bytes));
}

bool LineArtDrawing::loadFromText(const QString& text)
{
    const qsizetype svgAt = text.indexOf(QLatin1StringView("<svg"));
    if (svgAt < 0)
        return false;
    const qsizetype gt = text.indexOf(u'>', svgAt);
    if (gt < 0)
        return false;
    // Everything up to the end of the opening tag is kept word for word, and build writes it back.
    // Of what follows, only the path elements taken below are kept.
    head = text.left(gt + 1);
    tail = QStringLiteral("\n</svg>\n");

    static const QRegularExpression viewBox(QStringLiteral(
        "viewBox\\s*=\\s*[\"']\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)"));
    const QRegularExpressionMatch m = viewBox.match(head);
    if (m.hasMatch()) {
        width = m.captured(3).toDouble();
        height = m.captured(4).toDouble();
    }
    // Written as negations so that NaN fails too. A size that is absent, zero or unreadable, in
    // either direction, replaces both with 1024.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        width = height = 1024;

    // For a width of 1000 this allows x from -4000 to 5000. The limits are measured from 0, not
    // from the origin given in the view box.
    const double xLo = -4 * width, xHi = 5 * width, yLo = -4 * height, yHi = 5 * height;
    std::vector<double> numbers;
    qsizetype at = 0, start = 0, stop = 0, dStart = 0, dStop = 0;
    const QStringView s(text);
    while (nextPath(s, at, &start, &stop, &dStart, &dStop)) {
        // Moved on before any of the skips below, or a rejected element would be found again
        // without end.
        at = stop;
        if (!readNumbers(s.mid(dStart, dStop - dStart), &numbers))
            continue;
        // Fewer than four numbers make fewer than two points, so there is no segment to measure or
        // to place in the grid.
        if (numbers.size() < 4)
            continue;
        Stroke stroke;
        stroke.points.reserve(qsizetype(numbers.size() / 2));
        bool inside = true;
        // The bound drops an unpaired last number.
        for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
            const double x = numbers[i], y = numbers[i + 1];
            if (x < xLo || x > xHi || y < yLo || y > yHi) {
                inside = false;
                break;
            }
            if (!stroke.points.isEmpty()) {
                // sqrt, not hypot: a drawing has a million of these, and
                // coordinates this close to the view box cannot overflow.
                const double dx = x - stroke.points.last().x(), dy = y - stroke.points.last().y();
                stroke.length += std::sqrt(dx * dx + dy * dy);
            }
            stroke.points.append(QPointF(x, y));
        }
        // One point outside the limits drops the stroke whole, not just the part beyond them.
        if (!inside)
            continue;
        stroke.element = s.mid(start, stop - start).toString();
        strokes.append(std::move(stroke));
    }
    return !strokes.isEmpty();
}

// The index is stored before the checks, so on failure it holds the present stroke count. Only
// strokes are taken over; this drawing keeps its own head and size.
bool LineArtDrawing::appendFrom(const LineArtDrawing& other, int* firstNew)
{
    if (firstNew)
        *firstNew = int(strokes.size());
    if (other.strokes.isEmpty() || !(width > 0) || !(height > 0) || !(std::abs(width - other.width) <= 0.5) ||
        !(std::abs(height - other.height) <= 0.5))
        return false;
    strokes.append(other.strokes);
    return true;
}

// n counts the strokes to remove, not those to leave: of 10 strokes, truncate(3) leaves 7. This
// can undo an appendFrom that added 3.
void LineArtDrawing::truncate(int n)
{
    if (n <= 0)
        return;
    if (n >= strokes.size())
        strokes.clear();
    else
        strokes.resize(strokes.size() - n);
}

bool LineArtDrawing::strokeMostlyIn(int index, const QRectF& rect) const
{
    if (index < 0 || index >= strokes.size() || strokes[index].points.isEmpty())
        return false;
    const QList<QPointF>& pts = strokes[index].points;
    qsizetype inside = 0;
    for (const QPointF& p : pts)
        if (p.x() >= rect.left() && p.x() <= rect.right() && p.y() >= rect.top() && p.y() <= rect.bottom())
            ++inside;
    // Exactly half is not enough: of 4 points, 2 inside give false and 3 give true. Points are
    // counted, not length, so a densely drawn part weighs more.
    return pts.size() < 2 * inside;
}

void LineArtDrawing::_cells(const Stroke& stroke, double sep, std::vector<quint64>* out) const
{
    out->clear();
    const QList<QPointF>& pts = stroke.points;
    if (pts.size() < 2)
        return;
    const double half = sep / 2;
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        const QPointF a = pts[i], b = pts[i + 1];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double len = std::sqrt(dx * dx + dy * dy);
        // Samples lie about half a cell apart: a segment of 10 at spacing 4 gets 5 steps of 2. A
        // segment shorter than one cell is sampled at its two ends only.
        const double steps = std::floor(len / half);
        // The bound is applied while the value is still a double, as a huge quotient would not fit
        // an int.
        int k = steps < 2 ? 1 : int(std::min(steps, double(MaxSamplesPerSegment)));
        for (int t = 0; t <= k; ++t) {
            const double f = double(t) / k;
            out->push_back(cellKey(a.x() + f * (b.x() - a.x()), a.y() + f * (b.y() - a.y()), sep));
        }
    }
    // Joints and close samples give the same cell repeatedly. Sorting brings equal keys together
    // for unique, and keep needs each cell once for its share to be right.
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
}

QList<int> LineArtDrawing::keep(double sep) const
{
    return keep(sep, QRectF(), {});
}

QList<int> LineArtDrawing::keep(double sep, const QRectF& region) const
{
    return keep(sep, region, {});
}

QList<int> LineArtDrawing::keep(double sep, const QRectF& region, const QSet<int>& removed) const
{
    QList<int> candidates;
    for (int i = 0; i < strokes.size(); ++i)
        if (!removed.contains(i))
            candidates.append(i);
    // Without a usable spacing nothing is thinned: every stroke not removed stays.
    if (!(sep > 0) || !std::isfinite(sep))
        return candidates;
    // An empty rectangle, as the shortest overload passes, means the whole drawing.
    const bool useRegion = region.width() > 0 && region.height() > 0;
    // Longest first, so that short strokes give way to long ones. The stable sort leaves strokes
    // of equal length in drawing order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [this](int a, int b) { return strokes[a].length > strokes[b].length; });

    std::unordered_set<quint64> occupied;
    std::vector<quint64> cells;
    QList<int> kept;
    QList<int> judged;
    // Strokes outside the region take their cells before any inside is judged, so even a long
    // stroke inside yields to a short neighbour outside.
    if (useRegion) {
        for (int i : candidates) {
            if (strokeMostlyIn(i, region)) {
                judged.append(i);
                continue;
            }
            kept.append(i);
            _cells(strokes[i], sep, &cells);
            occupied.insert(cells.begin(), cells.end());
        }
    } else {
        judged = candidates;
    }
    for (int i : judged) {
        _cells(strokes[i], sep, &cells);
        size_t taken = 0;
        for (quint64 c : cells)
            taken += occupied.count(c);
        // Of 10 cells, 5 taken keep the stroke and 6 drop it. A dropped stroke claims no cells, so
        // it cannot push out a later one.
        if (double(taken) > 0.55 * double(cells.size()))
            continue;
        occupied.insert(cells.begin(), cells.end());
        kept.append(i);
    }
    // Back from length order to drawing order, so that build writes the strokes in their first
    // sequence.
    std::sort(kept.begin(), kept.end());
    return kept;
}

// The indices are used unchecked and must lie within strokes; a list from keep no longer fits once
// truncate has shortened the drawing.
QString LineArtDrawing::build(const QList<int>& indices) const
{
    // Head, tail, and one line end after the head and after each element: the exact length, so the
    // text is allocated once.
    qsizetype size = head.size() + tail.size() + 1;
    for (int i : indices)
        size += strokes[i].element.size() + 1;
    QString out;
    out.reserve(size);
    out += head;
    out += u'\n';
    for (int i : indices) {
        out += strokes[i].element;
        out += u'\n';
    }
    out += tail;
    return out;
}

// With a height of 1000 on a 10 inch board, 0.25 inches are 25 units. The 0 returned for a missing
// size makes keep leave every stroke in place.
double LineArtDrawing::pixelsForInches(double inches, double boardInches) const
{
    if (boardInches <= 0 || height <= 0)
        return 0;
    return inches / boardInches * height;
}
