// Reads DXF drawings (the pre-scan, the tokeniser through its adapter, the builders and the
// validation, from a file) and DXF entity record streams (entities and entity lists).
#include "FuzzSupport.h"

#include "DxfWriter.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFEntityLoader.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFParser.h"
#include "dxf/DXFSpline.h"

#include <QSet>

#include <cmath>
#include <functional>
#include <cstdlib>

namespace {

// Tests DXF input in two forms, chosen by the first byte: drawing text imported from a file, and
// binary entity records read singly or as lists. Imported entities must already be valid and
// finite, and a breach aborts the run; record entities are validated here first. Both paths end by
// turning splines into Bezier pieces and freeing what was read. The seeds cover the same forms
// with a varied drawing, blocks with degenerate content and saved records.
enum Reader { DxfText, EntityRecords, ListRecords, ReaderCount };

// A spline the validation passed becomes pieces: the shape that takes it never holds an empty one.
void convert(DXFEntity* e)
{
    // The cast below relies on this type check.
    if (e->entityType() != E_DXF_ENTITY_TYPE_SPLINE)
        return;
    auto* s = static_cast<DXFSpline*>(e);
    const QList<DXFBezierSpline*> pieces = s->convertToBeziers();
    // An invalid spline may give no pieces; only a valid one must give at least one.
    if (s->isValid() && pieces.isEmpty())
        std::abort();
    // The pieces are new objects that belong to the caller, apart from the spline.
    qDeleteAll(pieces);
}

void readText(const QByteArray& input)
{
    const QString path = FuzzSupport::file(input, QStringLiteral(".dxf"));
    if (path.isEmpty())
        return;
    DXFParser parser;
    DXFEntityList list;
    QString text;
    const E_DXF_IMPORT_ERROR r = parser.import(path, &list, &text);
    // The comparison relies on the failure codes being contiguous in the enum. Results outside
    // that range may come with entities.
    if (r >= E_DXF_IMPORT_ERROR_FAILED && r <= E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION && !list.isEmpty())
        std::abort(); // a failed import handed entities over
    for (DXFEntity* e : list) {
        if (!e->isValid())
            std::abort();
        // What the reader hands over is finite: boxes feed the view and the board sizes.
        const DoubleRect b = e->getBoundingBox();
        if (!std::isfinite(b.minX) || !std::isfinite(b.minY) || !std::isfinite(b.maxX) || !std::isfinite(b.maxY))
            std::abort();
        convert(e);
    }
    list.getBoundingBox();
    // The list is local but its entities are not freed with it, so they are deleted explicitly.
    list.deleteEntities();
}

void readRecords(const QByteArray& input, bool asList)
{
    FuzzSupport::Stream stream(input);
    // A set, because a record may refer back to an entity already delivered, and lists may share
    // entities. Each is then checked and deleted once.
    QSet<DXFEntity*> owned;
    QList<DXFEntityList*> lists;
    // Everything the stream made stays alive until its last read: later records may refer back.
    for (int i = 0; i < 64; ++i) {
        if (asList) {
            DXFEntityList* list = DXFEntityList::load(stream.get());
            if (!list)
                break;
            // A list may also be delivered again by a later record, and must be deleted only once.
            if (!lists.contains(list))
                lists.append(list);
            for (DXFEntity* e : *list)
                owned.insert(e);
        } else {
            bool fresh = false;
            DXFEntity* e = DXFEntityLoader::load(stream.get(), &fresh);
            if (!e)
                break;
            owned.insert(e);
        }
    }
    for (DXFEntity* e : owned) {
        // These entities did not pass through the importer, so validation runs here, before
        // convert asks isValid.
        e->validateEntityData();
        e->getBoundingBox();
        convert(e);
    }
    qDeleteAll(owned);
    qDeleteAll(lists);
}

QByteArray drawing()
{
    DxfWriter w;
    w.header(4).entities().line(0, 0, 10, 0).arc(5, 5, 2, 0, 180).arc(1, 1, 1, 30, 120, true).circle(3, 3, 1);
    // The first ellipse stops at parameter 1.5 and is open; the second runs the full 2 pi and
    // closes.
    w.ellipse(0, 0, 3, 1, 0.5, 0, 1.5).ellipse(0, 0, 3, 1, 0.5, 0, 2 * M_PI);
    w.lwpolyline({{0, 0}, {4, 0, 0.5}, {4, 4}}, true);
    w.polyline({{0, 0}, {1, 1, 0.3}, {2, 0}}, false);
    // Knot counts follow points + degree + 1: 4 + 3 + 1 = 8 here and 3 + 2 + 1 = 6 on the next
    // line. With the middle weight at the square root of 0.5, that second spline is an exact
    // quarter circle from (1, 0) to (0, 1).
    w.spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    w.spline(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1});
    w.textItem(QStringLiteral("label"));
    return w.endSection().eof().text;
}

