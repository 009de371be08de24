/*
 * Builds a sheet of laser test cells on a board, with one setting varying along the columns,
 * another along the rows, and labels around them. generate() drives it: layout() reserves space in
 * inches, cellSettings() and lagGrid() give the settings and snapped geometry of the cells, and
 * cells and labels then become carvings in one group. Lengths are inches until multiplied by the
 * board's units per inch. Cell geometry is complete before the first carving is made, so a refused
 * sheet leaves the board unchanged.
 */
#include "laser/LaserTestGrid.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "constraints/Vertex.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LaserTestGrid", text);
}

// Whole values are the value plus a half, truncated toward zero.
long long wholeOf(double value)
{
    // 299.6 gives 300, but -2.7 gives -2: this is the nearest whole number just for values from
    // zero up.
    return static_cast<long long>(value + 0.5);
}

// Rounds halves away from zero on both sides, so -2.5 gives -3 where wholeOf() gives -2. Positions
// and lags use it because they may be negative.
long long roundAway(double value)
{
    return static_cast<long long>(std::llround(value));
}

// Spreads the values evenly with both ends included: 10 to 100 in 4 cells gives 10, 40, 70 and
// 100. A single cell gets the start value, which avoids dividing by zero.
double axisValue(double from, double to, int count, int index)
{
    return count >= 2 ? from + index * (to - from) / (count - 1) : from;
}

// The operation's power, speed and passes as the heading and the defaults read them.
int opPower(const LaserSettings& s)
{
    return s.op == LaserSettings::Cut ? s.cut.power : s.op == LaserSettings::Etch ? s.etch.power : s.raster.power;
}

double opSpeed(const LaserSettings& s)
{
    return s.op == LaserSettings::Cut ? s.cut.speed : s.op == LaserSettings::Etch ? s.etch.speed : s.raster.speed;
}

int opPasses(const LaserSettings& s)
{
    // Etch falls through to the raster passes here; headerLines() leaves passes out for that
    // operation.
    return s.op == LaserSettings::Cut ? s.cutPasses : s.rasterPasses;
}

bool varies(const LaserTestGrid::Spec& spec, int param)
{
    return spec.xParam == param || spec.yParam == param;
}

// An estimate from the character count, so a layout needs no font: five characters at a height of
// 0.1 in take 0.31 in. Finished labels are measured again before they are placed.
double labelWidth(const QString& text, double t)
{
    return text.size() * 0.62 * t;
}

// Places a carving so that its bounding box's corner lands at (x, y), board units.
void placeAt(Carving* c, double x, double y)
{
    double cx = 0, cy = 0;
    c->dimensions(&cx, &cy, nullptr, nullptr);
    c->offset(x - cx, y - cy, false);
}

void giveSettings(Board* board, Carving* c, const LaserSettings& settings)
{
    c->setLaserSettings(settings, false);
    // When the board offers no bit for these settings, the cut keeps the one it has.
    if (Bit* bit = board->laserBitFor(settings); bit && c->currentCut)
        c->currentCut->setBit(bit);
}

void featherOff(Carving* c)
{
    c->setFeather(0);
    c->setFloorFeather(false);
}

// The cell's board-unit rectangle after scan-lag snapping, its lag and its grid size.
struct CellGeometry {
    double x = 0, y = 0, w = 0, h = 0;
    LaserTestGrid::LagGrid lag;
    LaserSettings settings;
    // Board units kept free at both ends of a scan-lag line, and the distance between such lines;
    // both stay 0 in cells without scan lag.
    double margin = 0;
    double linePitch = 0;
};

} // namespace

// Turns "2.50" into "2.5" and "10.00" into "10". The test for a point protects whole numbers, as
// "100" would otherwise lose its zeros. A tiny negative such as -0.001 with two decimals ends as
// "-0" and is shown as "0".
QString LaserTestGrid::trimmedFixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}


QString LaserTestGrid::paramName(int param)
{
    switch (param) {
    case Power: return tr("Power");
    case Speed: return tr("Speed");
    case Resolution: return tr("Resolution");
    case ScanLag: return tr("Scan lag");
    default: return tr("Passes");
    }
}

