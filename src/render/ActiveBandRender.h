// The full-resolution render of the active band: face rows in view composited
// at one cell a board unit while the board's grids work at a coarser shift,
// on the task pool, published to the board when done.
#pragma once

#include "board/Board.h"
#include "core/OfflineTask.h"

#include <functional>
#include <memory>

namespace ActiveBandRender {

// Rows [top, bottom) of the face at full resolution: the face's reliefs
// composited as the face render composites them, then the working grid's
// through cuts and the cuts of carvings that are not reliefs (vector work,
// drills) taken over from it. Null when the rows cannot be had, or when
// `stop` (asked before each row of each layer) answered true: a band
// stopped part way is never handed out.
std::shared_ptr<Board::ActiveBand> renderBand(Board& board, int face, int top, int bottom,
                                              const std::function<bool()>& stop = {});

} // namespace ActiveBandRender

class ActiveBandTask : public OfflineTask {
public:
    ActiveBandTask(Board* board, int face, int top, int bottom, int serial);

    void progress(unsigned* done, unsigned* total, QString* text) const override;
    bool run() override;

    Board* board;
    int face;
    int top;
    int bottom;
    int serial;
};
