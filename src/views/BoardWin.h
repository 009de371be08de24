// The board editing view: the 3-D view of a document tab that shows one board
// with its six faces, its relief and every editing aid. This is its drawing
// half (set-up, options, render quality, face matrices, screen mapping and the
// drawing of the faces); the board editor derives from it and fills the
// editing state below from mouse and keyboard.
#pragma once

#include "views/BoardPixel.h"
#include "views/BoardTool.h"
#include "views/GLWin.h"

#include "board/BoardViewLink.h"
#include "core/Dim.h"
#include "core/UndoTarget.h"
#include "curves/CurveView.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSet>

#include <array>
#include <memory>
#include <vector>

class Board;
class Carving;
class ConsPoint;
class ConsValue;
class Constraint;
class GLFont;
class Path;
class SnapShot;
class Vertex;
class QMenu;
class QPixmap;
class SmCompositeCurve;
class SmCurve;
class Undo;

class BoardWin : public GLWin, public UndoTarget, public BoardViewLink, public CurveView {
    Q_OBJECT
public:
    // The view options the main window hands over in one piece.
    struct Options {
        bool texture = false;
        bool perspective = true;
        bool render = true;
        bool viewLines = true;
        bool viewGrid = false;
        bool viewControlPoints = true;
        bool endPointsOnly = false;
        bool snapGrid = false;
        bool centerGrid = false;
        bool snapEdge = false;
        bool viewLabels = true;
        int renderQuality = 0; // 0 to 3, as setRenderQuality
    };

    // The scaling box around a grouped or multiple selection: the drawing
    // passes fill it, its eight handles scale every carving in it through
    // the constraint solver. Bounds in board units, top the smaller y.
    struct GroupBox {
        int count = 0;
        Board* board = nullptr;
        int face = 0;
        QList<Carving*> carvings;
        Dim left = 0, top = 0, right = 0, bottom = 0;
        // The dragged handle: its compass angle on screen, clockwise from the
        // top edge (0 top middle, 45 top-right, ... 315 top-left).
        int handle = 0;
        double anchorX = 0, anchorY = 0;
        bool anchorXFixed = false, anchorYFixed = false;

        // The box is shown (and takes group drags) once it holds a figure.
        bool shown() const { return count > 0 && !carvings.isEmpty(); }
        void add(Carving* carving);
        void rebuild(Board* board);
        void refreshBounds();
        void initScale(long handle, Dim x, Dim y);
        // Scales so that the dragged point moves from old to new; the
        // snapshot is not used.
        bool scale(Dim oldX, Dim oldY, Dim newX, Dim newY, bool keepAspect, Undo* undo, SnapShot* snapshot);

        // Scales the carvings' summed footprint by the factor about the
        // minimum corner of their box, through a box of their own, in small
        // steps on the history; true when it was already so or a step was
        // applied.
        static bool scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* undo);