// Entities without extent and a kind not read, in the drawing and in blocks, inserted twice
// through a nested block or not at all.
QByteArray blocks()
{
    DxfWriter w;
    // Writes the block's name, flags and a base point at the origin, so inserting it shifts its
    // content by the insertion point alone.
    const auto block = [&w](const char* name, const std::function<void(DxfWriter&)>& body) {
        w.pair(0, QStringLiteral("BLOCK")).pair(2, QString::fromLatin1(name)).pair(70, 0).pair(10, 0.0);
        w.pair(20, 0.0).pair(30, 0.0);
        body(w);
        w.pair(0, QStringLiteral("ENDBLK"));
    };
    const auto insert = [](DxfWriter& b, const char* name, double y) {
        b.pair(0, QStringLiteral("INSERT")).pair(2, QString::fromLatin1(name)).pair(10, 0.0).pair(20, y);
    };
    w.pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("BLOCKS"));
    // Only the first line has extent; the other line has equal ends, and the circle and arc have
    // radius 0.
    block("TIP", [](DxfWriter& b) {
        b.line(0, 0, 2, 0).line(1, 1, 1, 1).circle(0, 0, 0).arc(0, 0, 0, 0, 90);
        b.pair(0, QStringLiteral("SOLID")).pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, 1.0);
    });
    block("PAIR", [&insert](DxfWriter& b) {
        insert(b, "TIP", 0);
        insert(b, "TIP", 5);
    });
    block("_UNUSED", [](DxfWriter& b) { b.textItem(QStringLiteral("x")).line(3, 3, 3, 3); });
    // Again only the first line has extent. The polylines have a single point, or the same point
    // twice.
    w.endSection().entities().line(0, 0, 10, 0).line(4, 4, 4, 4).lwpolyline({{1, 1}}, true);
    w.lwpolyline({{2, 2}, {2, 2}}, false);
    // Offsets add up through the nesting: PAIR at 20 holds TIP at 0 and 5, so TIP's good line
    // lands at y = 20 and y = 25.
    insert(w, "PAIR", 20);
    return w.endSection().eof().text;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("drawing"), DxfText, drawing());
    seeds.add(QStringLiteral("blocks"), DxfText, blocks());
    seeds.add(QStringLiteral("lines"), DxfText, DxfWriter().entities().line(0, 0, 1, 1).endSection().eof().text);
    DXFLine line(DxfLineData{0, 0, 0, 1, 2, 0});
    DXFCircularArc arc(DxfArcData{1, 1, 0, 2, 10, 200, false, {}});
    DXFEllipse ellipse(DxfEllipseData{0, 0, 0, 2, 1, 0, 0.25, 0.5, 2.5, false, {}});
    DXFBezierSpline bezier(DoublePoint(0, 0), DoublePoint(1, 2), DoublePoint(3, 4), DoublePoint(5, 0));
    // The 6 and 3 announce the knots and control points added below, so they must change together.
    // The curve is the quarter circle of the drawing seed.
    DXFSpline spline(DxfSplineData{2, 6, 3, 12});
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
        spline.addKnot(k);
    spline.addControlPoint({1, 0, 0, 1});
    spline.addControlPoint({1, 1, 0, std::sqrt(0.5)});
    spline.addControlPoint({0, 1, 0, 1});
    // The line is saved again at the end, so the reader meets an entity it already has.
    seeds.add(QStringLiteral("entities"), EntityRecords, FuzzSupport::written([&](Fio* f) {
                  return line.save(f) && arc.save(f) && ellipse.save(f) && bezier.save(f) && spline.save(f) &&
                         line.save(f);
              }));
    // Holds pointers to locals, one of them twice, so deleteEntities must not be called on it.
    DXFEntityList list;
    list.append(&line);
    list.append(&spline);
    list.append(&line);
    seeds.add(QStringLiteral("list"), ListRecords,
              FuzzSupport::written([&](Fio* f) { return list.save(f) && list.save(f); }));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Quiet: the readers log every refusal.
    FuzzSupport::application();
    if (size < 1)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case DxfText:
        readText(input);
        break;
    case EntityRecords:
        readRecords(input, false);
        break;
    // The remainder is at most 2, so this is ListRecords.
    default:
        readRecords(input, true);
        break;
    }
    return 0;
}
