// What the layer wizard makes of judged elements: masked reliefs and
// footprints, one stacked part per cut element, role names, mirror twins,
// the overlay picture and the text report.
#include "generators/LayerElements.h"

#include "board/LayerSlice.h"
#include "generators/LayerSlicer.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace {

// Hands back a null or already grey mask as it is and converts the rest, so the loops below can
// read one byte per pixel and test it against 0.
QImage greyMask(const QImage& mask)
{
    return mask.isNull() || mask.format() == QImage::Format_Grayscale8 ? mask
                                                                       : mask.convertToFormat(QImage::Format_Grayscale8);
}

// Scales the middle of a cell to mask pixels, so grid and mask may differ in size: cell 3 of 10 on
// a 5 pixel mask gives 3.5 * 5 / 10 = 1.75, pixel 1. There must be at least one pixel, or the
// clamp has no valid range.
inline int onMask(int cell, int cells, int pixels)
{
    return std::clamp(int((cell + 0.5) * pixels / cells), 0, pixels - 1);
}

// Applies `cell(value, inside)` to every grid cell of a detached copy of the
// pattern; false (the copy untouched) when there is no grid or mask.
template <typename F>
bool forEachCell(Pattern& copy, const QImage& mask, F cell)
{
    // The size and the grid pointer are read only once this call has succeeded.
    if (!copy.body || !copy.body->tryEnsureFullRes() || !copy.body->grid)
        return false;
    const int W = copy.body->width(), H = copy.body->height();
    // A null mask has width 0 and leaves here, before onMask() would be asked for a pixel that
    // does not exist.
    if (W <= 0 || H <= 0 || mask.width() <= 0 || mask.height() <= 0)
        return false;
    float* grid = copy.body->grid;
    for (int y = 0; y < H; ++y) {
        const uchar* line = mask.constScanLine(onMask(y, H, mask.height()));
        for (int x = 0; x < W; ++x) {
            float& v = grid[size_t(y) * W + x];
            v = cell(v, line[onMask(x, W, mask.width())] != 0);
        }
    }
    copy.body->renewSerial();
    return true;
}

} // namespace

// Keeps the relief under the element and sets the cells outside it to 0. Without a usable grid or
// mask the plain copy comes back, because the result of forEachCell() is not looked at.
Pattern LayerElements::maskedPattern(const Pattern& pattern, const LayerElement& element)
{
    Pattern copy(pattern, true);
    forEachCell(copy, greyMask(element.mask), [](float v, bool inside) { return inside ? v : 0.0f; });
    return copy;
}

// Turns the element into a flat plateau, 1 inside and 0 outside, dropping the relief's own
// heights. Depth and rise are set to 1 only when the cells were really written; otherwise the copy
// keeps its old values.
Pattern LayerElements::maskFootprint(const Pattern& pattern, const LayerElement& element)
{
    Pattern copy(pattern, true);
    if (forEachCell(copy, greyMask(element.mask), [](float, bool inside) { return inside ? 1.0f : 0.0f; })) {
        copy.setDepth(1);
        copy.setRise(1.0f);
    }
    return copy;
}