    private:
        void extend(Dim x, Dim y, Dim w, Dim h);
    };

    // A selected figure's nearest board reference along one axis: the figure's
    // vertex, the reference point and the signed distance between them.
    struct AdvCons {
        Vertex* vertex = nullptr;
        ConsPoint* point = nullptr;
        Dim dist = 0;
    };
    // Which distance constraint distConstraint looks for: 0 a zero distance
    // along y, 1 a zero distance along x, 2 either, 3 a distance of both axes.
    enum VCType { VCZeroY = 0, VCZeroX = 1, VCZeroXY = 2, VCBoth = 3 };
    // Where a span's label goes: at the first end, the second end, the middle.
    enum TextAlign { AlignFirst = 0, AlignSecond = 1, AlignMiddle = 2 };
    // The attachment the attach command shows before its target is clicked.
    struct PendingAttachment {
        Carving* carving = nullptr;
        ConsPoint* a = nullptr;
        ConsPoint* b = nullptr;
        int direction = 1; // 1 along x, 2 along y
    };
    // The group rotation in progress: centre, ring radius and current angle (radians).
    struct GroupRotation {
        bool active = false;
        double u = 0, v = 0, radius = 0, angle = 0;
    };

    // Editing state the editor keeps and the drawing reads.
    struct RubberBand {
        Board* board = nullptr;
        int face = -1;
        QRect rect;
    };
    struct ShapeBuilderRegions {
        Board* board = nullptr;
        int face = -1;
        // Each region is a list of closed outlines in board units.
        QList<QList<QList<QPointF>>> regions;
        QSet<int> selected;
        int hovered = -1;
    };
    struct MirrorPreview {
        Board* board = nullptr;
        int face = -1;
        // Drawn in red, green, yellow and black.
        std::array<QList<SmCurve*>, 4> curves;
    };

    BoardWin(ViewArea* host, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~BoardWin() override;

    // Takes the board (owned unless notOwner is set); null detaches.
    virtual void setBoard(Board* board);
    Board* board() const { return m_board; }
    virtual void setShown(bool visible);

    // BoardViewLink: repaint, refresh the cursor's status text and the carving information.
    void update(bool force) override;
    // BoardViewLink: the renderer sets the good step to the board's subsample factor.
    void setGoodStepSize(int step) override { GLWin::setGoodStepSize(step); }
    int goodStepSize() const override { return GLWin::goodStepSize(); }
    void setRenderQuality(int quality);
    int renderQuality() const { return m_renderQuality; }
    void setTexturePixmap(const QPixmap& pixmap);
    void applyBoardViewSpin();
    void setReadOnly(bool on) { readOnly = on; }
    bool isReadOnly() const { return readOnly; }

    // The profile editor's guide curves, up to four, over one face of the
    // board: drawn in red, green, yellow and white (the places in order) until
    // cleared. The view keeps copies of the curves; a null or empty place
    // draws nothing.
    void setGuideCurves(int face, const std::array<const SmCompositeCurve*, 4>& curves);
    void clearGuideCurves();
    // The face the guide curves lie on (-1 with none), and the curves held in
    // one place.
    int guideCurveFace() const { return m_guideFace; }
    int guideCurveCount(int place) const;

    Options getOptions() const { return options; }
    void setOptions(const Options& o);

    bool selFace(Board** board, int* face) const;
    bool topFace(Board** board, int* face) const;

    // Column-major model matrix of one face of the board, with the face's rows
    // growing downwards.
    static void calcFaceMatrix(double* m, const Board* board, int face, float tx, float ty, float tz,
                               const TykMath::Quaternion& rotation);

    bool laserOverlayWanted(const Board* board) const;
    bool beginLaserOverlay();
    void endLaserOverlay(bool textureWas);

    // Turns the view to the nearest of the 24 axis-aligned orientations.
    bool squareBoard();
    // The 48 unit quaternions (each orientation with both signs) squaring chooses from.
    static const std::array<TykMath::Quaternion, 48>& squareOrientations();
    // Maps a widget pixel to a board point. Without a board it is a status
    // query and rewrites the status bar; with one it prefers that board and,
    // unless face is -1, that face.
    BoardPixel mapCoord(int screenX, int screenY, Board* board = nullptr, int face = -1);

    // The status bar text of a mapped pixel; empty when nothing is under it.
    QString statusText(const BoardPixel& pixel) const;

    // Draws one board with its six faces; false when a surface draw gave up.
    virtual bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx,
                           float ty, float tz, const TykMath::Quaternion& rotation);
    // The surfaces of the six faces under their matrices: each face's height
    // field, and on the top face the walls of cut-throughs, the
    // full-resolution band and the laser overlay; false when a draw gave up.
    bool drawSurfaces(Board* board, const double (*faceM)[16], int stepX, int stepY, bool interruptible);

    // ---- Figures, outlines and dimensions ----
    // The outline of one carving in the caller's colour, or its laser colour.
    void drawPath(Carving* carving);
    // One raster path's steps as plain lines; the number of steps drawn.
    int drawPath(Board* board, const Path* path);
    // The carvings, handles, markers, previews and angles of one face.
    void drawFigures(Board* board, int face, bool interruptible);
    // What the next click of the figure tool makes, from the figure's current point.
    void drawToolPreview(Carving* figure);
    void drawGroupBox(Board* board, int face);

    void drawChevrons(int x, int y);
    void drawAttachments(Board* board, ConsPoint* point, bool* xFree, bool* yFree);
    void drawAttachment(ConsPoint* a, ConsPoint* b, int direction, int pickType, void* data, Color colour,
                        const QString& text = QString());
    void drawGroupAttachments(Board* board, int face);
    bool advAttach(Vertex* vertex, int direction, AdvCons* slot);
    static Dim closestEdge(Board* board, int face, Dim x, Dim y, int direction, ConsPoint** point, Dim* distance);
    static Constraint* distConstraint(ConsPoint* a, ConsPoint* b, VCType type);
    static Constraint* angleConstraint(ConsPoint* a, ConsPoint* b, ConsPoint* c);
    static bool isVertexAttachment(Constraint* constraint);
    void drawEqualRefMarker(Board* board, int face, int tool);
    void drawAngleLabel(float x, float y, const QString& text, Vertex* vertex);
    void drawSpan(Dim x1, Dim y1, Dim x2, Dim y2, Color colour, const QString& text, TextAlign align, int pickType,
                  void* data);

    // The editor's cursor update with each status query.
    virtual void setBoardCursor(const BoardPixel&) {}
    virtual void clearArmedPlacement() {}
    void toggleKeepOut() { keepOutShown = !keepOutShown; }

    // ViewObject
    QRect objectRect(float scale, int panX, int panY) override;
    ObjectPoint objectCoord(int x, int y) override;
    QPoint screenCoord(int x, int y) override;

    // UndoTarget: the view records no events of its own.
    bool undo(UndoEvent* event, bool redo) override;

    // CurveView
    bool makeCurrent() override;
    void drawLineStrip(const QList<QPointF>& points) override;
    void drawSurfaceGrid(quint32 selectionName, const QList<QVector3D>& points, int columns, int rows) override;
    double unitsPerPixel() const override { return GLWin::unitsPerPixel(); }

    // The tool that applies to this view: the main window's, or the pointer
    // tool in any other window.
    int currentTool() const;
    // Whether this view's top-level window is the main window.
    bool inMainWindow() const;

    // ---- View state (read and written by the editor) ----
    bool notOwner = false;
    bool readOnly = false;
    Undo* undoHistory = nullptr;
    Board* selBoard = nullptr;
    int selFaceIndex = 7;
    int selSerial = -1;
    bool faceVisible[6] = {false, false, false, false, false, false};
    Options options;
    double gridSpacing = 0.5;
    double gridOriginX = 0;
    double gridOriginY = 0;
    QPixmap* woodPixmap = nullptr;
    Texture* woodTexture = nullptr;
    bool textureDirty = true;
    Texture* overlayTexture = nullptr;
    int overlaySerial = 0;
    GLFont* labelFont = nullptr;
    GLFont* valueFont = nullptr;
    GLFont* blueFont = nullptr;
    GroupBox groupBox;
    bool keepOutShown = false;
    bool tiltShown = false;
    QMenu* contextMenu = nullptr;
    QMenu* formMenu = nullptr;
    QMenu* intersectMenu = nullptr;
    QMenu* orientMenu = nullptr;
    // Figure-tool parameters.
    int polygonSides = 6;
    int starPoints = 5;
    int starInnerRadius = 40; // per cent
    int gearType = 0;
    int gearTeeth = 18;
    double gearPitch = 8.0;
    double gearPressureAngle = 20.0;
    double gearBore = 0.25;
    // Editing state the figure drawing reads (the editor writes it).
    // The figure being drawn click by click, and the free end of its rubber line.
    Carving* newFigure = nullptr;
    BoardPixel rubberPixel;
    // The editor's current vertex (dragged or just made) and the point under the pointer.
    Vertex* dragVertex = nullptr;
    ConsPoint* hoverPoint = nullptr;
    // The holding-tab marker under the pointer in the tab editor (-1 none).
    Carving* hoverTabCarving = nullptr;
    int hoverTabIndex = -1;
    PendingAttachment pendingAttachment;
    GroupRotation rotation;
    // The Make Equal reference: its vertex, the segment's other end, and the kind (0 none).
    int equalRefKind = 0;
    Vertex* equalRefVertex = nullptr;
    Vertex* equalRefVertex2 = nullptr;
    // Each selected figure's nearest board reference in x (0) and y (1), kept
    // by the drawing for the editor's suggested attachments.
    QHash<const Carving*, std::array<AdvCons, 2>> advCons;
    // Editing aids.
    RubberBand rubberBand;
    ShapeBuilderRegions shapeBuilder;
    MirrorPreview mirrorPreview;

    // How many wall quads of cut-through cells the passes have drawn.
    size_t cutWallQuadsDrawn() const { return m_cutWallQuads; }

