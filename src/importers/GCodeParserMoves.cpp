// G-code move resolution: one block and the modal state into moves in
// absolute inches, with units, the G92 shift, incremental coordinates, arcs
// reduced to start, end, centre and direction, drilling cycles as plunges.
#include "importers/GCodeParser.h"

#include "importers/GCodeNumbers.h"

#include <QCoreApplication>

#include <cmath>

namespace {

bool nearCode(double g, double code)
{
    return std::abs(g - code) < 0.001;
}

} // namespace

bool GCodeParser::resolve(const Block& block, State& state, Moves& moves, int64_t line)
{
    moves.count = 0;
    const bool hasX = block.has('X'), hasY = block.has('Y'), hasZ = block.has('Z');
    if (hasZ)
        state.zSeen = true;

    bool home = false;
    for (const double g : block.gCodes) {
        if (nearCode(g, 92)) {
            // The block only shifts the origin.
            if (hasX)
                state.offsetX = state.x - block.word('X') * state.unitScale;
            if (hasY)
                state.offsetY = state.y - block.word('Y') * state.unitScale;
            if (hasZ)
                state.offsetZ = state.z - block.word('Z') * state.unitScale;
            return false;
        }
        // G10's axis words are offsets to store, not a place to go.
        if (g >= 10 - 0.001 && g < 11 - 0.001)
            return false;
        // G28 and G30 go to the point named on their way to the stored home
        // position, which the file does not hold: the move is a rapid to it.
        if (nearCode(g, 28) || nearCode(g, 30))
            home = true;
        else if (nearCode(g, 28.1) || nearCode(g, 30.1))
            return false; // stores the position; its words name no move
    }
    if (!hasX && !hasY && !hasZ)
        return false;
    if (state.motion == -1 && !home && !state.drilling)
        return false;

    const auto target = [&state](bool has, double value, double current, double offset) {
        if (!has)
            return current;
        return state.absolute ? value * state.unitScale + offset : current + value * state.unitScale;
    };
    const double tx = target(hasX, block.word('X'), state.x, state.offsetX);
    const double ty = target(hasY, block.word('Y'), state.y, state.offsetY);
    const double tz = target(hasZ, block.word('Z'), state.z, state.offsetZ);

    const int32_t lineField = GCodeNumbers::saturated(line);
    const auto fill = [&](GCodeMove& m, int32_t type, double sx, double sy, double sz, double ex, double ey,
                          double ez) {
        m.type = type;
        m.startX = sx, m.startY = sy, m.startZ = sz;
        m.endX = ex, m.endY = ey, m.endZ = ez;
        m.centerX = m.centerY = 0;
        m.feed = state.feed;
        m.spindle = state.spindle;
        m.tool = state.tool;
        m.line = lineField;
        m.cutting = false;
    };
    const auto cuts = [&](double endZ) {
        return state.zSeen ? endZ <= m_stockTop + 0.00001 : state.spindleOn;
    };

    if (home) {
        fill(moves.move[0], GCodeMove::Rapid, state.x, state.y, state.z, tx, ty, tz);
        moves.count = 1;
        state.x = tx, state.y = ty, state.z = tz;
        return true;
    }

    if (state.drilling) {
        // A hole: over it at the height before, down to the hole bottom at
        // the feed, and back up to that height.
        if (hasZ) {
            state.cycleZ = tz;
            state.cycleZSet = true;
        }
        const double bottom = state.cycleZSet ? state.cycleZ : state.z;
        const double z0 = state.z;
        fill(moves.move[0], GCodeMove::Rapid, state.x, state.y, z0, tx, ty, z0);
        fill(moves.move[1], GCodeMove::Straight, tx, ty, z0, tx, ty, bottom);
        moves.move[1].cutting = cuts(bottom);
        fill(moves.move[2], GCodeMove::Rapid, tx, ty, bottom, tx, ty, z0);
        moves.count = 3;
        state.x = tx, state.y = ty;
        return true;
    }

    GCodeMove& m = moves.move[0];
    fill(m, GCodeMove::Rapid, state.x, state.y, state.z, tx, ty, tz);
    moves.count = 1;
    if (state.motion == 0) {
        state.x = tx, state.y = ty, state.z = tz;
        return true;
    }
    m.type = state.motion == 1 ? GCodeMove::Straight : state.motion;
    if (m.type == GCodeMove::Clockwise || m.type == GCodeMove::CounterClockwise) {
        if (state.plane != 17) {
            if (_noting())
                warn(QCoreApplication::translate("GCodeParser",
                                                 "arcs outside the XY plane are imported as straight lines"),
                     line);
            m.type = GCodeMove::Straight;
        } else if (block.has('I') || block.has('J')) {
            const double i = block.has('I') ? block.word('I') * state.unitScale : 0;
            const double j = block.has('J') ? block.word('J') * state.unitScale : 0;
            // Absolute centres are read in the current coordinate system, as
            // the end points are: the same G92 shift.
            if (state.arcCentersAbsolute) {
                m.centerX = i + state.offsetX;
                m.centerY = j + state.offsetY;
            } else {
                m.centerX = m.startX + i;
                m.centerY = m.startY + j;
            }
        } else if (block.has('R')) {
            const double r = block.word('R') * state.unitScale;
            const double dx = m.endX - m.startX, dy = m.endY - m.startY;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (!(d >= 0.00001) || std::abs(r) < d / 2 - 0.00001) {
                if (_noting())
                    warn(QCoreApplication::translate("GCodeParser",
                                                     "unusable arc radius; imported as a straight line"),
                         line);
                m.type = GCodeMove::Straight;
            } else {
                const double square = r * r - d * d / 4;
                const double h = square > 0 ? std::sqrt(square) : 0;
                double s = m.type == GCodeMove::CounterClockwise ? 1 : -1;
                if (r < 0)
                    s = -s;
                // A positive R takes the shorter arc: the centre lies to the
                // right of the chord for a clockwise arc.
                m.centerX = (m.startX + m.endX) / 2 + s * h * -dy / d;
                m.centerY = (m.startY + m.endY) / 2 + s * h * dx / d;
            }
        } else {
            if (_noting())
                warn(QCoreApplication::translate("GCodeParser",
                                                 "arc with no I/J/R; imported as a straight line"),
                     line);
            m.type = GCodeMove::Straight;
        }
    }
    m.cutting = cuts(m.endZ);
    state.x = tx, state.y = ty, state.z = tz;
    return true;
}