// Picks the Cut elements, orders them from the bottom of the stack up and slices the footprint of
// each as a single part. Elements that give no shape are passed over, and the error text is set
// only when the whole result is empty.
QList<LayerSlice> LayerElements::sliceParts(const Pattern& pattern, const QList<LayerElement>& elements,
                                            const LayerSliceSpec& spec, int xOffset, int yOffset, QString* error)
{
    if (error)
        error->clear();
    QList<const LayerElement*> cut;
    for (const LayerElement& e : elements)
        if (e.role == LayerElement::Cut)
            cut.append(&e);
    // Stable, so elements with equal stackOrder keep their order in the list.
    std::stable_sort(cut.begin(), cut.end(),
                     [](const LayerElement* a, const LayerElement* b) { return a->stackOrder < b->stackOrder; });
    if (cut.isEmpty()) {
        if (error)
            *error = tr("Every element is being engraved, so there are no parts to cut. Make the design bigger, "
                        "or set an element to Cut by hand.");
        return {};
    }
    LayerSliceSpec one = spec;
    // Each footprint is one flat sheet, so the caller's count is replaced here; the other settings
    // in the spec pass through.
    one.count = 1;
    QList<LayerSlice> parts;
    int n = 0;
    for (const LayerElement* e : cut) {
        // No error pointer is passed, so one element that fails cannot leave a message beside
        // parts that succeeded.
        QList<LayerSlice> slices = LayerSlicer::slice(maskFootprint(pattern, *e), one, xOffset, yOffset, nullptr);
        if (slices.isEmpty())
            continue;
        // The kept slice is taken out of the list before the list is freed; the other way round
        // the returned part would be among those released.
        LayerSlice part = slices.takeFirst();
        LayerSlicer::free(slices);
        // Here n counts finished parts, not elements, so a skipped element leaves no gap: with a
        // thickness of 0.25 the parts stand at 0, 0.25, 0.5.
        part.z = n * spec.thickness;
        parts.append(part);
        ++n;
    }
    if (parts.isEmpty() && error)
        *error = tr("None of the elements produced a shape that could be cut.");
    return parts;
}

QString LayerElements::roleName(LayerElement::Role role)
{
    return role == LayerElement::Engrave ? tr("Engrave") : tr("Cut");
}

// Share of the mask's set pixels that at least one element also sets. A mask with nothing set
// counts as fully covered, 1.0.
double LayerElements::maskCoverage(const QImage& mask, const QList<LayerElement>& elements)
{
    if (mask.height() <= 0)
        return 1.0;
    const QImage m = greyMask(mask);
    // Pixels are compared at equal coordinates, so only masks of the same size take part; an
    // element of another size covers nothing.
    QList<QImage> same;
    for (const LayerElement& e : elements)
        if (e.mask.size() == m.size())
            same.append(greyMask(e.mask));
    long long counted = 0, covered = 0;
    for (int y = 0; y < m.height(); ++y) {
        const uchar* line = m.constScanLine(y);
        for (int x = 0; x < m.width(); ++x) {
            if (!line[x])
                continue;
            ++counted;
            for (const QImage& other : same)
                if (other.constScanLine(y)[x]) {
                    // Stops at the first hit, so overlapping elements count a pixel once and the
                    // share cannot pass 1.
                    ++covered;
                    break;
                }
        }
    }
    return counted ? double(covered) / counted : 1.0;
}

int LayerElements::mirrorMissing(QList<LayerElement>& elements, bool enabled)
{
    if (!enabled || elements.isEmpty())
        return 0;
    // Fixed before the loop, so appended twins are not mirrored in turn. Elements are reached by
    // index because append() may move the list's storage.
    const qsizetype present = elements.size();
    int added = 0;
    for (qsizetype i = 0; i < present; ++i) {
        const QImage mask = greyMask(elements[i].mask);
        if (mask.isNull())
            continue;
        const QImage mirror = mask.mirrored(true, false);
        // A mirror image lying mostly on its own element means the shape is about symmetrical
        // across the middle: 61 of 100 pixels covered is 0.61, and no twin is made.
        if (maskCoverage(mirror, {elements[i]}) > 0.6)
            continue;
        // The other side is already taken when over 0.35 of it is covered. Twins added earlier in
        // this loop count as well, so two overlapping elements need not both get one.
        if (maskCoverage(mirror, elements) > 0.35)
            continue;
        LayerElement twin;
        // Taken before the append, which keeps the id equal to the list's size at that moment. The
        // twin starts unmeasured with stackOrder 0, so it needs measure() before its place in the
        // stack means anything.
        twin.id = int(elements.size());
        twin.name = tr("%1 (mirrored)").arg(elements[i].name);
        twin.color = elements[i].color;
        twin.role = elements[i].role;
        twin.mask = mirror;
        elements.append(twin);
        ++added;
    }
    return added;
}

