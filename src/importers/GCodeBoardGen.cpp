// Turns the last G-code build into a new board with matched bits.
#include "importers/GCodeBoardGen.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/MachineTargets.h"
#include "importers/GCodeImporter.h"
#include "importers/GCodeParser.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace gcodeboardgen {

QString boardGenTr(const char* text)
{
    return QCoreApplication::translate("GCodeBoardGen", text);
}

// The library in library order, without empty entries, the derived neck
// bits (hidden, type Neck) and the working copies that dialogs and undo
// records make (live bit objects the manager does not hold).
QList<Bit*> candidates()
{
    // Without a manager the list stays empty, and matchBit then finds nothing.
    QList<Bit*> out;
    BitManager* manager = BitManager::getInstance();
    if (!manager)
        return out;
    // A project bit passes without being held by the manager; any other bit must be held.
    for (Bit* bit : manager->getBitList())
        if (bit && !bit->hidden && bit->storedType() != Bit::Neck && (bit->projectBit || manager->holds(bit)))
            out.append(bit);
    return out;
}

// Half away from zero, computed in double so that an absurd extent is
// refused rather than overflowing int.
double roundAway(double v)
{
    // Negative values are mirrored, rounded and mirrored back: -2.5 becomes -floor(3.0) = -3,
    // where floor(v + 0.5) would give -2.
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// Moves a carving to the end of the group: moveTo puts a node without
// `after` at the top.
void append(CarvingGroup* group, CarvingNode* node)
{
    // An empty group has no last child to follow, so null is passed; the top is then the end as
    // well.
    node->moveTo(group, group->children.isEmpty() ? nullptr : group->children.last());
}

} // namespace gcodeboardgen

using namespace gcodeboardgen;

GCodeBoardGen::GCodeBoardGen(const GCodeImporter* importer, const QString& path)
    : m_importer(importer), m_path(path)
{}

QString GCodeBoardGen::bitKind(Bit* bit)
{
    const QString name = bit->description.name.toLower();
    auto any = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* w) { return name.contains(QLatin1String(w)); });
    };
    // The order of the three tests decides when a name holds words of several kinds: "60 degree
    // carving" is a ball because "carving" is looked for before "degree".
    if (any({"ballnose", "carving", "carve"}))
        return QStringLiteral("ball");
    if (any({"cutting", "straight", "mill"}))
        return QStringLiteral("flat");
    if (any({"degree", "v-bit", "vee"}))
        return QStringLiteral("vbit");
    // Reached only when the name says nothing. Other types give an empty kind, which kindMatches
    // in matchBit never accepts.
    switch (bit->type()) {
    case Bit::Straight:
        return QStringLiteral("flat");
    case Bit::BallnoseType:
        return QStringLiteral("ball");
    case Bit::VGroove:
        return QStringLiteral("vbit");
    default:
        return QString();
    }
}

bool GCodeBoardGen::isSpecial(const Bit* bit)
{
    const QString name = bit->description.name.toLower();
    for (const char* w : {"foam", "rubber", "eva", "laser", "rotary"})
        if (name.contains(QLatin1String(w)))
            return true;
    return false;
}