signals:
    void faceSelected(Board* board, int face);
    void shownChanged(bool visible);

public slots:
    // Their bodies are the editor's.
    virtual void toolChanged(int) {}
    virtual void menuShow() {}
    virtual void menuHide() {}
    virtual void setForm() {}
    virtual void setIntersect() {}
    virtual void orientSelected() {}

protected:
    bool drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted) override;
    void drawLabelsInGL() override;
    void onGLContextRecreated() override;
    void freeContextObjects() override;

    // Labels are wanted: the view-labels action, or a racing-car body board.
    bool labelsShown() const;
    // The box the view draws its board in, in face 0's coordinates (what
    // objectRect projects for the host's fit): the board's own box here, the
    // turned cylinder in the views that wrap face 0 round an axis.
    virtual void objectBox(double* lo, double* hi) const;
    // The cylinder of a wrapped board: round the axis along its rows
    // (heightAxis) or its columns.
    void wrappedBox(bool heightAxis, double* lo, double* hi) const;

    // The views of a rotary or fourth-axis board: face 0's relief wrapped
    // round the axis along the rows (heightAxis) or along the columns, with
    // the laser overlay and the end discs. Shows a board it does not own.
    void setWrappedBoard(Board* board);
    bool drawWrappedBoard(Board* board, bool heightAxis, int stepX, int stepY, bool interruptible, float tx,
                          float ty, float tz, const TykMath::Quaternion& rotation);

