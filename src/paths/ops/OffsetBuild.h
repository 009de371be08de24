// Pieces shared by the builders of offset carvings.
#pragma once

#include <QList>
#include <QPointF>

class Carving;
class CarvingBoard;
class Vertex;

namespace OffsetBuild {

// A new vector outline on the board face whose cut takes the source cut's bit (when it has one)
// and depth (when not 0); without a source the cut keeps its defaults.
Carving* newOutline(CarvingBoard* board, int face, const Carving* source);
// The same on the source's own board and face.
Carving* newOutline(const Carving* source);
// Whether the environment switch holds exactly the one character.
bool switchIs(const char* name, char value);
// The outline points from the first along the chain until it ends or comes back to the first.
QList<Vertex*> outlinePoints(const Carving* carving);
// Whether the outline counts as closed (its closed or its auto-close flag).
bool isClosed(const Carving* carving);
// A new closed outline of Bezier vertices, one per cubic (four points each, consecutive cubics
// sharing their ends) at its start, with the cubics' handles kept from the automatic handle
// pass. With smoothJoins, a vertex whose incoming and outgoing handles line up within 0.99 gets
// the tangent join, else the plain one. The ring is auto-closed: its closing segment is the last
// cubic, from the last vertex back to the first. Null without a cubic.
Carving* bezierOutline(CarvingBoard* board, int face, const Carving* source, const QList<QPointF>& chain,
                       bool smoothJoins);

} // namespace OffsetBuild
