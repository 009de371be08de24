// A render service that draws and cuts nothing. Board tests derive from it
// and override only what they watch (renders asked for, merged rasters).
#pragma once

#include "board/BoardRenderService.h"

class NullRenderService : public BoardRenderService {
public:
    void render(Board*, bool, bool) override {}
    void setFullResPreview(Board*, bool, bool) override {}
    void freeBoard(Board*) override {}
    void rout(Board*, int, int, int, int, Bit*, int) override {}
    void routScaled(Board*, int, int, int, int, Bit*, int) override {}
    void drill(Board*, int, int, int, int, int, int) override {}
    void keyhole(Board*, int, int, Bit*, int, int, Bit*, int, int, int) override {}
    void edgeRout(Board*, int, int, int, Bit*, int, int, int) override {}
    int pocketFloorZ(const Board*, int, int) const override { return 0; }
};
