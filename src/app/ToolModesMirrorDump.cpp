// "--dump-mirror": the mirror carvings of a project in three states (as
// loaded, rendered, with their paths built), their ends against the mirror
// axis, the union's outline and a click test along it.
#include "app/ToolModes.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "constraints/Vertex.h"
#include "paths/SmPath.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <memory>

namespace ToolModes {

// Maps the numeric carving type to its name. The table is indexed by the type itself, so 8 gives
// "CUnion", while 0 and 9 give "?". A new type needs both a new entry and a higher bound.
const char* carvingTypeName(int type)
{
    static const char* const names[] = {"?",     "CPattern", "CLines",     "CCircle", "CEdgeRout",
                                        "CDrill", "CPath",    "CKeyhole", "CUnion"};
    return type >= 1 && type <= 8 ? names[type] : "?";
}

namespace {

// Cuts to 20 characters before converting, so a multi-byte character is not split. The result is a
// temporary: its constData() is good only within the statement that calls this.
QByteArray shortName(const QString& name)
{
    return name.left(20).toLocal8Bit();
}

// Collects the pointers before the caller does anything with them. A union created while the
// caller goes through the list is therefore not visited in that pass. The cast relies on the
// iterator's CarvingsOnly filter.
QList<Carving*> carvingsOf(Board& board)
{
    QList<Carving*> out;
    for (int face : {0, 3}) {
        CarvingNodeIterator it(board.roots[face], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
            out << static_cast<Carving*>(node);
    }
    return out;
}

// The types for which dumpState() considers a region when closed, or a union when open and
// mirrored.
bool isOutline(const Carving* c)
{
    const int type = c->carvingType();
    return type == Carving::VectorOutline || type == Carving::OvalOutline || type == Carving::PathCarving;
}

// The union's outline sampled into a file of this run's own folder.
void dumpUnion(Carving* c, const QString& csvPath, bool* written)
{
    SmPath* path = c->getSmPath();
    if (!path) {
        std::printf("    union has NO SmPath\n");
        return;
    }
    // Evaluated before the count is read, since the points below are taken from the sampled path.
    path->evaluate(1.0);
    const long n = path->sampleCount();
    // Stay zero for a path without samples, which then prints a gap of 0.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (n > 0) {
        path->getPoint(0, x0, y0);
        path->getPoint(n - 1, x1, y1);
    }
    std::printf("    union path: %ld pts  isLoop=%d  start(%.1f,%.1f) end(%.1f,%.1f) gap=%.2f\n", n,
                int(path->isLoop()), x0, y0, x1, y1, std::hypot(x1 - x0, y1 - y0));
    // One "x,y" line per sample with three decimals: 12.5 and 3 become "12.500,3.000".
    // dumpMirror() reads this same form back for the click test.
    QByteArray text;
    for (long i = 0; i < n; ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        text += QByteArray::number(x, 'f', 3) + ',' + QByteArray::number(y, 'f', 3) + '\n';
    }
    // Every union writes to the same path, so with several of them the click test runs along the
    // last one written. The flag is set only after a complete write and is not cleared again.
    if (writeWhole(csvPath, text)) {
        *written = true;
        std::printf("    wrote %s\n", csvPath.toLocal8Bit().constData());
    }
}

// An open outline's ends against its mirror axis: whether dragging an end
// there would clamp it, where its handles lie, and whether the derived union
// comes about.
void dumpOpenEnds(Carving* c, Carving* mirror, Vertex* first, Vertex* last)
{
    int end = 0;
    for (Vertex* v : {first, last}) {
        // Counted before the null test, so the last point stays end 1 even when the first is
        // missing.
        const int index = end++;
        if (!v)
            continue;
        // Copies of the position, handed to the clamp so that the line below can show the point
        // before and after.
        double x = v->x(), y = v->y();
        const bool clamps = c->clampToMirrorAxis(v, x, y);
        std::printf("    clampToMirrorAxis(end%d) -> %s  (%.0f,%.0f) => (%.0f,%.0f)\n", index,
                    clamps ? "CLAMPS" : "leaves it alone", v->x(), v->y(), x, y);
    }
    if (mirror && first && last) {
        double bx = 0, by = 0, bw = 0, bh = 0;
        c->dimensions(&bx, &by, &bw, &bh);
        // The axis is taken as the middle of this carving's box: x 100 and width 300 put it at
        // 250.
        const double axis = bx + bw / 2;
        end = 0;
        for (Vertex* v : {first, last}) {
            const int index = end++;
            // Each end has one neighbour within an open outline, so the first point is asked for
            // its next handle and the last for its previous one.
            const bool next = v == first;
            double hx = 0, hy = 0;
            const bool has = next ? v->getNextBezierControlPoint(hx, hy) : v->getPrevBezierControlPoint(hx, hy);
            if (!has)
                continue;
            const char* where = hx == axis ? "on the line"
                                : ((hx < axis) == (v->x() < axis)) ? "inside"
                                                                   : "PAST THE LINE";
            std::printf("    end%d %s handle x=%.0f  axis=%.0f  %s\n", index, next ? "next" : "prev", hx, axis, where);
        }
    }
    // Remembered before the call so that CREATED means this call made the union. With a union
    // already there the verdict is "NOT created", yet its closed state is still printed below.
    const bool had = c->hasDerivedUnion();
    c->manageMirrorUnion(true);
    const bool created = !had && c->hasDerivedUnion();
    std::printf("    manageMirrorUnion() -> union %s\n", created ? "CREATED" : "NOT created");
    if (Carving* u = c->getDerivedUnion())
        std::printf("    union closed=%d canRegion=%d\n", int(u->closed), int(u->closed)); // a closed union takes a region
}

// Prints one block per carving. With `third` set it does more than print: it writes the union's
// samples to csvPath and may create a union on the board, so the earlier states have to be dumped
// first.
void dumpState(Board& board, bool third, const QString& csvPath, bool* csvWritten)
{
    // An eighth of an inch in board units: 125 when an inch is 1000 units.
    const double window = board.upm / 8.0;
    for (Carving* c : carvingsOf(board)) {
        Carving* parent = c->mirrorSource();
        std::printf("\ncarving \"%s\"  type=%s  mirrorType=%d  parent=%s  children=%d\n", shortName(c->name).constData(),
                    carvingTypeName(c->carvingType()), c->mirrorType(),
                    parent ? shortName(parent->name).constData() : "-", int(c->mirrorCopies.size()));
        // The two tests exclude each other: a closed outline can take a region by itself, while an
        // open one with mirror copies needs the union.
        const bool canRegion = c->closed && isOutline(c);
        const bool needsUnion = !c->closed && isOutline(c) && !c->mirrorCopies.isEmpty();
        std::printf("    closed=%d autoClose=%d canRegion=%d  needsUnion=%d hasUnion=%d shadowed=%d\n", int(c->closed),
                    int(c->autoClose), int(canRegion), int(needsUnion), int(c->hasDerivedUnion()),
                    int(c->shadowedByUnion()));
        // Either may be null for a carving without outline points, hence the tests before each
        // use.
        Vertex* first = c->first(Vertex::OutlinePoint);
        Vertex* last = c->last(Vertex::OutlinePoint);
        if (first && last)
            std::printf("    ends (%.0f,%.0f) .. (%.0f,%.0f)\n", first->x(), first->y(), last->x(), last->y());
        if (third && c->carvingType() == Carving::Union)
            dumpUnion(c, csvPath, csvWritten);
        Carving* mirror = nullptr;
        // Takes the first copy that is a mirror; any further ones are not examined.
        for (Carving* child : c->mirrorCopies) {
            if (child->isMirror()) {
                mirror = child;
                break;
            }
        }
        if (third && c->carvingType() == Carving::VectorOutline && !c->isMirror())
            dumpOpenEnds(c, mirror, first, last);
        if (!mirror || !first || !last)
            continue;
        VertexCarving::Sibling toMirror;
        for (const VertexCarving::Sibling& s : c->siblings())
            if (s.carving == mirror)
                toMirror = s;
        int end = 0;
        for (Vertex* v : {first, last}) {
            // The end as the mirror shows it. For a plain reflection the gap is twice the distance
            // to the axis. With a window of 125, an end 50 units away has a gap of 100 and counts
            // as a seam; at 70 units the gap is 140 and it does not.
            const D<double> image = c->mapToSibling(toMirror, v->x(), v->y());
            const double gap = std::hypot(image.dx - v->x(), image.dy - v->y());
            std::printf("    end%d gap to its own reflection = %.1f units (%.4f in) -> %s\n", end++, gap,
                        board.upm ? gap / board.upm : 0.0, gap < window ? "ON AXIS (counts as a seam)" : "OFF AXIS");
        }
    }
}

} // namespace

// Returns 2 when the project cannot be read, otherwise 0. Rendering and updating change the board
// in memory, but nothing is saved back to the project.
int dumpMirror(const QStringList& args)
{
    const QString path = pathArgument(args, 2);
    std::unique_ptr<Board> board(readProjectFile(path, nullptr));
    if (!board) {
        std::fprintf(stderr, "--dump-mirror: cannot read %s\n", path.toLocal8Bit().constData());
        return 2;
    }
    // The union's outline goes to a folder of this run: a fixed name in the
    // shared temporary folder could be another run's or another user's file.
    QTemporaryDir temp;
    const QString csvPath = temp.isValid() ? temp.path() + QStringLiteral("/union_path.csv") : QString();
    bool csvWritten = false;

    std::printf("upm %.0f   axis window %.1f units (1/8\")\n", double(board->upm), board->upm / 8.0);
    // The order of the three dumps matters: each following step changes the board, so the loaded
    // state can be seen only here.
    dumpState(*board, false, csvPath, &csvWritten);
    std::printf("\n===== after Board::render() =====\n");
    board->render(false, false);
    dumpState(*board, false, csvPath, &csvWritten);
    std::printf("\n===== after updateCarving (paths built) =====\n");
    for (Carving* c : carvingsOf(*board))
        if (!c->isMirror() && c->carvingType() != Carving::Union)
            c->updateCarving(0);
    dumpState(*board, true, csvPath, &csvWritten);
    // Rendered again because the last dump may have added unions, and the click test should meet
    // the board as it now stands.
    board->render(false, false);

    if (csvWritten) {
        QFile file(csvPath);
        if (file.open(QIODevice::ReadOnly)) {
            QList<QPointF> points;
            while (!file.atEnd()) {
                const QList<QByteArray> parts = file.readLine().trimmed().split(',');
                bool okX = false, okY = false;
                // value() gives an empty array for a missing field. That fails the conversion, so
                // a malformed line is dropped.
                const double x = parts.value(0).toDouble(&okX), y = parts.value(1).toDouble(&okY);
                if (parts.size() == 2 && okX && okY)
                    points << QPointF(x, y);
            }
            QMap<QString, int> counts;
            // Every 40th point is enough for a tally: 100 points are tested at 0, 40 and 80.
            for (qsizetype i = 0; i < points.size(); i += 40) {
                // Clicks are in whole units, so the sample is rounded to the nearest one. Only
                // face 0 is tested.
                Carving* hit = board->carvingAt(0, int(std::lround(points[i].x())), int(std::lround(points[i].y())));
                const QString label = hit ? QStringLiteral("%1 (type %2)%3")
                                                .arg(hit->name)
                                                .arg(hit->carvingType())
                                                .arg(hit->shadowedByUnion() ? QStringLiteral(" SHADOWED") : QString())
                                          : QStringLiteral("(nothing)");
                // A label seen for the first time starts at zero. The map keeps the labels sorted
                // for printing.
                ++counts[label];
            }
            std::printf("\nclick test along the outline (%d samples):\n", int(points.size() / 40));
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                std::printf("    %-40s %d\n", it.key().toLocal8Bit().constData(), it.value());
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace ToolModes