QString LaserTestGrid::paramUnit(int param)
{
    switch (param) {
    case Power: return tr("%");
    case Speed: return tr("ips");
    case Resolution: return tr("dpi");
    case ScanLag: return tr("ms");
    default: return QString();
    }
}

// Raster can vary all five parameters, Cut has power, speed and passes, and Etch just power and
// speed.
bool LaserTestGrid::paramApplies(int param, int op)
{
    switch (param) {
    case Power:
    case Speed: return op == LaserSettings::Raster || op == LaserSettings::Etch || op == LaserSettings::Cut;
    case Resolution:
    case ScanLag: return op == LaserSettings::Raster;
    case Passes: return op == LaserSettings::Raster || op == LaserSettings::Cut;
    default: return false;
    }
}

QString LaserTestGrid::groupThousands(const QString& text)
{
    QString sign;
    QString rest = text;
    if (rest.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        rest.remove(0, 1);
    }
    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    QString whole = point >= 0 ? rest.left(point) : rest;
    const QString fraction = point >= 0 ? rest.mid(point) : QString();
    // Works from the right, so an inserted comma does not shift the places still to come:
    // "-1234567.5" becomes "-1,234,567.5". Sign and fraction are set aside first and take no part
    // in the counting.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return sign + whole + fraction;
}

// Speed shows up to two decimals and scan lag up to three, without trailing zeros; the rest are
// whole numbers. A speed of 1250.5 reads "1,250.5".
QString LaserTestGrid::formatValue(int param, double value)
{
    QString text;
    if (param == Speed)
        text = LaserTestGrid::trimmedFixed(value, 2);
    else if (param == ScanLag)
        text = LaserTestGrid::trimmedFixed(value, 3);
    else
        text = QString::number(wholeOf(value));
    return groupThousands(text);
}

QString LaserTestGrid::axisTitle(int param)
{
    const QString unit = paramUnit(param);
    return unit.isEmpty() ? paramName(param) : QStringLiteral("%1 (%2)").arg(paramName(param), unit);
}

double LaserTestGrid::columnValue(const Spec& spec, int index)
{
    return axisValue(spec.xFrom, spec.xTo, spec.xCount, index);
}

double LaserTestGrid::rowValue(const Spec& spec, int index)
{
    return axisValue(spec.yFrom, spec.yTo, spec.yCount, index);
}

// Writes one axis value into the fields of the current operation; a parameter that the operation
// lacks changes nothing. Scan lag is not a setting at all: it is drawn into the cell's pattern by
// generate().
void LaserTestGrid::applyParam(LaserSettings& s, int param, double value)
{
    if (param == ScanLag)
        return;
    const auto power = [value] { return static_cast<int>(std::clamp<long long>(wholeOf(value), 0, 100)); };
    const auto passes = [value] {
        // At least one pass; the upper limit keeps the conversion to int in range.
        const long long n = wholeOf(value);
        return n < 2 ? 1 : static_cast<int>(std::min<long long>(n, 1000000));
    };
    switch (s.op) {
    case LaserSettings::Cut:
        if (param == Power)
            s.cut.power = power();
        else if (param == Speed)
            s.cut.speed = static_cast<float>(value);
        else if (param == Passes)
            s.cutPasses = passes();
        break;
    case LaserSettings::Etch:
        if (param == Power)
            s.etch.power = power();
        else if (param == Speed)
            s.etch.speed = static_cast<float>(value);
        break;
    default:
        if (param == Power) {
            s.raster.power = power();
        } else if (param == Speed) {
            s.raster.speed = static_cast<float>(value);
        } else if (param == Resolution) {
            // Resolution is stored as the distance between lines in inches, so 250 dpi becomes
            // 0.004. Values below 1 dpi count as 1, which keeps the division away from zero.
            const double step = 1.0 / std::max(value, 1.0);
            s.stepOver = step > 0 ? static_cast<float>(step) : 0.0f;
        } else if (param == Passes) {
            s.rasterPasses = passes();
        }
        break;
    }
}