// Draws the elements in list order, later ones over earlier ones. Each is painted at its mask's
// own size and then stretched over the picture, so the sizes need not match. A negative selectedId
// means no selection.
QImage LayerElements::overlay(const QImage& picture, const QList<LayerElement>& elements, bool byRole,
                              int selectedId)
{
    if (picture.isNull())
        return {};
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&result);
    // Without smoothing, the stretched outlines stay hard instead of blending into their
    // surroundings.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (selectedId >= 0)
        painter.fillRect(result.rect(), QColor(0, 0, 0, 110));
    for (const LayerElement& e : elements) {
        const QImage mask = greyMask(e.mask);
        if (mask.isNull())
            continue;
        // The hue for elements without a colour steps by 137 degrees, so neighbouring ids differ
        // clearly: ids 0, 1, 2, 3 give 0, 137, 274, 51. The second remainder keeps it in range for
        // id -1, which gives 223.
        QColor base;
        if (byRole)
            base = e.role == LayerElement::Engrave ? QColor(230, 120, 40) : QColor(40, 150, 230);
        else if (e.color.isValid())
            base = e.color;
        else
            base = QColor::fromHsv(((e.id * 137) % 360 + 360) % 360, 210, 235, 255);
        const bool picked = selectedId >= 0 && e.id == selectedId;
        // With a selection only the picked element is filled; alpha 0 leaves the others as faint
        // outlines.
        const int fillAlpha = selectedId < 0 ? 90 : (picked ? 165 : 0);
        QColor fill = base;
        fill.setAlpha(fillAlpha);
        QColor edge = base.lighter(picked ? 160 : 115);
        edge.setAlpha(selectedId < 0 ? 200 : (picked ? 255 : 90));
        // The pixels are written straight into a premultiplied image, so the colours must be
        // premultiplied first.
        const QRgb fillPixel = qPremultiply(fill.rgba());
        const QRgb edgePixel = qPremultiply(edge.rgba());
        const int w = mask.width(), h = mask.height();
        QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        for (int y = 0; y < h; ++y) {
            const uchar* line = mask.constScanLine(y);
            const uchar* up = y > 0 ? mask.constScanLine(y - 1) : nullptr;
            const uchar* down = y + 1 < h ? mask.constScanLine(y + 1) : nullptr;
            auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
            for (int x = 0; x < w; ++x) {
                if (!line[x])
                    continue;
                // A set pixel is outline when it lies on the mask's border or one of its four
                // neighbours is unset. The border tests come first, which keeps the neighbour
                // reads inside the rows.
                const bool outline = x == 0 || x == w - 1 || !up || !down || !line[x - 1] || !line[x + 1] ||
                                     !up[x] || !down[x];
                if (outline)
                    out[x] = edgePixel;
                else if (fillAlpha > 0)
                    out[x] = fillPixel;
            }
        }
        painter.drawImage(QRectF(result.rect()), layer);
    }
    painter.end();
    return result;
}

QString LayerElements::summary(const QList<LayerElement>& elements, const LayerElementSpec& spec)
{
    QString text = QStringLiteral("output %1\" wide, min feature %2\", min part %3 sq\"\n")
                       .arg(spec.width, 0, 'f', 2)
                       .arg(spec.minFeature, 0, 'f', 3)
                       .arg(spec.minArea, 0, 'f', 3);
    // Pointers are sorted rather than elements, so the caller's list keeps its order.
    QList<const LayerElement*> order;
    for (const LayerElement& e : elements)
        order.append(&e);
    std::stable_sort(order.begin(), order.end(),
                     [](const LayerElement* a, const LayerElement* b) { return a->stackOrder < b->stackOrder; });
    // Built field by field: a name may hold a "%1" of its own.
    auto number = [](double value, int width) { return QStringLiteral("%1").arg(value, width, 'f', 3); };
    for (const LayerElement* e : order)
        text += QStringLiteral("  #") + QStringLiteral("%1").arg(e->stackOrder, 2) + QLatin1Char(' ') +
                e->name.leftJustified(18) + QStringLiteral("  h=") + number(e->height, 6) +
                QStringLiteral("\" (max ") + number(e->topHeight, 6) + QStringLiteral("\")  ") +
                number(e->area, 7) + QStringLiteral(" sq\"  widest ") + number(e->widest, 6) +
                QStringLiteral("\"  ") + roleName(e->role).leftJustified(7) + QStringLiteral("  [") + e->reason +
                QStringLiteral("]\n");
    return text;
}