// Matches a V bit with a known angle by angle alone, and every other tool by diameter. A V tool
// without an angle therefore goes through the diameter search, where the bit must still be of kind
// "vbit". The result is a pointer from the candidates list, not a copy.
Bit* GCodeBoardGen::matchBit(const GCodeTool& tool)
{
    const QList<Bit*> bits = candidates();
    if (bits.isEmpty())
        return nullptr;

    if (tool.kind == QLatin1String("vbit") && tool.angle > 0) {
        Bit* best = nullptr;
        int bestScore = 0;
        for (Bit* bit : bits) {
            if (bit->description.angle <= 0)
                continue;
            // Any fraction of the bit's angle is dropped first, so the score is in whole degrees.
            const int score = std::abs(int(bit->description.angle) - tool.angle);
            // The special test only breaks ties: a laser bit one degree off still beats an
            // ordinary bit two degrees off. Among full equals the earlier bit in library order
            // stays.
            if (!best || score < bestScore || (score == bestScore && isSpecial(best) && !isSpecial(bit))) {
                best = bit;
                bestScore = score;
            }
        }
        // At most two degrees off: a 60 degree tool takes bits of 58 to 62 degrees.
        return best && bestScore < 3 ? best : nullptr;
    }

    // Written as a negation so that a NaN diameter is refused along with zero and negative ones.
    if (!(tool.diameter > 0))
        return nullptr;
    // Ten percent of the diameter, but at least 0.03 in, which rules below 0.3 in. A 0.25 in tool
    // gets 0.03 and accepts widths from about 0.22 to 0.28; a 0.5 in tool gets 0.05.
    const double tolerance = std::max(0.1 * tool.diameter, 0.03);
    auto kindMatches = [&](Bit* bit) {
        const QString k = bitKind(bit);
        // A tool without a kind accepts any bit whose kind is known.
        return tool.kind.isEmpty() ? !k.isEmpty() : k == tool.kind;
    };
    Bit* best = nullptr;
    bool bestKind = false, bestOrdinary = false;
    double bestOff = 0;
    for (Bit* bit : bits) {
        const double w = bit->width();
        if (!(w > 0))
            continue;
        const double off = std::abs(w - tool.diameter);
        if (off > tolerance)
            continue;
        const bool k = kindMatches(bit);
        const bool ordinary = !isSpecial(bit);
        // Ranks by kind first, then ordinary before special, and only then by closeness. For a
        // flat 0.25 in tool, a flat bit of 0.27 beats a ball of exactly 0.25. The 1e-9 keeps
        // rounding noise from replacing an earlier bit that is just as close.
        bool better = false;
        if (!best)
            better = true;
        else if (k != bestKind)
            better = k;
        else if (ordinary != bestOrdinary)
            better = ordinary;
        else
            better = off < bestOff - 1e-9;
        if (better) {
            best = bit;
            bestKind = k;
            bestOrdinary = ordinary;
            bestOff = off;
        }
    }
    // As a matching kind outranks the rest, a best bit of the wrong kind means that no bit within
    // the tolerance had the right one.
    return best && bestKind ? best : nullptr;
}

QString GCodeBoardGen::bitLabel(const GCodeTool& tool)
{
    // The messages below are reached only after the match has failed, and they follow the split
    // between angle and diameter in matchBit.
    if (Bit* bit = matchBit(tool))
        return bit->description.name;
    if (tool.kind != QLatin1String("vbit")) {
        if (!(tool.diameter > 0))
            return boardGenTr("no size in the file");
        return boardGenTr("no bit close to %1 in").arg(tool.diameter, 0, 'f', 3);
    }
    if (tool.angle <= 0)
        return boardGenTr("a V bit, but the file gave no angle");
    return boardGenTr("no %1 degree V bit").arg(tool.angle);
}

// Sizes the board from the importer's last build, fills one group through addRaster or addPaths,
// and hands the board over only if that succeeds. m_upm has to be set before either is called,
// since both scale inches to board units by it.
Board* GCodeBoardGen::buildBoard(const QString& machineTarget, QString& error)
{
    double width = 0, height = 0;
    m_importer->boardSize(m_importer->opts, width, height);
    if (!(width > 0) || !(height > 0)) {
        error = boardGenTr("The file described no usable area.");
        return nullptr;
    }
    double deepest = 0;
    if (m_importer->raster())
        deepest = m_importer->grid().deepest;
    else
        for (const GCodePath& p : m_importer->paths())
            deepest = std::max(deepest, p.maxDepth);

    const bool newer = machineTarget == QLatin1String(MachineTargets::_tarvishName) ||
                       machineTarget == QLatin1String(MachineTargets::_tarvish2Name);
    // Board units per inch. The two newer targets get 1024 when both sides are at most 10 in, else
    // 512: a 10 x 8 board uses 1024, a 12 x 8 board 512. Other targets use 128.
    m_upm = newer ? (width <= 10 && height <= 10 ? 1024 : 512) : 128;

    const double w = roundAway(width * m_upm);
    const double h = roundAway(height * m_upm);
    // Leaves at least 0.125 in of stock below the deepest cut and is never thinner than 0.75 in.
    // At 128 units per inch, a cut of 0.5 in gives 0.75 in or 96 units; a cut of 0.875 in gives 1
    // in or 128 units.
    const double t = std::floor(std::max(deepest + 0.125, 0.75) * m_upm + 0.5);
    // A board beyond the project record's range saves and never opens
    // again (a millimetre file read as inches is 25.4 times too large).
    auto inRange = [](double v) { return v >= 1 && v <= Board::MaxRecordUnits; };
    // Has to come before the casts to int below, because converting a double outside int's range
    // is undefined. The lower bound of 1 also refuses a side that rounds to nothing, and NaN fails
    // both comparisons.
    if (!inRange(w) || !inRange(h) || !inRange(t)) {
        error = boardGenTr("The work is too large for one board (%1 x %2 in).")
                    .arg(width, 0, 'f', 2)
                    .arg(height, 0, 'f', 2);
        return nullptr;
    }

    auto board = std::make_unique<Board>(int(m_upm), int(w), int(h), int(t), Board::MeasureSystem(0), QString(),
                                         false, false, false, false);
    board->machineTarget = machineTarget;
    // For a file "sign.v2.nc" the board is named "sign.v2" and the group "sign.v2.nc".
    const QFileInfo info(m_path);
    board->setName(info.completeBaseName());
    auto* group = new CarvingGroup(board.get(), 0, nullptr);
    group->setName(info.fileName());
    const bool ok = m_importer->raster() ? addRaster(board.get(), group, error) : addPaths(board.get(), group, error);
    if (!ok)
        return nullptr; // the board deletes the nodes of its trees with itself
    return board.release();
}

