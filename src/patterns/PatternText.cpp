// Text and vector reliefs: the text body, the outline's extent and its
// rasterised grid, outline thumbnails, and the standalone text renderer.
#include "patterns/Pattern.h"
#include "patterns/PatternAlloc.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternOutlineProvider.h"

#include "geometry/Path.h"
#include "geometry/Rounding.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float fullHeight = 1048576.0f;
constexpr int largestImageSide = 16379;

// A cubic from the path's current point, in steps of about one cell.
void putCubic(Path& path, const TykMath::Point3d& a, const TykMath::Point3d& b, const TykMath::Point3d& c,
              const TykMath::Point3d& d)
{
    // The length of the control polygon, never less than the curve's own, so steps average one
    // cell or less until the limit of 4096 is met. At least one step is taken, so coinciding
    // points still put the end.
    const double reach = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) +
                         std::hypot(d.x - c.x, d.y - c.y);
    const int n = std::clamp(static_cast<int>(std::ceil(reach)), 1, 4096);
    // Starts at 1: the caller has already put the first point.
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        path.put(w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y, 0);
    }
}

} // namespace

// The resource's initialiser is declared where the macro stands, so it must
// stand outside any namespace.
static void initTextResources()
{
    Q_INIT_RESOURCE(patterns);
}

Pattern::Data::Data(const QString& textIn, const QFont& fontIn, int alignIn, bool invertedIn, int arcIn,
                    RenderMode mode, bool conformIn, const PatternOutline* outline, bool buildGrid)
    : Data(0, 0, nullptr, false)
{
    text = new QString(textIn);
    font = new QFont(fontIn);
    align = alignIn;
    inverted = invertedIn;
    arcDegrees = arcIn;
    renderMode = mode;
    conform = conformIn;
    rise = 0.125f;
    resolution = 128;
    depth = static_cast<int>(fullHeight);
    // Comes last, as initVdata reads inverted. Without an outline the body stays 0 by 0.
    if (outline)
        initVdata(outline, mode, buildGrid);
}

void Pattern::Data::initVdata(const PatternOutline* outline, RenderMode mode, bool buildGrid)
{
    if (!outline)
        return;
    // The outline handed in may be this body's own.
    PatternOutline* fresh = outline->copy();
    fresh->setCenterline(mode == Centerline);
    fresh->update();
    delete vdata;
    vdata = fresh;

    // For Raster this size is provisional: outlineMask replaces it with that of the padded box.
    const TykMath::Rect2d box = vdata->boundingBox();
    const int w = static_cast<int>(box.width());
    const int h = static_cast<int>(box.height());
    if (grid && (w != gridWidth || h != gridHeight) && mode != Raster) {
        // A grid must match the body's size; an outline relief has none.
        std::free(grid);
        grid = nullptr;
    }
    gridWidth = w;
    gridHeight = h;
    depth = static_cast<int>(fullHeight);
    reduceShift = 0;
    profileLow = 0;
    profileHigh = 0;
    if (mode != Raster)
        return;

    // Called even when buildGrid is false, because it also sets gridWidth and gridHeight; they
    // must be read after it.
    const std::vector<uint32_t> codes = outlineMask();
    if (!buildGrid || codes.empty())
        return;
    const int iw = gridWidth;
    const int ih = gridHeight;
    // If the allocation fails, the old grid is still freed and the body becomes 0 by 0, so that no
    // stale cells or size remain.
    float* cells = allocPatternData(iw, ih, "Pattern::Data::initVdata");
    std::free(grid);
    grid = cells;
    profile.clear();
    if (!cells) {
        gridWidth = 0;
        gridHeight = 0;
        return;
    }
    // Both low bits must be set: codes 3 and 7 are inside, 1 and 2 are not.
    auto inside = [&](int x, int y) { return (codes[static_cast<size_t>(y) * iw + x] & 3) == 3; };
    for (int y = 0; y < ih; ++y) {
        float* row = cells + static_cast<long long>(y) * iw;
        for (int x = 0; x < iw; ++x) {
            if (inverted) {
                row[x] = inside(x, y) ? 1.0f : 0.0f;
                continue;
            }
            // The border is cleared before the neighbours are looked at, which keeps the four
            // reads below inside codes.
            if (x == 0 || y == 0 || x == iw - 1 || y == ih - 1) {
                row[x] = 0;
            } else if (inside(x, y)) {
                row[x] = fullHeight;
            } else {
                // A one-cell rim keeps the cut from tearing at the outline.
                const bool touches =
                    inside(x + 1, y) || inside(x, y + 1) || inside(x - 1, y) || inside(x, y - 1);
                row[x] = touches ? 1.0f : 0.0f;
            }
        }
    }
    serial = nextSerial();
}