// Starts from the material's values for the operation, then applies the column and after it the
// row. If both axes name the same parameter, the row's value stands.
LaserSettings LaserTestGrid::cellSettings(const Spec& spec, const LaserMaterial& material, int column, int row)
{
    LaserSettings s = LaserSettings::fromMaterial(material, static_cast<LaserSettings::Op>(spec.op));
    applyParam(s, spec.xParam, columnValue(spec, column));
    applyParam(s, spec.yParam, rowValue(spec, row));
    return s;
}

// The first line names the material and the operation, the second lists the values that stay the
// same over the sheet. Varying ones are left out because the axes show them.
QStringList LaserTestGrid::headerLines(const Spec& spec, const LaserMaterial& material, double headingDpi)
{
    QStringList lines;
    const QString name = material.name.isEmpty() ? tr("Laser Material Test") : material.name;
    lines << name + QStringLiteral("  --  %1").arg(LaserSettings::opName(spec.op));
    const LaserSettings s = LaserSettings::fromMaterial(material, static_cast<LaserSettings::Op>(spec.op));
    QStringList parts;
    if (!varies(spec, Power))
        parts << tr("Power: %1%").arg(opPower(s));
    if (!varies(spec, Speed))
        parts << tr("Speed: %1 ips").arg(QString::number(opSpeed(s), 'g', 3));
    if (spec.op == LaserSettings::Raster && !varies(spec, Resolution)) {
        // A scan-lag sheet sets its own line distance, so its resolution is handed in and takes
        // precedence over the material's step, where 0.004 in would read 250 dpi.
        long long dpi = 0;
        if (headingDpi > 0)
            dpi = wholeOf(headingDpi);
        else if (s.stepOver > 0)
            dpi = wholeOf(1.0 / s.stepOver);
        parts << tr("Resolution: %1 dpi").arg(groupThousands(QString::number(dpi)));
    }
    if (!varies(spec, Passes) && spec.op != LaserSettings::Etch)
        parts << tr("Passes: %1").arg(opPasses(s));
    // An Etch sheet that varies both power and speed has no fixed value left and gets a one-line
    // heading.
    if (!parts.isEmpty())
        lines << parts.join(QStringLiteral("   "));
    return lines;
}

// Reserves the space around the grid, in inches. The factors and gaps here are repeated where
// generate() places the labels, so the two have to change together.
LaserTestGrid::Layout LaserTestGrid::layout(const Spec& spec, const LaserMaterial& material, double headingDpi)
{
    Layout l;
    // Column labels stand turned by 90 degrees, so their text height has to fit into one column:
    // 0.1 in cells with 0.05 in gaps give 0.12 in.
    const double t = std::clamp((spec.cellW + spec.gap) * 0.8, 0.05, 0.16);
    l.textHeight = t;
    // There is one gap fewer than cells: 5 cells of 0.5 in with 0.1 in gaps take 2.9 in.
    l.gridWidth = spec.xCount * spec.cellW + (spec.xCount - 1) * spec.gap;
    l.gridHeight = spec.yCount * spec.cellH + (spec.yCount - 1) * spec.gap;
    // Without labels the space reserved for them stays 0 and the grid has just its outer margins.
    if (!spec.labels)
        return l;
    double widest = 0;
    for (int i = 0; i < spec.yCount; ++i)
        widest = std::max(widest, labelWidth(formatValue(spec.yParam, rowValue(spec, i)), t));
    l.rowLabelWidth = widest + 0.06;
    widest = 0;
    for (int i = 0; i < spec.xCount; ++i) {
        const double v = columnValue(spec, i);
        // Lag labels show the quantised value, up to three decimals.
        const QString text = spec.xParam == ScanLag ? groupThousands(QString::number(v, 'f', 3))
                                                    : formatValue(spec.xParam, v);
        widest = std::max(widest, labelWidth(text, t));
    }
    // The width of the text becomes a height here, because these labels are turned.
    l.columnLabelExtent = widest + 0.06;
    l.titleColumn = l.titleRow = 1.25 * t + 0.06;
    const QStringList heading = headerLines(spec, material, headingDpi);
    // Depends on the number of heading lines and not on their length; a line that is too wide is
    // made smaller later.
    l.headingHeight = heading.size() * 1.25 * t * 1.45 + 0.06;
    for (const QString& line : heading)
        l.headingWidth = std::max(l.headingWidth, labelWidth(line, t));
    return l;
}