private:
    void buildMenus();
    // Detaches a board the view does not own; the board lets go of the
    // view's history (clearing it) if it holds it.
    void releaseBoard();
    void updateOverlayTexture();
    // Whether a render writes the board's maps and laser overlay (in the
    // background, or one the window waits for while it handles its events):
    // the view then shows what it built from them before.
    static bool mapsBeingWritten(const Board* board);
    void drawCutWalls(Board* board, int face, int stepX, int stepY);
    // The board's active band of face 0, at full resolution over the face.
    void drawActiveBand(Board* board);
    void drawFaceAids(Board* board, int face, int W, int H);
    void drawFaceEnd(Board* board, int face);
    // The holding tabs of a carving in the tab editor, with its cut-direction handle.
    void drawTabMarkers(Carving* carving);
    void showStatus(const BoardPixel& pixel);

protected:
    // The views that show the main view's board wrapped round set it directly.
    Board* m_board = nullptr;

private:
    int m_renderQuality = 0;
    size_t m_cutWallQuads = 0;
    // The cut walls of the last walk of the maps, drawn again while a render
    // writes them: the board, the steps walked and each wall's normal, ends
    // and top.
    struct CutWall {
        float nx, ny, x0, y0, x1, y1, top;
    };
    const Board* m_wallsBoard = nullptr;
    int m_wallsStep[2] = {0, 0};
    std::vector<CutWall> m_walls;
    int m_guideFace = -1;
    std::array<std::vector<std::unique_ptr<SmCurve>>, 4> m_guideCurves;
};