bool GCodeBoardGen::addRaster(Board* board, CarvingGroup* group, QString& error)
{
    const GCodeHeightGrid& g = m_importer->grid();
    // The size test guards the Pattern made below, which is handed a bare pointer along with cols
    // and rows; the product is taken in size_t so that it can't overflow int. The deepest value
    // must be positive because each cell is divided by it.
    if (g.cols < 2 || g.rows < 2 || g.heights.empty() || !(g.deepest > 0) ||
        g.heights.size() != size_t(g.cols) * size_t(g.rows)) {
        error = boardGenTr("The height grid recovered from this file was empty.");
        return false;
    }
    // Uncut surface 1048576, the deepest cell 1, a cell no tool reached 0.
    std::vector<float> values(g.heights.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // Cells beyond the end of marked count as unmarked and keep the 0 they were created with.
        const bool marked = i < g.marked.size() && g.marked[i];
        if (!marked)
            continue;
        const double d = std::min(1.0, std::max(0.0, double(g.heights[i]) / g.deepest));
        // With a deepest cut of 0.5 in, a cell 0.125 in deep has d = 0.25 and becomes 0.75 *
        // 1048575 + 1 = 786432.25. The added 1 keeps the deepest cell apart from the 0 of
        // unreached cells.
        values[i] = float((1 - d) * 1048575 + 1);
    }
    const QFileInfo info(m_path);
    Pattern pattern(info.completeBaseName(), g.cols, g.rows, values.data(), 0, 0, 0, 0, 0);
    pattern.setRise(float(g.deepest));
    const double margin = m_importer->opts.margin;
    // The extent is whole cells, cols * cell by rows * cell, as in GCodeImporter::boardSize, so
    // the margin comes out equal on all sides.
    auto* carving = new Carving(board, 0, pattern, margin * m_upm, margin * m_upm, g.cols * g.cell * m_upm,
                                g.rows * g.cell * m_upm, g.deepest * m_upm);
    if (m_importer->opts.useFileBits) {
        // One relief has one carving to give a bit to, so the first tool in the file's list with a
        // match supplies it and later tools are not tried.
        for (const GCodeTool& tool : m_importer->stats().tools) {
            if (Bit* bit = matchBit(tool)) {
                if (Cut* cut = carving->currentCut)
                    cut->setBit(bit);
                break;
            }
        }
    }
    append(group, carving);
    return true;
}