// Returns one code per cell, row by row, over the outline's box with a margin, and sets the body's
// size to match. On failure it returns nothing and leaves the size alone.
std::vector<uint32_t> Pattern::Data::outlineMask()
{
    if (!vdata)
        return {};
    const TykMath::Rect2d box = vdata->boundingBox().padded(1);
    const TykMath::Rect2di rect(TykMath::Rect2di(box, 0), 3);
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0 || tooManyPatternCells(w, h))
        return {};
    std::vector<uint32_t> codes = vdata->genMask(rect, true);
    // The caller indexes by width and height, so a mask of another length is refused.
    if (codes.size() != static_cast<size_t>(w) * h)
        return {};
    gridWidth = w;
    gridHeight = h;
    return codes;
}

bool Pattern::Data::genOutlineThumbnail(QImage& out, int size) const
{
    if (vdata) {
        if (size <= 0)
            return false;
        out = QImage(size, size, QImage::Format_ARGB32);
        out.fill(0x00FFFFFF);
        QList<Path> paths;
        for (const PatternOutline::Item& item : vdata->items()) {
            // Kinds 0 and 4 draw nothing, kind 3 is a cubic, the rest are straight lines.
            if (item.kind == 0 || item.kind == 4)
                continue;
            Path path(1);
            path.put(item.start.x, item.start.y, 0);
            if (item.kind == 3)
                putCubic(path, item.start, item.control1, item.control2, item.end);
            else
                path.put(item.end.x, item.end.y, 0);
            path.end();
            paths.append(path);
        }
        // An outline with nothing to draw still counts as success and gives a transparent picture.
        if (paths.isEmpty())
            return true;
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool first = true;
        for (const Path& p : paths) {
            const int x1 = TykMath::roundHalfAway(p.minX()), y1 = TykMath::roundHalfAway(p.minY());
            const int x2 = TykMath::roundHalfAway(p.maxX()), y2 = TykMath::roundHalfAway(p.maxY());
            minX = first ? x1 : std::min(minX, x1);
            minY = first ? y1 : std::min(minY, y1);
            maxX = first ? x2 : std::max(maxX, x2);
            maxY = first ? y2 : std::max(maxY, y2);
            first = false;
        }
        // The added 1 keeps the far edge inside and avoids a division by zero for a single point:
        // offsets 0 to 99 at size 128 scale by 1.28, so 99 lands on 126. Each axis has its own
        // factor, so a long text is stretched to fill the square.
        const double sx = static_cast<double>(size) / (maxX - minX + 1);
        const double sy = static_cast<double>(size) / (maxY - minY + 1);
        for (const Path& p : paths) {
            for (const Path::GridPoint& g : p.gridPoints()) {
                // Measured from the outline's corner, so outlines that lie
                // left of or above the origin (glyphs above the baseline) show.
                const int px = static_cast<int>((g.x - minX) * sx);
                const int py = static_cast<int>((g.y - minY) * sy);
                // The corner was rounded, so a point can fall just outside.
                if (px >= 0 && py >= 0 && px < size && py < size)
                    out.setPixel(px, py, 0xFFA0522D);
            }
        }
        return true;
    }
    if (text) {
        // Must run before the picture is loaded; size is not applied to it.
        initTextResources();
        out = QImage(QStringLiteral(":/Text Tool")).convertToFormat(QImage::Format_ARGB32);
        return !out.isNull();
    }
    return false;
}

void Pattern::Data::generateOutline()
{
    if (!text)
        return;
    // Without a provider, or if it returns nothing, the outline the body had stays.
    PatternOutlineProvider* provider = PatternOutlineProvider::installed();
    if (!provider) {
        qWarning("pattern load: no glyph generator -- the text \"%s\" keeps no outline",
                 qUtf8Printable(text->left(40)));
        return;
    }
    const QFont f = font ? *font : QFont();
    // The weight is reduced to two steps: 500 becomes 400, 600 becomes 700.
    const int weight = f.weight() <= 500 ? 400 : 700;
    const QString style = f.italic() ? QStringLiteral("Italic") : QString();
    PatternOutline* outline =
        provider->generateGlyphs(*text, points, f.family(), f.pointSize(), weight, style, f.underline(),
                                 f.strikeOut(), align, arcDegrees);
    if (!outline)
        return;
    delete vdata;
    vdata = outline;
}

Pattern::Pattern(const QString& patternName, const QString& text, const PatternOutline* vdata,
                 const QList<QPoint>& points, const QFont& font, int align, int arcDegrees, RenderMode mode,
                 bool conform)
    : name(patternName), body(new Data(text, font, align, false, arcDegrees, mode, conform, vdata, true))
{
    // The outline handed in stays the caller's, as initVdata copied it; setVdata below takes its
    // outline over instead.
    body->points = points;
}

// Takes ownership of the outline: it is freed at once without a body, copied and freed for Raster,
// and otherwise kept in place of the old one.
void Pattern::setVdata(PatternOutline* vdata)
{
    if (!body) {
        delete vdata;
        return;
    }
    if (body->renderMode == Raster) {
        body->initVdata(vdata, Raster, true);
        delete vdata;
        return;
    }
    // Setting the body's own outline again must not delete it.
    if (vdata != body->vdata) {
        delete body->vdata;
        body->vdata = vdata;
    }
}

