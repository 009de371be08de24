// Writes the glyph outlines of a text in one font as glyph outline text.
#include "curves/FontGlyph.h"

#include "curves/GlyphRepair.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <climits>

#include <cmath>

namespace {

// Switches read once per process.
bool switchOn(const char* name)
{
    // A variable set to any text turns the switch on, even "0"; one that is unset or empty leaves
    // it off.
    return !qEnvironmentVariableIsEmpty(name);
}

bool logElements()
{
    static const bool on = switchOn("HB_GLYPH_ELEMENTS");
    return on;
}

bool blankMoveTo()
{
    static const bool on = switchOn("HB_SIM_BLANK_MOVETO");
    return on;
}

const char* elementName(QPainterPath::ElementType type)
{
    switch (type) {
    case QPainterPath::MoveToElement: return "MoveTo";
    case QPainterPath::LineToElement: return "LineTo";
    case QPainterPath::CurveToElement: return "CurveTo";
    case QPainterPath::CurveToDataElement: return "CurveData";
    }
    return "?";
}

} // namespace

FontGlyph::FontGlyph(const QList<QPoint>& offsets, const QString& family, int pointSize, int weight,
                     const QString& style, bool underline, bool strikeOut, int alignment, int arcDegrees)
    : m_offsets(offsets), m_alignment(alignment), m_arcDegrees(arcDegrees)
{
    const bool italic = style == QLatin1String("Italic");
    m_font = QFont(family, pointSize, weight, italic);
    m_font.setStyleStrategy(QFont::ForceOutline);
    m_font.setUnderline(underline);
    m_font.setStrikeOut(strikeOut);
    m_rawFont = QRawFont::fromFont(m_font, QFontDatabase::Any);
    // The limit matches familyHasBold(), which accepts weights above 699. The outline is thickened
    // by 4% of the point size: 2.0 for 50 points.
    if (weight >= 700 && !familyHasBold(family)) {
        m_embolden = true;
        m_emboldenWidth = pointSize * 0.04;
    }
    // The stand-in engine reports no pixel size; asking it for its family
    // name reads past an empty list.
    m_renderable = m_rawFont.isValid() && m_rawFont.pixelSize() > 0;
    if (!m_renderable) {
        qWarning("text glyphs: family \"%s\" %dpt is past the sizes the font engines render -- no glyphs",
                 qUtf8Printable(family), pointSize);
        return;
    }
    qDebug("text glyphs: family \"%s\" %dpt weight %d%s -> face \"%s\" \"%s\" weight %d%s",
           qUtf8Printable(family), pointSize, weight, italic ? " italic" : "",
           qUtf8Printable(m_rawFont.familyName()), qUtf8Printable(m_rawFont.styleName()), m_rawFont.weight(),
           m_embolden ? "  [no bold face -- emboldening the outline]" : "");
}

FontGlyph::~FontGlyph() = default;

bool FontGlyph::familyHasBold(const QString& family)
{
    QString name = family;
    // The search starts at the second character, so a name that begins with a bracket is not cut
    // down to nothing. "Sans [Maker]" becomes "Sans".
    const qsizetype bracket = name.indexOf(QLatin1Char('['), 1);
    if (bracket > 0)
        name = name.left(bracket).trimmed();
    const QStringList styles = QFontDatabase::styles(name);
    for (const QString& s : styles) {
        if (QFontDatabase::bold(name, s) || QFontDatabase::weight(name, s) > 699)
            return true;
    }
    return false;
}

QList<int> FontGlyph::glyphCounts(const QString& line) const
{
    QList<int> counts;
    counts.reserve(line.size());
    // Each unit is looked up on its own. glyphs() uses the counts to tell after which glyph a
    // character ends.
    for (QChar unit : line)
        counts.append(static_cast<int>(m_rawFont.glyphIndexesForString(QString(unit)).size()));
    return counts;
}