namespace {

void sizeOf(const LaserTestGrid::Layout& l, double* width, double* height)
{
    if (width)
        *width = l.titleColumn + 0.25 + l.rowLabelWidth + l.gridWidth + 0.25;
    if (height)
        *height = l.headingHeight + 0.25 + l.gridHeight + l.columnLabelExtent + l.titleRow + 0.25;
}

} // namespace

// The resolution can be left at 0: it alters the wording of the heading but not its number of
// lines, so the size equals the one generate() works with.
void LaserTestGrid::requiredSize(const Spec& spec, const LaserMaterial& material, double* width, double* height)
{
    sizeOf(layout(spec, material, 0), width, height);
}

// Fits the scan lag of one cell to whole pixels. The line distance comes from the fastest speed of
// the sheet and is the same for its cells; the shift and the lag it really stands for belong to
// this cell. The result stays inactive unless this is a raster sheet with scan lag on an axis.
LaserTestGrid::LagGrid LaserTestGrid::lagGrid(const Board* board, const Spec& spec, const LaserMaterial& material,
                                              int column, int row)
{
    LagGrid g;
    if (!board || spec.op != LaserSettings::Raster || !varies(spec, ScanLag))
        return g;
    g.active = true;
    g.ssf = std::max(board->compileSsf(), 1);
    const double ppi = board->unitsPerInch() / g.ssf;
    double fastest = material.raster.speed;
    if (spec.yParam == Speed)
        fastest = std::max(spec.yFrom, spec.yTo);
    else if (spec.xParam == Speed)
        fastest = std::max(spec.xFrom, spec.xTo);
    // The pixels the head travels in one millisecond at the fastest speed, rounded up and at least
    // 2. At 20 ips and 200 pixels per inch that is 4, which gives 50 dpi.
    const double pitch = std::ceil(fastest * ppi / 1000);
    g.linePixels = pitch < 3 ? 2 : static_cast<int>(std::min(pitch, 1e6));
    g.dpi = ppi / g.linePixels;

    const bool onX = spec.xParam == ScanLag;
    const double from = onX ? spec.xFrom : spec.yFrom;
    const double to = onX ? spec.xTo : spec.yTo;
    const int count = onX ? spec.xCount : spec.yCount;
    const int index = onX ? column : row;
    g.lagMs = axisValue(from, to, count, index);

    const LaserSettings s = cellSettings(spec, material, column, row);
    // Without a speed a pixel has no duration, so the shift and the effective lag keep their
    // initial values.
    if (!(s.raster.speed > 0))
        return g;
    // One pixel lasts 1000 / (200 * 20) = 0.25 ms in the same example. An axis from 0 to 2 ms in 5
    // cells steps by 0.5 ms, so k is 2 pixels; index 3 is shifted by 6 pixels, or 1.5 ms.
    g.msPerPixel = 1000 / (ppi * s.raster.speed);
    long long k = count >= 2 ? roundAway((to - from) / (count - 1) / g.msPerPixel) : 0;
    // At least one pixel per step, or neighbouring cells of a very fine axis would look the same.
    k = std::max<long long>(k, 1);
    const long long b = roundAway(from / g.msPerPixel);
    // The shift is not allowed below zero, even when the axis starts with a negative lag.
    const long long p = std::max<long long>(b + index * k, 0);
    // From pixels to board units: 6 pixels of 8 units make 48.
    g.shift = static_cast<double>(g.ssf) * static_cast<double>(p);
    g.effectiveMs = static_cast<double>(p) * g.msPerPixel;
    return g;
}

