// Small helpers the editor's parts share.
#pragma once

#include <QList>

#include <cmath>

class Board;
class Carving;
class Vertex;

namespace EditorUtil {

// Board lengths that differ by less than 0.01 are equal.
inline bool dimEqual(double a, double b)
{
    return std::fabs(a - b) < 0.01;
}

// The selected carvings of a face (selected themselves or inside a selected
// group), top first; none for a face outside 0 to 5.
QList<Carving*> selectedCarvings(Board* board, int face);

// The number of outline points of a carving.
int outlineCount(const Carving* carving);

// Makes the cut nearest the board point the current cut of an outline,
// oval or union that takes decorations; true when the current cut changed.
bool selectNearestCut(Carving* carving, double x, double y);

// The carving of a vertex, or null.
Carving* carvingOf(const Vertex* v);
// The board of a carving, or null.
Board* boardOf(const Carving* c);
// The next point of the vertex's outline.
Vertex* nextOutline(const Vertex* v);
// Whether the carving is a pattern carving with some text.
bool isTextCarving(const Carving* c);

// Rounds half away from zero.
inline double roundHalfAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

} // namespace EditorUtil