bool Pattern::setRenderMode(RenderMode mode)
{
    if (!body)
        return false;
    // Only the mode is recorded; no grid is built or dropped here.
    body->renderMode = mode;
    return true;
}

QImage Pattern::drawText(const QString& textIn, const QFont& font, int align, int charSpacing,
                         int lineSpacing, int arcDegrees)
{
    QString text = textIn;
    text.remove(QLatin1Char('\r'));
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetrics metrics(font);
    const QRect block = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft, text);
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, line.size());
    const int blockH = block.height() + static_cast<int>(lines.size() - 1) * lineSpacing;
    const int blockW = block.width() + static_cast<int>(longest - 1) * charSpacing;
    if (blockW <= 0)
        return QImage();

    // Spacing lies between characters only: five characters at 3 add 12, an empty line adds
    // nothing.
    auto lineWidth = [&](const QString& line) {
        return metrics.horizontalAdvance(line) +
               static_cast<int>(std::max<qsizetype>(line.size() - 1, 0)) * charSpacing;
    };
    int imageW = blockW + 4;
    int imageH = blockH + 4;
    double inner = 0;
    double outer = 0;
    int half = 0;
    const double a = std::abs(arcDegrees) * M_PI / 180;
    if (arcDegrees != 0) {
        // The radius at which blockW fills the angle: 314 pixels over 90 degrees give about 200. A
        // tiny angle gives a huge radius, hence the limit.
        inner = blockW / a;
        if (inner > 1000000)
            return QImage();
        outer = blockH + inner;
        int f;
        // f is how far the ends reach below the centre, negative while the arc is under half a
        // circle. With inner 200, outer 250 and 90 degrees, half is 177 and f is -141, so the
        // image is 359 by 114.
        if (a < M_PI) {
            half = TykMath::roundHalfAway(std::sin(a / 2) * outer);
            f = -TykMath::roundHalfAway(std::cos(a / 2) * inner);
        } else {
            half = TykMath::roundHalfAway(outer);
            f = TykMath::roundHalfAway(std::sin((a - M_PI) / 2) * outer);
        }
        imageW = 2 * half + 1 + 4;
        imageH = TykMath::roundHalfAway(outer) + f + 1 + 4;
    }
    if (imageW > largestImageSide || imageH > largestImageSide || imageH < 1 || imageW < 1)
        return QImage();

    QImage image(imageW, imageH, QImage::Format_ARGB32);
    image.fill(0xFF000000);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int step = metrics.lineSpacing() + lineSpacing;
    if (arcDegrees == 0) {
        // drawText takes the baseline, so the first line starts one ascent below the margin of 2.
        int y = metrics.ascent() + 2;
        for (const QString& line : lines) {
            const int lw = lineWidth(line);
            int x = 2;
            // 132 centres the line, 2 sets it to the right, anything else to the left.
            if (align == 132)
                x = (blockW - lw) / 2 + 2;
            else if (align == 2)
                x = blockW + 2 - lw;
            // Drawn whole, a line keeps the font's kerning; with spacing each character has to be
            // placed singly.
            if (charSpacing == 0) {
                painter.drawText(x, y, line);
            } else {
                for (QChar c : line) {
                    painter.drawText(x, y, QString(c));
                    x += metrics.horizontalAdvance(c) + charSpacing;
                }
            }
            y += step;
        }
        return image;
    }

    // On an arc: each character turns about the centre; a positive angle
    // bends the text over a centre below it, a negative one under a centre above.
    const bool over = arcDegrees > 0;
    const double centreX = (2 * half + 1) / 2 + 2;
    const double centreY = over ? outer + 2 : (imageH - 4) - blockH - 2 - inner;
    // Negative for a negative angle: the line then starts at a positive angle, which is on the
    // left when the text hangs below the centre, and turns back from there.
    const double degreesPerPixel = static_cast<double>(arcDegrees) / blockW;
    double radius = over ? outer - metrics.ascent() : inner + metrics.ascent();
    for (const QString& line : lines) {
        const double span = lineWidth(line) * degreesPerPixel;
        double angle = -arcDegrees / 2.0;
        if (align == 132)
            angle = -span / 2;
        else if (align == 2)
            angle = arcDegrees / 2.0 - span;
        for (QChar c : line) {
            const int advance = metrics.horizontalAdvance(c);
            // Half the advance goes before and half after the character, so that it is turned
            // about its own middle.
            angle += advance / 2.0 * degreesPerPixel;
            painter.save();
            painter.translate(centreX, centreY);
            painter.rotate(angle);
            if (over)
                painter.drawText(QPointF(-advance / 2.0, -radius), QString(c));
            else
                painter.drawText(QPointF(-advance / 2.0, radius), QString(c));
            painter.restore();
            angle += (advance / 2.0 + charSpacing) * degreesPerPixel;
        }
        // Later lines move toward a centre below and away from a centre above, so they read
        // downward either way.
        radius += over ? -step : step;
    }
    return image;
}