bool GCodeBoardGen::addPaths(Board* board, CarvingGroup* group, QString& error)
{
    const bool fileBits = m_importer->opts.useFileBits;
    // Both tables go by tool number, so the library is searched once per tool, not once per path.
    // If a number is listed twice, the later entry replaces the earlier one.
    QHash<int32_t, Bit*> bits;
    QHash<int32_t, double> diameters;
    for (const GCodeTool& tool : m_importer->stats().tools) {
        if (fileBits)
            bits.insert(tool.number, matchBit(tool));
        diameters.insert(tool.number, tool.diameter);
    }
    const std::vector<GCodePath>& paths = m_importer->paths();
    const QString nothing = boardGenTr("Nothing in this file could be turned into a path.");
    if (paths.empty()) {
        error = nothing;
        return false;
    }
    const double upm = m_upm;
    int made = 0;
    for (const GCodePath& path : paths) {
        // Null when file bits are off, the tool is not listed or nothing matched; the cut then
        // keeps the bit it was created with.
        Bit* bit = fileBits ? bits.value(path.tool, nullptr) : nullptr;
        // A plunge becomes a drill carving with a single vertex at its start point.
        if (path.plunge) {
            auto* c = new Carving(board, 0, Carving::Drill);
            c->addVertex(path.startX * upm, path.startY * upm, Vertex::OutlinePoint, Vertex::LineForm,
                         Vertex::PlainJoin, nullptr);
            Cut* cut = c->currentCut;
            if (cut) {
                cut->setDepth(path.maxDepth * upm);
                double diameter = diameters.value(path.tool, 0);
                // The file's diameter comes first. A bit can be present without one, as a V tool
                // is matched by angle, and then the bit's width stands in.
                if (!(diameter > 0) && bit)
                    diameter = bit->width();
                if (diameter > 0)
                    cut->setDiameter(diameter * upm);
                if (bit)
                    cut->setBit(bit);
            }
            append(group, c);
            ++made;
            continue;
        }
        // A path that goes nowhere makes no carving and is not counted in made.
        if (path.segments.empty())
            continue;
        auto* c = new Carving(board, 0, Carving::VectorOutline);
        const size_t n = path.segments.size();
        std::vector<Vertex*> vertices;
        vertices.reserve(n + 1);
        // A vertex carries the form of the segment that leaves it, so n segments need n + 1
        // vertices, and the last one, which starts no segment, is given the line form.
        auto formAt = [&](size_t i) {
            return i < n && path.segments[i].type == GCodeSegment::Arc ? Vertex::ArcForm : Vertex::LineForm;
        };
        vertices.push_back(c->addVertex(path.startX * upm, path.startY * upm, Vertex::OutlinePoint, formAt(0),
                                        Vertex::PlainJoin, nullptr));
        for (size_t i = 0; i < n; ++i)
            vertices.push_back(c->addVertex(path.segments[i].x * upm, path.segments[i].y * upm,
                                            Vertex::OutlinePoint, formAt(i + 1), Vertex::PlainJoin, nullptr));
        // A second pass, run once all vertices are in, so that both ends of an arc exist before it
        // is shaped. fromX and fromY hold the start of the current segment and must move on after
        // lines too.
        double fromX = path.startX, fromY = path.startY;
        for (size_t i = 0; i < n; ++i) {
            const GCodeSegment& s = path.segments[i];
            if (s.type == GCodeSegment::Arc && vertices[i]) {
                Vertex* v = vertices[i];
                // The radius is the distance from the arc's start to its centre: from (1, 0) about
                // (0, 0) it is 1 in, or 128 units at 128 per inch.
                v->setRadius(std::hypot(fromX - s.centerX, fromY - s.centerY) * upm, false);
                v->setCenter(s.centerX * upm, s.centerY * upm, false, nullptr, true);
                // Centre and radius fit both ways round the circle; the file's direction decides
                // whether the arc is reversed.
                if (s.ccw)
                    v->reverseArc(true);
            }
            fromX = s.x;
            fromY = s.y;
        }
        if (path.closed) {
            Vertex* first = c->first(Vertex::OutlinePoint);
            Vertex* last = c->last(Vertex::OutlinePoint);
            // An end within 0.002 in of the start would leave two vertices on one spot in a closed
            // outline. The deleted vertex starts no segment, so no arc is lost with it.
            if (first && last && first != last &&
                std::hypot(first->x() - last->x(), first->y() - last->y()) < 0.002 * upm)
                c->delVertex(last);
            c->setAutoClose(true);
        }
        if (Cut* cut = c->currentCut) {
            cut->setDepth(path.maxDepth * upm);
            if (bit)
                cut->setBit(bit);
        }
        append(group, c);
        ++made;
    }
    // Paths were present, but each was neither a plunge nor had a segment.
    if (made == 0) {
        error = nothing;
        return false;
    }
    return true;
}