namespace {

// The label's picture: white text on black at `density` pixels per inch, turned
// by the angle; null when the text is empty or has no extent.
QImage labelImage(const QString& text, int angleDegrees, double textHeight, double* density)
{
    if (text.isEmpty())
        return {};
    // The text height at 300 pixels per inch: 0.16 in gives 48.
    const int c = static_cast<int>(textHeight * 300 + 0.5);
    int pixelSize = c;
    *density = 300;
    // Very small text is drawn with 8 pixels and a higher density, so it stays legible in the
    // picture and keeps its size on the board: 0.02 in would be 6 pixels, becomes 8 at 400 per
    // inch, and is 0.02 in again.
    if (c <= 7) {
        pixelSize = 8;
        *density = 8.0 / std::max(c, 1) * 300;
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    // No smoothing here or in the turn below, so that strokes keep hard edges and do not fade into
    // greys.
    font.setStyleStrategy(QFont::NoAntialias);
    const QRect box = QFontMetrics(font).tightBoundingRect(text);
    if (box.isEmpty())
        return {};
    const int border = c >= 24 ? c / 8 : 2;
    QImage image(box.width() + 2 * border, box.height() + 2 * border, QImage::Format_Grayscale8);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // drawText() places the baseline, so the offset of the tight box is taken off to bring the
        // glyphs exactly inside the border.
        painter.drawText(QPoint(border - box.left(), border - box.top()), text);
    }
    if (angleDegrees != 0)
        image = image.transformed(QTransform().rotate(angleDegrees), Qt::FastTransformation);
    // Turning may return another pixel format, while makeLabel() reads one byte per pixel.
    if (image.format() != QImage::Format_Grayscale8)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    return image;
}

} // namespace

// Makes the carving at the board's origin; the caller measures it, moves it into place and puts it
// into the group. Null means that there was no board or nothing to draw, and callers skip that
// label.
Carving* LaserTestGrid::makeLabel(Board* board, const QString& text, int angleDegrees, double textHeight)
{
    if (!board)
        return nullptr;
    double density = 300;
    const QImage image = labelImage(text, angleDegrees, textHeight, &density);
    if (image.isNull())
        return nullptr;
    const int w = image.width();
    const int h = image.height();
    std::vector<float> heights(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Pixels of 65 and above get the full height of 1 and the others 0, so the label has
            // two levels.
            if (line[x] >= 65) {
                heights[static_cast<size_t>(y) * w + x] = 1.0f;
                any = true;
            }
        }
    }
    // Checked before the carving is made, so a blank label leaves nothing on the board.
    if (!any)
        return nullptr;
    Pattern pattern(QStringLiteral("Label"), w, h, heights.data(), 4096, 0, 0, 0, 0);
    if (pattern.body)
        pattern.body->resolution = static_cast<int>(density + 0.5);
    const double upi = board->unitsPerInch();
    // Pixels divided by density are inches: 150 pixels at 300 are half an inch.
    auto* label = new Carving(board, Board::Face0, pattern, 0, 0, w / density * upi, h / density * upi, 0);
    label->setName(QCoreApplication::translate("LaserTestGrid", "Label %1").arg(text));
    featherOff(label);
    if (label->currentCut)
        label->currentCut->setDepth(static_cast<double>(static_cast<int>(0.1 * upi)));
    return label;
}