QString FontGlyph::glyphs(const QList<QString>& lines)
{
    if (!m_renderable)
        return QString();
    // Characters beyond the end of the offset list do not move.
    auto dxAt = [&](qsizetype k) { return k < m_offsets.size() ? m_offsets[k].x() : 0; };

    // Line widths, with the per-character moves of each line's own characters.
    const QFontMetrics metrics(m_font);
    QList<int> widths;
    qsizetype k = 0;
    int widest = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Summed wide: the moves come from the record and may be anything;
        // a line wider than a quarter of the int range is as wide as that.
        qint64 w = metrics.boundingRect(lines[i]).width();
        for (qsizetype j = 0; j < lines[i].size(); ++j)
            w += dxAt(k + j);
        // The offset list has one entry per character and one per line break. For the lines "ab"
        // and "c", the second line starts at entry 3.
        k += lines[i].size() + 1;
        // The clamp keeps the later int arithmetic in range: the difference of two widths is at
        // most half of INT_MAX.
        widths.append(static_cast<int>(std::clamp<qint64>(w, -(INT_MAX / 4), INT_MAX / 4)));
        if (widest < 0 || w > widths[widest])
            widest = static_cast<int>(i);
    }
    int wide = 0;
    int left = 0;
    int middle = 0;
    if (widest >= 0) {
        const QRect box = metrics.boundingRect(lines[widest]);
        wide = widths[widest];
        left = box.left();
        middle = (box.top() + box.bottom()) / 2;
    }

    // The bend on the arc: the widest line becomes an arc of arcDegrees about xMid.
    const double theta = m_arcDegrees * M_PI / 180;
    const double xMid = (left + wide) / 2.0;
    // Text at the height of middle keeps its length along the arc. With a width of 314 and 180
    // degrees, theta is π and that text lies about 100 from the centre of the bend.
    const double radius = m_arcDegrees != 0 && wide != 0 ? wide / theta + middle : 0;
    auto bend = [&](double& x, double& y) {
        if (m_arcDegrees == 0 || wide == 0)
            return;
        // A point at xMid has phi 0 and stays where it is. One half a width to its right turns by
        // half of arcDegrees, so by 90 degrees on a 180 degree arc.
        const double phi = m_arcDegrees * ((x - xMid) / wide) * M_PI / 180;
        const double dy = y - radius;
        x = xMid - std::sin(phi) * dy;
        y = radius + std::cos(phi) * dy;
    };

    QString out;
    QTextStream stream(&out);
    // The stream writes its default six significant digits, so 1234.567 becomes 1234.57.
    auto record = [&](int code, double x, double y) { stream << code << ' ' << x << ' ' << y << '\n'; };

    double penX = 0;
    double penY = 0;
    double lineY = 0;
    double previousDy = 0;
    // The first entry places the whole text; its y is also remembered as the move already
    // contained in penY.
    if (!m_offsets.isEmpty()) {
        penX = m_offsets[0].x();
        penY = m_offsets[0].y();
        lineY = penY;
        previousDy = penY;
    }
    qsizetype t = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        QString word = line;
        word.replace(QLatin1Char(' '), QLatin1Char('_'));
        stream << LineText << " \"" << word << "\"\n";

        // With a widest line of 100 and this one 60, centring shifts by 20 and right alignment by
        // 40. Any code other than left or centre aligns right.
        int shift = 0;
        if (m_alignment == AlignCentre)
            shift = (wide - widths[i]) / 2;
        else if (m_alignment != AlignLeft)
            shift = wide - widths[i];
        penX += shift;
        record(LineStart, penX, lineY);
        penY = lineY;

        // The counts come from single characters and the indexes from the whole line. The loop
        // walks the indexes and uses the counts only to place the character ends.
        const QList<int> counts = glyphCounts(line);
        const QList<quint32> indexes = m_rawFont.glyphIndexesForString(line);
        const QList<QPointF> advances =
            m_rawFont.advancesForGlyphIndexes(indexes, QRawFont::SeparateAdvances);
        int glyphsLeft = counts.isEmpty() ? 0 : counts[0];
        qsizetype c = 0;
        for (qsizetype g = 0; g < indexes.size(); ++g) {
            QPainterPath path = m_rawFont.pathForGlyph(indexes[g]);
            const bool merged = GlyphRepair::repair(path, m_embolden, m_emboldenWidth);
            if (logElements()) {
                const QChar ch = c < line.size() ? line[c] : QLatin1Char(' ');
                qDebug("glyph '%s' (U+%04X, index %u): %d element(s)%s%s", qUtf8Printable(QString(ch)),
                       ch.unicode(), indexes[g], path.elementCount(), path.isEmpty() ? "  EMPTY PATH" : "",
                       merged ? "  [winding-merged]" : "");
                for (int e = 0; e < path.elementCount() && e < 400; ++e) {
                    const QPainterPath::Element el = path.elementAt(e);
                    qDebug("    [%3d] %-9s (%10.3f, %10.3f)", e, elementName(el.type), el.x, el.y);
                }
            }
            // With the switch off, a glyph without an outline, such as a space, adds no contour
            // records but still ends its character and advances the pen.
            if (blankMoveTo() && path.isEmpty())
                record(MoveTo, penX, penY);
            for (int e = 0; e < path.elementCount(); ++e) {
                const QPainterPath::Element el = path.elementAt(e);
                double x = el.x + penX;
                double y = el.y + penY;
                bend(x, y);
                // Qt numbers its path elements 0 to 3 as move, line, curve and curve data, which
                // maps them straight to codes 48 to 51. The record codes must keep that order.
                record(MoveTo + static_cast<int>(el.type), x, y);
            }
            // For a character drawn with two glyphs, the first only lowers the count to 1 and the
            // second writes the end. A count of 0 ends the character at once.
            if (glyphsLeft >= 2) {
                --glyphsLeft;
            } else {
                record(CharEnd, 0, 0);
                ++c;
                glyphsLeft = c < counts.size() ? counts[c] : 0;
                ++t;
                if (t < m_offsets.size()) {
                    // x moves add up and carry on to the rest of the line, while y moves are
                    // measured from the baseline: the previous one is taken out first. Moves of 5
                    // and 5 on a baseline of 100 give 105 both times.
                    penX += m_offsets[t].x();
                    penY = penY - previousDy + m_offsets[t].y();
                    previousDy = m_offsets[t].y();
                }
            }
            // The advance is added after the next character's offset, so that character starts at
            // the sum of both.
            if (g < advances.size()) {
                penX += advances[g].x();
                penY += advances[g].y();
            }
        }

        ++t; // the line break
        if (t < m_offsets.size()) {
            previousDy = m_offsets[t].y();
            lineY = std::trunc(m_offsets[t].y() + penY);
            penX = m_offsets[t].x();
        } else {
            lineY = penY;
        }
        // Written before the ascent is added, so the recorded y lies one ascent above the next
        // line's baseline.
        record(LineEnd, penX, lineY);
        lineY += m_rawFont.ascent();
    }
    stream.flush();
    return out;
}
