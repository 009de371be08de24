// Drawing one board: per face its surface, the walls of cut-throughs, the laser
// overlay, keep-out zones, grid and centre lines, the editor's aids on the face,
// the text preview, the ghost array of an array edit and the strips of a tiled board.
#include "views/BoardWin.h"

#include "views/BoardViewData.h"
#include "views/TextPreview.h"
#include "views/ViewHost.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"
#include "curves/SplineData.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The face's handles and markers register their pick shapes in the face's
// own coordinates, as they are drawn; the pick ray runs in the world frame,
// so they are carried there once the face is done.
void picksToWorld(std::vector<GLWin::PickObject>& objects, size_t from, const double* m)
{
    const auto world = [m](const Point3d<float>& p) {
        return Point3d<float>(float(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
                              float(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
                              float(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]));
    };
    for (size_t i = from; i < objects.size(); ++i) {
        GLWin::PickObject& o = objects[i];
        if (o.kind == GLWin::PickModeSphere) {
            o.p1 = world(o.p1);
        } else if (o.kind == GLWin::PickModeLine) {
            o.p1 = world(o.p1);
            o.p2 = world(o.p2);
        }
    }
}

// The six face matrices' part of a kept picture's key (where the board lies
// and how it is turned).
quint64 mixFaceMatrices(const double (*faceM)[16])
{
    quint64 h = 0xcbf29ce484222325ull;
    const auto* p = reinterpret_cast<const unsigned char*>(faceM);
    for (size_t i = 0; i < sizeof(double) * 6 * 16; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

} // namespace

bool BoardWin::drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx,
                         float ty, float tz, const TykMath::Quaternion& rotation)
{
    if (!board)
        return true;
    // A render writes the maps (in the background, or one the window waits
    // for while it handles its events): the surface stays as it was built.
    struct Hold {
        GLWin* win;
        ~Hold() { win->setHoldSurfaces(false); }
    } hold{this};
    setHoldSurfaces(mapsBeingWritten(board));
    double faceM[6][16];
    endDraw();
    for (int f = 0; f < 6; ++f) {
        calcFaceMatrix(faceM[f], board, f, tx, ty, tz, rotation);
        pickPlane(faceM[f], 1, reinterpret_cast<void*>(intptr_t(boardIndex * 256 + f)));
    }
    // The surfaces first, all six faces, then what lies over them: a frame
    // whose surfaces are unchanged copies them from the kept picture.
    const bool keep = boardIndex == 0 && surfacePictureUsable() && !laserOverlayWanted(board);
    quint64 viewKey = 0;
    bool restored = false;
    if (keep) {
        viewKey = surfaceViewKey(quint64(quintptr(board)) ^ quint64(quintptr(woodTexture)) ^
                                 mixFaceMatrices(faceM));
        const bool coarse = coarsePass();
        for (const auto& [step, kept] : keptSurfaceSteps(viewKey, stepX)) {
            setCoarsePass(kept);
            beginSurfaceProbe();
            drawSurfaces(board, faceM, step, step, false);
            restored = endSurfaceProbe() && restoreSurfacePicture(viewKey, step, kept);
            if (restored) {
                // A fine picture copied back into a coarse pass: the frame
                // already shows what its refinement would draw.
                if (step <= goodStepSize())
                    setSurfacesAsFine();
                break;
            }
        }
        setCoarsePass(coarse);
        beginSurfaceDigest();
    }
    if (!restored && keep && interruptible && !coarsePass() && stepX == stepY) {
        // A refinement pass: its tiles built first, within the build
        // budget, then its picture drawn a slice at a time; the coarse frame
        // stays on screen until it is whole.
        beginSurfaceProbe();
        drawSurfaces(board, faceM, stepX, stepY, false);
        const bool built = endSurfaceProbe();
        if (!m_probeUnkeepable) {
            if (!built) {
                m_buildOnly = true;
                drawSurfaces(board, faceM, stepX, stepY, true);
                m_buildOnly = false;
                return false;
            }
            const auto slice = [&] { drawSurfaces(board, faceM, stepX, stepY, false); };
            if (drawSurfaceSlice(viewKey, stepX, slice))
                restored = restoreSurfacePicture(viewKey, stepX, false);
            else if (surfacePictureUsable())
                return false;
        }
        beginSurfaceDigest();
    }
    if (!restored) {
        if (!drawSurfaces(board, faceM, stepX, stepY, interruptible))
            return false;
        if (keep && stepX == stepY)
            keepSurfacePicture(viewKey, stepX, coarsePass());
    }
    for (int f = 0; f < 6; ++f) {
        const int W = board->faceWidthUnits(f), H = board->faceHeightUnits(f);
        glPushMatrix();
        glMultMatrixd(faceM[f]);
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
        setColor(m_textureEnabled ? White : Wood);
        const size_t facePicks = m_pickObjects.size();
        drawFaceAids(board, f, W, H);
        drawFigures(board, f, interruptible);
        drawFaceEnd(board, f);
        picksToWorld(m_pickObjects, facePicks, faceM[f]);
        endDraw();
        glPopMatrix();
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    }
    return true;
}

bool BoardWin::drawSurfaces(Board* board, const double (*faceM)[16], int stepX, int stepY, bool interruptible)
{
    const int k = std::max(0, board->resolutionShift);
    for (int f = 0; f < 6; ++f) {
        const int W = board->faceWidthUnits(f), H = board->faceHeightUnits(f);
        faceVisible[f] = false;
        if (board->hasTexture) {
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            if (f == 3)
                glScalef(1, -1, 1);
            glMatrixMode(GL_MODELVIEW);
        }
        endDraw();
        glPushMatrix();
        glMultMatrixd(faceM[f]);
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
        double wx = 0, wy = 0, wz = 0;
        if (gluProject(W / 2, H / 2, 0, m_modelview, m_projection, m_viewport, &wx, &wy, &wz) == GL_TRUE) {
            const BoardPixel p = mapCoord(int(wx), viewHeight() - 1 - int(wy), board, -1);
            faceVisible[f] = p.face == f;
        }
        setColor(m_textureEnabled ? White : Wood);

        const FaceGrid& grid = board->grids[f];
        if (faceVisible[f] && !grid.isEmpty()) {
            if (f == 0 && k > 0 && board->activeBandMode.load() && !board->bandRenderRunning.load() &&
                !board->surfaceHeld.load() && !board->renderWaiting) {
                // The rows in view at full resolution; the board renders a
                // band only when the rows differ from the last ones asked for.
                // Not while a render writes the maps: a band made from them
                // half written would lack what the render has yet to cut
                // (the cut-outs, the through holes, the V-carved lines) and
                // would cover the finished surface until the view moved.
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                computeViewBoardRect(W, H, x0, y0, x1, y1);
                board->renderActiveBand(0, y0, y1);
            }
            // A coarser working grid holds a cell every 2^k units: the pass's
            // step, in units, is that many times fewer cells.
            const int gridStep = std::max(1, stepX >> k);
            bool done;
            if (k > 0) {
                glPushMatrix();
                glScalef(float(1 << k), float(1 << k), 1);
                glEnable(GL_NORMALIZE);
                done = drawSurface(grid.z.get(), grid.columns(), grid.rows(), 4, -1.0f / 16, -1, gridStep, gridStep,
                                   woodTexture, interruptible, interruptible, true);
                glDisable(GL_NORMALIZE);
                glPopMatrix();
            } else {
                done = drawSurface(grid.z.get(), std::min(W, grid.columns()), std::min(H, grid.rows()), 4,
                                   -1.0f / 16, -1, stepX, stepY, woodTexture, interruptible, interruptible, true);
            }
            if (!done) {
                endDraw();
                glPopMatrix();
                return false;
            }
            if (f == 0) {
                // The walls are walked at the step the surface was drawn at:
                // a coarse pass (a drag's frame) or a view that shows many
                // cells to a pixel walks as few cells as it draws, and its
                // walls meet the drawn surface's edges.
                drawCutWalls(board, f, drawnSurfaceStepX() << k, drawnSurfaceStepY() << k);
                drawActiveBand(board);
                if (laserOverlayWanted(board)) {
                    const bool was = beginLaserOverlay();
                    if (k > 0) {
                        glPushMatrix();
                        glScalef(float(1 << k), float(1 << k), 1);
                        glEnable(GL_NORMALIZE);
                        drawSurface(grid.z.get(), grid.columns(), grid.rows(), 4, -1.0f / 16, -1, gridStep,
                                    gridStep, overlayTexture, false, false, true);
                        glDisable(GL_NORMALIZE);
                        glPopMatrix();
                    } else {
                        drawSurface(grid.z.get(), std::min(W, grid.columns()), std::min(H, grid.rows()), 4,
                                    -1.0f / 16, -1, stepX, stepY, overlayTexture, false, false, true);
                    }
                    endLaserOverlay(was);
                }
            }
        }
        endDraw();
        glPopMatrix();
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    }
    return true;
}

void BoardWin::drawActiveBand(Board* board)
{
    const std::shared_ptr<const Board::ActiveBand> band = board->activeBand();
    const int W = board->faceWidthUnits(0);
    if (!band || band->face != 0 || band->start >= band->end || band->width != W ||
        band->z.size() < size_t(W) * size_t(band->end - band->start))
        return;
    endDraw();
    // One log line for each new combination of what decides the surface
    // colour, for the whole program: a white board is the usual complaint.
    static int lastLogged = -1;
    const bool wood = woodTexture != nullptr;
    const bool overlay = laserOverlayWanted(board);
    const bool preview =
        mapsBeingWritten(board) ? overlay : BoardViewData::instance()->laserPreview(board, nullptr, nullptr);
    const int combination = (m_textureEnabled ? 1 : 0) | (wood ? 2 : 0) | (overlay ? 4 : 0) | (preview ? 8 : 0);
    if (combination != lastLogged) {
        lastLogged = combination;
        qDebug("board surface: colour %s (useTexture=%d, wood texture=%s, overlayWanted=%d, hasLaserPreview=%d)%s",
               m_textureEnabled ? "White" : "Tan", m_textureEnabled ? 1 : 0, wood ? "loaded" : "NULL", overlay ? 1 : 0,
               preview ? 1 : 0, m_textureEnabled && !wood ? "   *** WHITE BOARD: textured view with no texture ***" : "");
    }
    setColor(m_textureEnabled ? White : Wood);
    // Drawn over the coarse surface it refines.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glPushMatrix();
    glTranslatef(0, float(band->start), 0);
    drawSurface(band->z.data(), W, band->end - band->start, 4, -1.0f / 16, -1, 1, 1, woodTexture, false, false,
                true);
    endDraw();
    glPopMatrix();
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void BoardWin::drawCutWalls(Board* board, int face, int sx, int sy)
{
    const FaceGrid& grid = board->grids[face];
    const int W = board->faceWidthUnits(face), H = board->faceHeightUnits(face);
    const float D = float(board->faceDepthUnits(face));
    const int k = std::max(0, board->resolutionShift);
    sx = std::max(1, sx);
    sy = std::max(1, sy);
    auto h = [&](int r, int c) {
        const int gr = r >> k, gc = c >> k;
        if (gr >= grid.rows() || gc >= grid.columns())
            return 0.0f;
        return grid.z[static_cast<qsizetype>(gr) * grid.columns() + gc];
    };
    endDraw();
    setColor(m_textureEnabled ? White : Wood, true);
    setLighting(true);
    if (m_surfaceProbe || m_buildOnly || !drawSliceUnit())
        return; // a walk for the kept picture, or a build, draws nothing
    GLfloat specular[4], ambient[4], diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    const GLfloat black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    GLint twoSided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);

    // While a render writes the maps, the walls found by the last walk are
    // drawn again, as the surface is: the maps are not read meanwhile.
    const bool held = surfacesHeld();
    if (!held || m_wallsBoard != board || m_wallsStep[0] != sx || m_wallsStep[1] != sy) {
        m_walls.clear();
        m_wallsBoard = board;
        m_wallsStep[0] = sx;
        m_wallsStep[1] = sy;
    }
    auto wall = [&](float nx, float ny, float x0, float y0, float x1, float y1, float top) {
        m_walls.push_back({nx, ny, x0, y0, x1, y1, top});
    };
    // The face is walked in blocks of cells; a block wholly outside the view
    // (its walls reach from above the face to its back) is skipped, so that a
    // zoomed view walks only what it shows.
    constexpr int BlockCells = 64;
    const int blockRows = sy * BlockCells, blockColumns = sx * BlockCells;
    // Read before the first quad opens a primitive (no state queries inside).
    double mvp[16];
    currentClipMatrix(mvp);
    for (int br = 0; !held && br + sy < H; br += blockRows) {
        for (int bc = 0; bc + sx < W; bc += blockColumns) {
            const float lo[3] = {float(bc), float(br), -D},
                        hi[3] = {float(bc + blockColumns + sx), float(br + blockRows + sy), D};
            if (boxOutsideView(mvp, lo, hi))
                continue;
            // A block the view's edge crosses walks only its rows and columns
            // that are not wholly outside: the view is convex, so they run
            // without a break.
            int rowFrom = br, rowTo = br;
            while (rowTo < br + blockRows && rowTo + sy < H)
                rowTo += sy;
            int columnFrom = bc, columnTo = bc;
            while (columnTo < bc + blockColumns && columnTo + sx < W)
                columnTo += sx;
            const auto outside = [&](int x0, int y0, int x1, int y1) {
                const float l[3] = {float(x0), float(y0), -D}, u[3] = {float(x1), float(y1), D};
                return boxOutsideView(mvp, l, u);
            };
            while (rowFrom < rowTo && outside(columnFrom, rowFrom, columnTo, rowFrom + sy))
                rowFrom += sy;
            while (rowTo > rowFrom && outside(columnFrom, rowTo - sy, columnTo, rowTo))
                rowTo -= sy;
            while (columnFrom < columnTo && outside(columnFrom, rowFrom, columnFrom + sx, rowTo))
                columnFrom += sx;
            while (columnTo > columnFrom && outside(columnTo - sx, rowFrom, columnTo, rowTo))
                columnTo -= sx;
            for (int r0 = rowFrom; r0 < rowTo; r0 += sy) {
                const int r1 = r0 + sy;
                for (int c0 = columnFrom; c0 < columnTo; c0 += sx) {
                    const int c1 = c0 + sx;
                    const float a = h(r0, c0), b = h(r0, c1), c = h(r1, c0);
                    if ((a == -1) != (b == -1))
                        wall(-1, 0, float(c1), float(r0), float(c1), float(r1),
                             (a == -1 ? b : a) * (-1.0f / 16));
                    if ((a == -1) != (c == -1))
                        wall(0, 1, float(c0), float(r1), float(c1), float(r1),
                             (a == -1 ? c : a) * (-1.0f / 16));
                }
            }
        }
    }
    bool open = false;
    for (const CutWall& w : m_walls) {
        if (!open) {
            beginPrim(GL_QUADS);
            open = true;
        }
        ++m_cutWallQuads;
        normal(w.nx, w.ny, 0);
        vertex(w.x0, w.y0, w.top);
        vertex(w.x1, w.y1, w.top);
        vertex(w.x1, w.y1, -D);
        vertex(w.x0, w.y0, -D);
    }
    if (open)
        endPrim();
    const GLfloat backAmbient[4] = {0.2f, 0.2f, 0.2f, 1}, backDiffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glMaterialfv(GL_BACK, GL_AMBIENT, backAmbient);
    glMaterialfv(GL_BACK, GL_DIFFUSE, backDiffuse);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    if (culling)
        glEnable(GL_CULL_FACE);
}

void BoardWin::drawFaceAids(Board* board, int f, int W, int H)
{
    const Color surface = m_textureEnabled ? White : Wood;
    if ((f == 0 || f == 3) && keepOutShown) {
        const int u = int(board->unitsPerInch());
        float red[4] = {1, 0, 0, 0.2f};
        if (W > 7 * u && u < H) {
            const float q = 3.5f * u, e = 0.5f * u;
            drawQuadFlat(0, 0, 1, q, float(H), red);
            drawQuadFlat(float(W) - q, 0, 1, q, float(H), red);
            drawQuadFlat(q, 0, 1, float(W - 7 * u), e, red);
            drawQuadFlat(q, float(H) - e, 1, float(W - 7 * u), e, red);
        } else {
            drawQuadFlat(0, 0, 1, float(W), float(H), red);
        }
        endDraw();
        glDisable(GL_BLEND);
        setColor(surface, true);
    }
    if ((f == 0 || f == 3) && gridSpacing != 0) {
        // The spacing's size counts, not its sign: a negative one would never
        // end an upward walk; one that rounds to no units draws no grid.
        const double s = std::fabs(gridSpacing * board->upm);
        if (std::lround(s) > 0) {
            double ox = 0, oy = 0;
            if (options.centerGrid) {
                ox = W / 2.0 - int(W / 2.0 / s) * s;
                oy = H / 2.0 - int(H / 2.0 / s) * s;
            }
            gridOriginX = ox;
            gridOriginY = oy;
            if (options.viewGrid) {
                setColor(White);
                for (double y = oy - std::floor((oy + 0.001) / s) * s; y < H + 0.001; y += s)
                    if (y > -0.001)
                        drawLine(2, 0, int(std::lround(y)), 1, W - 1, int(std::lround(y)), 1, Dotted);
                for (double x = ox - std::floor((ox + 0.001) / s) * s; x < W + 0.001; x += s)
                    if (x > -0.001)
                        drawLine(2, int(std::lround(x)), 0, 1, int(std::lround(x)), H - 1, 1, Dotted);
            }
        }
    }
    if ((f == 0 || f == 3) && options.viewLines) {
        setColor(DarkGray);
        drawLine(1, W / 2, 0, 1, W / 2, H - 1, 1, Dotted);
        drawLine(1, 0, H / 2, 1, W - 1, H / 2, 1, Dotted);
    }
    if (rubberBand.board == board && rubberBand.face == f && rubberBand.rect.isValid()) {
        const QRect& r = rubberBand.rect;
        setColor(Black);
        drawLine(1, r.left(), r.top(), 1, r.right(), r.top(), 1, Dotted);
        drawLine(1, r.right(), r.top(), 1, r.right(), r.bottom(), 1, Dotted);
        drawLine(1, r.right(), r.bottom(), 1, r.left(), r.bottom(), 1, Dotted);
        drawLine(1, r.left(), r.bottom(), 1, r.left(), r.top(), 1, Dotted);
    }
    if (shapeBuilder.board == board && shapeBuilder.face == f && inMainWindow() &&
        currentTool() == BoardTool::ShapeBuilderTool) {
        for (int i = 0; i < shapeBuilder.regions.size(); ++i) {
            float width = 1;
            if (shapeBuilder.selected.contains(i)) {
                setColor(Green);
                width = 2.5f;
            } else if (i == shapeBuilder.hovered) {
                setColor(Yellow);
                width = 2.5f;
            } else {
                setColor(DarkGreen);
            }
            for (const QList<QPointF>& outline : shapeBuilder.regions[i])
                for (int j = 0; j < outline.size(); ++j) {
                    const QPointF& a = outline[j];
                    const QPointF& b = outline[(j + 1) % outline.size()];
                    drawLine(width, int(std::lround(a.x())), int(std::lround(a.y())), 1, int(std::lround(b.x())),
                             int(std::lround(b.y())), 1, Solid);
                }
        }
    }
}

void BoardWin::setGuideCurves(int face, const std::array<const SmCompositeCurve*, 4>& curves)
{
    clearGuideCurves();
    m_guideFace = face;
    for (size_t k = 0; k < curves.size(); ++k)
        if (const SmCompositeCurve* chain = curves[k])
            for (unsigned long i = 0; i < chain->getNumberOfCurves(); ++i)
                if (SmCurve* curve = chain->getCurve(i))
                    m_guideCurves[k].emplace_back(curve);
}

void BoardWin::clearGuideCurves()
{
    m_guideFace = -1;
    for (auto& place : m_guideCurves)
        place.clear();
}

int BoardWin::guideCurveCount(int place) const
{
    return place >= 0 && place < int(m_guideCurves.size()) ? int(m_guideCurves[size_t(place)].size()) : 0;
}

void BoardWin::drawFaceEnd(Board* board, int f)
{
    if (f == m_guideFace) {
        static const Color colours[4] = {Red, Green, Yellow, White};
        for (size_t k = 0; k < m_guideCurves.size(); ++k) {
            setColor(colours[k]);
            endDraw();
            for (const auto& curve : m_guideCurves[k])
                curve->draw(this);
        }
    }
    if (mirrorPreview.board == board && mirrorPreview.face == f) {
        static const Color colours[4] = {Red, Green, Yellow, Black};
        for (int i = 0; i < 4; ++i) {
            setColor(colours[i]);
            endDraw();
            for (const SmCurve* curve : mirrorPreview.curves[size_t(i)])
                if (curve)
                    curve->draw(this);
        }
    }
    if (TextPreview* text = TextPreview::instance(); text && text->isVisible()) {
        if (Carving* edited = text->carving(); edited && edited->board() == board && edited->face() == f) {
            setColor(LightBlue);
            drawPath(edited);
        }
    }
    if (TextPreview* text = TextPreview::instance())
        if (text->isVisible() && text->board() == board && text->face() == f)
            if (const SplineData* outline = text->outline()) {
                setColor(White);
                endDraw();
                outline->draw(this);
            }
    if (const Board::GhostArray* ghost = board->ghost(); ghost && ghost->face == f) {
        setColor(LightBlue);
        for (const QRect& r : ghost->rects)
            for (const QPoint& d : ghost->points) {
                const int x0 = r.left() + d.x(), y0 = r.top() + d.y();
                const int x1 = r.right() + 1 + d.x(), y1 = r.bottom() + 1 + d.y();
                drawLine(2, x0, y0, 1, x1, y0, 1, Solid);
                drawLine(2, x1, y0, 1, x1, y1, 1, Solid);
                drawLine(2, x1, y1, 1, x0, y1, 1, Solid);
                drawLine(2, x0, y1, 1, x0, y0, 1, Solid);
            }
    }
    BoardViewData* data = BoardViewData::instance();
    const int n = data->tileCount(board);
    if (f == 0 && board->tiled && n > 1 && !board->hideBoardLines) {
        setColor(Magenta);
        const int W = board->faceWidthUnits(0);
        for (int j = 1; j < n; ++j) {
            int top = 0, bottom = 0;
            data->tileBand(board, j, &top, &bottom);
            drawLine(2, 0, top, 1, W - 1, top, 1, Solid);
        }
        QFont font(QStringLiteral("Arial"), 10);
        for (int j = 0; j < n; ++j) {
            int top = 0, bottom = 0;
            data->tileBand(board, j, &top, &bottom);
            drawLabel(font, QColor(204, 0, 204), QStringLiteral("Strip %1 of %2").arg(j + 1).arg(n),
                      int(board->unitsPerInch() / 4), (top + bottom) / 2, 1, 0, nullptr, true);
        }
    }
}