// Returns the group with cells and labels, or null without a board, with an empty axis, or when a
// scan-lag cell would be too large.
CarvingGroup* LaserTestGrid::generate(Board* board, const Spec& spec, const LaserMaterial& material)
{
    if (!board || spec.xCount < 1 || spec.yCount < 1)
        return nullptr;
    const double upi = board->unitsPerInch();
    // The line distance is the same for the whole sheet, so the first cell can supply the
    // resolution for the heading.
    const LagGrid first = lagGrid(board, spec, material, 0, 0);
    const double headingDpi = first.active ? first.dpi : 0;
    const Layout l = layout(spec, material, headingDpi);
    double needW = 0, needH = 0;
    sizeOf(l, &needW, &needH);

    const double boardW = board->faceWidthUnits(0) / upi;
    const double boardH = board->faceHeightUnits(0) / upi;
    // The sheet is centred where it fits and otherwise starts at the margin of 0.25 in. A 12 in
    // board and a need of 8 in leave 4, so the sheet begins at 2.25 in.
    const double slackX = boardW - needW;
    const double slackY = boardH - needH;
    const double originX = slackX > 0 ? slackX / 2 + 0.25 : 0.25;
    const double offY = slackY > 0 ? slackY / 2 : 0;
    const double gridX = originX + l.titleColumn + l.rowLabelWidth;
    const double gridY = offY + 0.25 + l.headingHeight;
    const double pitchX = spec.cellW + spec.gap;
    const double pitchY = spec.cellH + spec.gap;
    double reach = 0;
    if (spec.xParam == ScanLag)
        reach = std::max(reach, std::abs(spec.xTo));
    if (spec.yParam == ScanLag)
        reach = std::max(reach, std::abs(spec.yTo));

    // Every cell's geometry first: a scan-lag grid too large to hold refuses
    // the sheet before anything is made.
    std::vector<CellGeometry> cells;
    cells.reserve(static_cast<size_t>(spec.xCount) * spec.yCount);
    for (int row = 0; row < spec.yCount; ++row) {
        for (int col = 0; col < spec.xCount; ++col) {
            CellGeometry g;
            g.x = (gridX + col * pitchX) * upi;
            // Row 0 lies beside the column labels and the last row beside the heading, so row
            // numbers climb away from the column axis. With 3 rows, row 0 is two row distances
            // below the top.
            g.y = (gridY + (spec.yCount - 1 - row) * pitchY) * upi;
            g.w = spec.cellW * upi;
            g.h = spec.cellH * upi;
            g.settings = cellSettings(spec, material, col, row);
            g.lag = lagGrid(board, spec, material, col, row);
            if (g.lag.active) {
                const int ssf = g.lag.ssf;
                // The lag grid's line distance replaces the resolution from the material or an
                // axis.
                g.settings.stepOver = g.lag.dpi > 0 ? static_cast<float>(1.0 / g.lag.dpi) : 0.0f;
                g.linePitch = double(ssf) * g.lag.linePixels;
                // The distance travelled during the lag at the end of the axis, in whole pixels
                // and at least one, so that shifted lines have room.
                g.margin = double(std::max<long long>(roundAway(g.settings.raster.speed * reach / 1000 * upi / ssf), 1)) *
                           ssf;
                g.x = double(roundAway(g.x / ssf)) * ssf;
                g.y = double(roundAway(g.y / ssf)) * ssf;
                g.w = std::max(double(roundAway(g.w / g.linePitch)) * g.linePitch, g.linePitch);
                g.h = double(roundAway(g.h / ssf)) * ssf;
                const double W = std::max(std::floor(g.w + 0.5), 2.0);
                const double H = std::max(std::floor(g.h + 0.5), 2.0);
                // The cell will hold one height per board unit. The product is formed in double,
                // where it cannot overflow as an int would, and the negated test also refuses a
                // value that is not a number.
                if (!(W * H <= double(MaxLagCellHeights)))
                    return nullptr;
            }
            cells.push_back(g);
        }
    }

    auto* group = new CarvingGroup(board, Board::Face0, nullptr);
    group->setName(tr("Test %1 %2 x %3")
                       .arg(LaserSettings::opName(spec.op), paramName(spec.xParam), paramName(spec.yParam)));
    CarvingNode* last = nullptr;
    // Hangs each carving behind the one before it, so the group keeps the order of creation.
    auto adopt = [&](Carving* c) {
        c->moveTo(group, last);
        last = c;
    };

    const int thickness = board->faceDepthUnits(0);
    for (int row = 0; row < spec.yCount; ++row) {
        for (int col = 0; col < spec.xCount; ++col) {
            CellGeometry& g = cells[static_cast<size_t>(row) * spec.xCount + col];
            LaserSettings& s = g.settings;
            // Etch and Cut cells are outlines; every other operation rasters.
            const bool outline = spec.op == LaserSettings::Etch || spec.op == LaserSettings::Cut;
            double level = 1;
            if (!outline) {
                // The cell's raster power goes into the height of its pattern: 60 % gives (1 -
                // 0.6) * 4096 = 1638.4. The lower limit of 1 keeps a cell at 100 % apart from the
                // 0 that stands for unmarked ground in scan-lag cells.
                level = std::clamp(s.raster.power / 100.0, 0.0, 1.0);
                s.fullPowerRaster = true;
            }
            const float mark = static_cast<float>(std::max((1 - level) * 4096, 1.0));
            Carving* c = nullptr;
            const bool lagCell = !outline && (g.margin > 0 || g.lag.shift != 0);
            if (outline) {
                c = new Carving(board, Board::Face0, Carving::VectorOutline);
                const QPointF corners[] = {{g.x, g.y}, {g.x, g.y + g.h}, {g.x + g.w, g.y + g.h}, {g.x + g.w, g.y}};
                for (const QPointF& p : corners)
                    c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
                c->updateVertices(false);
                c->setAutoClose(true);
                c->updateVertices(true);
                c->closed = true;
            } else if (lagCell) {
                int W = static_cast<int>(g.w + 0.5);
                int H = static_cast<int>(g.h + 0.5);
                if (W < 3)
                    W = 2;
                if (H < 3)
                    H = 2;
                const int sh = static_cast<int>(std::llround(std::abs(g.lag.shift)));
                // The margin has to cover this cell's own shift too, or the moved lines would be
                // cut off at the ends.
                const int m = std::max(sh, static_cast<int>(g.margin + 0.5));
                // Too low for two margins and a line between them: this cell is left out, and its
                // place in the grid stays empty.
                if (H <= 2 * m + 2)
                    continue;
                std::vector<float> heights(static_cast<size_t>(W) * static_cast<size_t>(H), 0.0f);
                const int L = std::max(static_cast<int>(g.linePitch), 1);
                for (int j = 0; j < W; ++j) {
                    const int q = j / L;
                    if (q % 8 != 0)
                        continue;
                    const int d = (q & 8) ? sh : -sh;
                    for (int r = m + d; r < m + d + (H - 2 * m); ++r)
                        if (r >= 0 && r < H)
                            heights[static_cast<size_t>(r) * W + j] = mark;
                }
                Pattern p(QStringLiteral("Scan Lag Cell"), W, H, heights.data(), 4096, 0, 0, 0, 0);
                if (p.body)
                    p.body->resolution = static_cast<int>(std::llround(W / (g.w / upi)));
                c = new Carving(board, Board::Face0, p, g.x, g.y, g.w, g.h, 0);
                featherOff(c);
            } else {
                std::vector<float> heights(64, mark);
                Pattern p(QStringLiteral("Test Cell"), 8, 8, heights.data(), 4096, 0, 0, 0, 0);
                // A flat 8 x 8 pattern is stretched over the cell, so its resolution follows from
                // the width: 16 per inch for a cell of half an inch.
                if (p.body)
                    p.body->resolution = static_cast<int>(std::llround(8 / (g.w / upi)));
                c = new Carving(board, Board::Face0, p, g.x, g.y, g.w, g.h, 0);
                featherOff(c);
            }
            QString xText = formatValue(spec.xParam, columnValue(spec, col));
            QString yText = formatValue(spec.yParam, rowValue(spec, row));
            // The name tells the lag the pattern really has after rounding to pixels, not the one
            // asked for.
            if (lagCell && spec.xParam == ScanLag)
                xText = formatValue(ScanLag, g.lag.effectiveMs);
            if (lagCell && spec.yParam == ScanLag)
                yText = formatValue(ScanLag, g.lag.effectiveMs);
            c->setName(QStringLiteral("%1 %2 / %3 %4")
                           .arg(xText, paramUnit(spec.xParam), yText, paramUnit(spec.yParam)));
            // Outline cells have not had this yet.
            featherOff(c);
            if (Cut* cut = c->currentCut) {
                if (spec.op == LaserSettings::Cut) {
                    cut->setDepth(thickness);
                    cut->setCleanPassEnabled(false);
                } else if (spec.op == LaserSettings::Etch) {
                    cut->setDepth(static_cast<double>(static_cast<int>(0.02 * upi)));
                } else {
                    // The thickness is shared among the passes and rounded up, so that together
                    // they reach through: 1000 units in 3 passes give 334. The small deduction
                    // keeps an exact quotient from being lifted to the next unit by a
                    // floating-point error.
                    cut->setDepth(std::ceil(double(thickness) / std::max(s.rasterPasses, 1) - 1e-9));
                }
            }
            adopt(c);
            giveSettings(board, c, s);
        }
    }

    if (spec.labels) {
        // Labels are rastered with the material's own values even on Cut and Etch sheets, so they
        // do not change with the tested settings.
        LaserSettings labelSettings = LaserSettings::fromMaterial(material, LaserSettings::Raster);
        labelSettings.fullPowerRaster = true;
        const double t = l.textHeight;
        auto finish = [&](Carving* label) {
            adopt(label);
            giveSettings(board, label, labelSettings);
        };
        auto lagText = [&](int param, double nominal, const LagGrid& lag) {
            return param == ScanLag && lag.active ? formatValue(ScanLag, lag.effectiveMs) : formatValue(param, nominal);
        };
        double lw = 0, lh = 0;
        for (int col = 0; col < spec.xCount; ++col) {
            const QString text = lagText(spec.xParam, columnValue(spec, col), lagGrid(board, spec, material, col, 0));
            if (Carving* label = makeLabel(board, text, 90, t)) {
                // The finished label is measured, as the layout worked with an estimate; half its
                // real width then centres it on the column.
                label->dimensions(nullptr, nullptr, &lw, &lh);
                const double cx = (gridX + col * pitchX + spec.cellW / 2) * upi;
                placeAt(label, cx - lw / 2, (gridY + l.gridHeight + 0.06) * upi);
                finish(label);
            }
        }
        for (int row = 0; row < spec.yCount; ++row) {
            const QString text = lagText(spec.yParam, rowValue(spec, row), lagGrid(board, spec, material, 0, row));
            if (Carving* label = makeLabel(board, text, 0, t)) {
                label->dimensions(nullptr, nullptr, &lw, &lh);
                const double cy = (gridY + (spec.yCount - 1 - row) * pitchY + spec.cellH / 2) * upi;
                // Row labels end 0.06 in before the grid, whatever their length.
                placeAt(label, (gridX - 0.06) * upi - lw, cy - lh / 2);
                finish(label);
            }
        }
        if (Carving* label = makeLabel(board, axisTitle(spec.xParam), 0, t)) {
            label->dimensions(nullptr, nullptr, &lw, &lh);
            placeAt(label, (gridX + l.gridWidth / 2) * upi - lw / 2,
                    (gridY + l.gridHeight + l.columnLabelExtent + 0.06) * upi);
            finish(label);
        }
        if (Carving* label = makeLabel(board, axisTitle(spec.yParam), 90, t)) {
            label->dimensions(nullptr, nullptr, &lw, &lh);
            placeAt(label, originX * upi, (gridY + l.gridHeight / 2) * upi - lh / 2);
            finish(label);
        }
        const QStringList heading = headerLines(spec, material, headingDpi);
        for (int i = 0; i < heading.size(); ++i) {
            // A line wider than the grid is made again smaller, never below 0.05 in.
            double height = t;
            double density = 300;
            // A trial picture gives the real width before any carving is made.
            const QImage probe = labelImage(heading[i], 0, t, &density);
            const double gridUnits = l.gridWidth * upi;
            const double probeWidth = probe.isNull() ? 0 : probe.width() / density * upi;
            // The factor 0.98 leaves a little room for rounding: a 4 in line over a 3 in grid
            // shrinks from 0.16 in to about 0.118 in.
            if (gridUnits > 0 && probeWidth > gridUnits)
                height = std::max(gridUnits / probeWidth * t * 0.98, 0.05);
            Carving* label = makeLabel(board, heading[i], 0, height);
            if (!label)
                continue;
            label->dimensions(nullptr, nullptr, &lw, &lh);
            double x = gridX * upi + (gridUnits - lw) / 2;
            // The right margin is applied first and the left one after it, so a line too wide for
            // the board starts at the left margin and runs over on the right.
            x = std::min(x, (boardW - 0.25) * upi - lw);
            x = std::max(x, 0.25 * upi);
            x = std::max(x, 0.0);
            placeAt(label, x, (offY + 0.25 + i * 1.25 * t * 1.45) * upi);
            finish(label);
        }
    }

    // Called once, after the last carving has its settings and bit.
    board->applyLaserSettings();
    board->setDirty();
    return group;
}
