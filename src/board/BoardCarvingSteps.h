// The steps of a carving-information edit that live apart from the value
// properties: the array of copies, the dialog and editor launches and the
// making of a library pattern from a group.
#pragma once

#include <QList>
#include <QRect>

#include <functional>

class Bit;
class Board;
class Carving;
class CarvingGroup;
class CarvingNode;
class CarvingPocketData;
class Cut;
class Path;
struct CarvingInfo;

namespace BoardCarving {

// The cut a carving is carved with: its current one, else its default.
Cut* cutOf(Carving* c);
// Whether the carving has a surface of some kind.
bool hasSurface(const Carving* c);
// Whether the carving's pattern is text with some letters.
bool textBody(const Carving* c);

// Every selected carving of faces 0 to 5, face by face, depth first.
QList<Carving*> selectedCarvings(const Board& board);
// Every selected node passing the iterator filter, faces 0 to 5.
QList<CarvingNode*> selectedNodes(const Board& board, int filter);


// Adds a mirror copy of the type that joins its source (and the source's
// vector group, which then rebuilds its regions).
void addMirrorCopy(Carving* source, int mirrorType);

// Makes or edits the array of copies of the selection through the array
// dialog; the ghost array is gone again afterwards.
void arrayCopies(Board* board, const QList<Carving*>& selection);
// The surface, puff, profile editor, envelope, trajectory, decoration,
// pocket-region and union steps; answers the outcome, which none of them
// turns from false to true.
bool dialogSteps(Board* board, const CarvingInfo* info, const QList<Carving*>& selection, bool outcome);
// Gives a pocket carving new pocket data of that depth (inches), as a
// change the history records.
bool setPocketDepth(Board& board, Carving* carving, double inches);

// Renders a group's decorations and merges its children alone into the
// face's maps: the renderer installs it. The carvings that cut and the
// vector groups' routes follow on the board's side.
using GroupRenderer = std::function<void(Board* board, int face, CarvingGroup* group)>;
extern GroupRenderer groupRenderer;
// Routes the bit along a chain-coded path (positions and depths divided by
// its scale, rounded half away from zero); a conforming path rides on the
// face's z snapshot.
void routePath(Board& board, const Path& path, Bit* bit, int face, bool conform);
// The group's extent clamped to the face as the maker checks it; null when
// it is narrower or lower than 2 units.
QRect patternWindow(const Board& board, int face, const QRect& extent);
// The cells of the face's z map that hold heights, widened by one unit and
// clipped to the face; null when none does.
QRect renderedBounds(const Board& board, int face);
// Renders the first selected group alone into its face and offers the
// result to the pattern library. False when nothing was made.
bool makePattern(Board* board);

} // namespace BoardCarving
