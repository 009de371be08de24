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
#include "core/UndoTarget.h"
#include "curves/CurveView.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSet>

#include <array>

class Board;
class GLFont;
class QMenu;
class QPixmap;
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

    // The scaling box of a grouped selection; filled by the group box drawing.
    struct GroupBox {
        int count = 0;
        Board* board = nullptr;
        QList<void*> items;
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
    // Editing aids.
    RubberBand rubberBand;
    ShapeBuilderRegions shapeBuilder;
    MirrorPreview mirrorPreview;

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

    // Labels are wanted: the view-labels action, or a racing-car body board.
    bool labelsShown() const;

private:
    void buildMenus();
    // Detaches a board the view does not own; the board lets go of the
    // view's history (clearing it) if it holds it.
    void releaseBoard();
    void updateOverlayTexture();
    void drawCutWalls(Board* board, int face, int stepX, int stepY);
    void drawFaceAids(Board* board, int face, int W, int H);
    void drawFaceEnd(Board* board, int face);
    void showStatus(const BoardPixel& pixel);

    Board* m_board = nullptr;
    int m_renderQuality = 0;
};
