// What the board asks of the renderer: whole-board renders, the full-resolution
// preview switch, freeing its render buffers, and the raster tools that cut a
// face's height field. The rendering library implements it and installs it at
// start-up; without one a board never renders and the raster tools cut nothing.
#pragma once

#include <QList>
#include <QString>

class Bit;
class Board;
class Carving;
class OfflineTask;
class PathList;
struct LayerSlice;
struct LayerSliceSpec;

class BoardRenderService {
public:
    virtual ~BoardRenderService();

    // Not owned; null removes the registration.
    static void setInstance(BoardRenderService* service);
    static BoardRenderService* instance();

    // Renders the board (in the background unless the board renders at once).
    virtual void render(Board* board, bool partial, bool wait) = 0;
    // Starts a render and returns at once where the board allows it; the view
    // and the rendered signal follow when it ends. Without such a renderer
    // the render is the ordinary one.
    virtual void renderInBackground(Board* board, bool updateInfo) { render(board, false, updateInfo); }
    // Waits for such a render of the board and finishes it.
    virtual void settleRender(Board*) {}
    // Cancels and joins every background render before an edit that no input
    // event announced (a posted call or a timer that changes a board): input
    // events are guarded on their own.
    virtual void cancelForEdit() {}
    // The same through the installed service, when there is one.
    static void cancelRendersForEdit();
    virtual void setFullResPreview(Board* board, bool on, bool renderNow) = 0;
    // Frees the scratch buffers the renderer keeps for the board.
    virtual void freeBoard(Board* board) = 0;
    // The render body, one face, the closing work and a bit application
    // (see the members of Board of the same names). The defaults do nothing.
    virtual void renderReal(Board* board);
    virtual void renderFace(Board* board, int face, bool analysis, OfflineTask** chain);
    virtual void renderEnd(Board* board, OfflineTask* task);
    virtual void applyBit(Board* board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode,
                          OfflineTask* task, int flags);
    // Feathering above the board surface (0: the step did not run) and the
    // laser surface field of a rectangle (null: none).
    virtual int featherAboveBoard(Board* board, int face, int x0, int y0, int x1, int y1, int margin);
    // Feathering and draft of a carving, and the letter print of a z map
    // rectangle (the defaults do nothing).
    virtual void feather(Board* board, Carving* carving, int width, int depth, bool flip);
    virtual void doDraft(Board* board, Carving* carving, int level);
    virtual void showData(Board* board, const char* label, int face, int x, int y, int width, int height);
    virtual float* buildLaserSurfaceField(Board* board, int face, const float* millingZ, int x, int y, int w,
                                          int h);

    // Renders rows [top, bottom) of a face at full resolution on the task
    // pool as the task given (made and started here, or null when nothing
    // was started) and publishes them with Board::publishActiveBand under
    // the request's serial. The default starts nothing.
    virtual OfflineTask* renderActiveBand(Board* board, int face, int top, int bottom, int serial);

    virtual void rout(Board* board, int x, int y, int depth, int id, Bit* bit, int face) = 0;
    virtual void routScaled(Board* board, int x, int y, int depth16, int id, Bit* bit, int face) = 0;
    virtual void drill(Board* board, int x, int y, int depth, int radius, int id, int face) = 0;
    virtual void keyhole(Board* board, int x0, int y0, Bit* bit, int x1, int y1, Bit* cutOutBit, int depth,
                         int id, int face) = 0;
    virtual void edgeRout(Board* board, int start, int length, int depth, Bit* bit, int edge, int inset,
                          int id) = 0;
    virtual int pocketFloorZ(const Board* board, int x, int y) const = 0;
    // Fills the board's pocket floor list (the default builds none).
    virtual void buildPocketFloors(Board* board);
    // Merges one carving's relief alone, at its raster position, into
    // zeroed scratch maps laid out like the face's working grid (the
    // default merges nothing).
    virtual void mergeAlone(Board* board, Carving* carving, int face, float* z, unsigned short* owner);
    // Vectorizing and relief slicing (see the members of Board of the same
    // names). The defaults trace nothing and slice nothing.
    virtual PathList vectorize(Board* board, const QList<Carving*>& carvings, bool holes);
    virtual bool sliceRelief(Board* board, const QList<Carving*>& carvings, const LayerSliceSpec& spec,
                             QList<LayerSlice>& slices, double* height, QString& error);
};
