// The board's side of the carving-information record: applying an edit to
// the selected carvings and summarising the selection for the ribbon.
#pragma once

#include <QList>

class Board;
class Carving;
class Cut;
class BoardHost;
struct CarvingInfo;

namespace BoardCarving {

// Applies an edit record to the selected carvings of every face, inside the
// undo step the caller opened; when any change is refused, what this call
// changed (dialog and editor steps included) is undone again and the answer
// is false. Renders asked for meanwhile collapse into one render at the end.
bool setCarvingInfo(Board* board, CarvingInfo* info);
// Fills a summary of the selection (which commands fit it, which values its
// nodes share) and hands it to the host's setCarvingInfo (a null board when
// nothing is selected); a null host does nothing.
void updateCarvingInfo(Board* board, BoardHost* host);
// Auto Optimize on the selected carvings of the face (Board::autoOptimize);
// answers the number of carvings changed.
int autoOptimize(Board* board, int face);
// The same choice for the listed carvings of the face, inside the caller's
// undo step; answers the number changed.
int autoOptimizeCarvings(Board* board, const QList<Carving*>& carvings, int face);
// Spreads the cut's holding tabs afresh along its path, as a change the
// undo history records.
void placeTabs(Cut* cut);

} // namespace BoardCarving
