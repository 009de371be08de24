// The base of every 3-D view (boards, rotary blanks, patterns, previews): an
// OpenGL widget hosted by a ViewArea. The host owns zoom and pan; the view owns
// rotation, projection, lighting, progressive drawing of height fields and the
// cached fixed-function GL state.
#pragma once

#include "core/Dim.h"
#include "geometry/Quaternion.h"
#include "geometry/legacy/ArcBall.h"
#include "geometry/legacy/Plane3d.h"
#include "geometry/legacy/Point3d.h"
#include "widgets/ViewObject.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QOpenGLWidget>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class Shader;
class ViewArea;

class GLWin : public QOpenGLWidget, public ViewObject {
    Q_OBJECT
public:
    enum Color { White, Red, Green, Blue, Magenta, Yellow, Wood, Black, Gray, DarkGray, DarkGreen, LightBlue };
    enum LineType { Solid, Dotted, Dashed, DashDot };
    enum Finish { Flat, SemiGloss, HighGloss };
    enum HWAccel { HWAccelDefault, HWAccelOn, HWAccelOff };
    // Chosen by each view; the base gives only 21 a meaning (picking).
    using PickType = int;
    enum PickMode { PickModeSphere, PickModeLine, PickModePlane, PickModeVRect };

    // One registered pickable shape, in world coordinates of the pass that made it.
    struct PickObject {
        PickMode kind = PickModeSphere;
        PickType type = 0;
        void* data = nullptr;
        // Sphere centre, line ends, or the plane's X and Y mapping rows.
        Point3d<float> p1, p2;
        float radius2 = 0.0f;
        Plane3d plane;
        float offsetX = 0.0f, offsetY = 0.0f;
        int rect[4] = {0, 0, 0, 0}; // minimum x, minimum y, maximum x, maximum y
    };
    // One hit of pick(): a squared distance along the ray and the hit point.
    struct Hit {
        int object = -1;
        double distance = 0.0;
        Point3d<float> point;
    };

    // One GL texture and the image it was made from (converted and mirrored).
    struct Texture {
        unsigned id = 0;
        QImage image;
    };

    // A text anchored at a 3-D point, collected by a pass and drawn by the view.
    struct Label {
        QFont font;
        QColor color;
        QString text;
        int x = 0, y = 0; // window position of the anchor, y from the bottom
        int width = 0, height = 0;
        double anchorX = 0, anchorY = 0, anchorZ = 0;
        int pickType = 0;
        void* data = nullptr;
        bool inGL = false;
    };

    // What the immediate-mode primitives sent to GL, for tests and diagnostics.
    struct Capture {
        // Off: only the vertex count grows (for counts of very large draws).
        bool keepVertices = true;
        size_t vertexCount = 0;
        struct Batch {
            unsigned mode = 0;
            float lineWidth = 0;
            std::vector<std::array<float, 3>> vertices;
            std::vector<std::array<float, 3>> normals; // the normal current at each vertex
            QRgb color = 0;                            // the colour current when the batch began
            int lineType = -1;
        };
        std::vector<Batch> batches;
        // Spheres and handles, with their centre in the model coordinates of the call.
        struct Mark {
            bool handle = false;
            float x = 0, y = 0, z = 0, size = 0;
            int angle = 0;
            QRgb color = 0;
        };
        std::vector<Mark> marks;
    };

    // Process-wide view settings, -1 until the main window sets them.
    static int _ambientLight;
    static int _lightPos;
    static int _perspectiveLevel;
    static float s_glVersion;

    GLWin(ViewArea* host, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~GLWin() override;

    void makeCurrent();
    static float getGLVersion();

    void setupProjection();
    // Where the model points land on the screen under the view's turn at
    // `scale`, moved by (dx, dy): the rectangle round them (rows from the top).
    // Empty while the view has no context yet (the matrices are the driver's
    // to give).
    QRect arcBallScreenRect(float scale, int dx, int dy, const std::vector<std::array<double, 3>>& points);
    // Whether the view's context exists, so that the driver's matrices and
    // viewport can be read.
    bool hasContext() const { return m_glInitialized && context(); }
    // The widget rectangle (rows from the top, in a view `height` rows high) of
    // projected window bounds (rows from the bottom), held within what a
    // widget coordinate takes and rounded to the nearest pixel or cut toward
    // zero; empty when a bound is not a number.
    static QRect windowRect(double minX, double maxX, double minY, double maxY, int height, bool nearest);
    void setupView(bool clear, bool rotate);
    void setupLighting();
    void setSurfaceProperties(Finish finish);
    Finish surfaceFinish() const { return m_finish; }

    void setColor(Color color, bool force = false);
    void setColor(const QColor& color);
    // The colour last set, named or not.
    QColor currentColor() const { return m_currentColor; }
    static QColor qcolor(Color color);
    void setLineType(LineType type);
    void setLineWidth(float width);

    Texture* loadTexture(const QImage& image);
    Texture* loadTexture(const QPixmap& pixmap);
    Texture* loadTexture(const char* path);
    Texture* loadTextureMipmap(const QImage& image);
    void freeTexture(Texture*& texture);
    bool setTexture(Texture* texture);
    void enableTexture(bool on) { m_textureEnabled = on; }
    void checkTextureBinding(Texture* texture, const char* where);

    void endDraw();

    void enableOrtho(bool on) { m_ortho = on; }
    void enableRender(bool on);
    void setPreviewMode(bool on);
    void setFastStepSize(int n);
    void setGoodStepSize(int n);
    int fastStepSize() const { return m_fastStep; }
    int goodStepSize() const { return m_goodStep; }
    int currentStepSize() const { return m_step; }
    bool refinementRunning() const { return m_refineTimer != 0; }
    // Inside its paint (which may process events while deferred drawing runs).
    bool isPainting() const { return m_painting; }

    float glScale() const { return m_viewScale != 0.0f ? m_viewScale : 1.0f; }
    double unitsPerPixel() const;
    double eyeDistance() const { return m_eyeDistance; }
    ArcBall& arcBall() { return m_arcBall; }
    // The name the view was made with; a dialog that shows several things in
    // one view renames it to what it shows (also its object name).
    QString viewName() const { return m_name; }
    void setViewName(const QString& name)
    {
        m_name = name;
        setObjectName(name);
    }
    void setZRotation(float degrees) { m_zRotation = degrees; }

    // The start-up hook for the saved acceleration choice; nothing to do here.
    static void initHardwareAcceleration(HWAccel) {}
    void cancelRender() {}

    QPixmap renderPixmap(int w, int h);

    // Height fields (grids of 32-bit floats) as lit, optionally textured strips.
    bool drawSurface(const void* data, int W, int H, int elementSize, float k, float n, int stepX, int stepY,
                     Texture* texture, bool interruptible, bool interruptible2, bool cull);
    // The step in cells across the columns and along the rows that the last
    // drawSurface drew at: the one asked for, or coarser where the screen
    // shows no finer detail.
    int drawnSurfaceStepX() const { return m_drawnStepX; }
    int drawnSurfaceStepY() const { return m_drawnStepY; }
    bool drawRadialSurfaceHeightAxis(const void* data, int W, int H, int elementSize, float k, float n, int stepX,
                                     int stepY, Texture* texture, bool interruptible, bool interruptible2, bool cull);
    bool drawRadialSurfaceWidthAxis(const void* data, int W, int H, int elementSize, float k, float n, int stepX,
                                    int stepY, Texture* texture, bool interruptible, bool interruptible2, bool cull);
    void drawRadialEndsHeightAxis(double radius, double W, double L);
    void drawRadialEndsWidthAxis(double radius, double W, double L);
    // Vertex normals of the column positions first, first + step, ... below end of
    // one row; prevRow or nextRow null when there is none.
    // The rows two before and two after, where there are such, widen the
    // window the slopes are taken over. With a stride the rows hold only the
    // lattice's samples, `stride` apart (first and end counted in them too),
    // while the slopes still run over `step` field samples a cell.
    void calcNormals(Point3d<float>* out, const float* prevRow, const float* row, const float* nextRow, int count,
                     int first, int end, float k, int step, float n, const float* farPrevRow = nullptr,
                     const float* farNextRow = nullptr, int stride = 0) const;
    void computeViewBoardRect(int W, int H, int& x0, int& y0, int& x1, int& y1) const;

    // The light position (x, y, z, 0) of a light-position index for a view of the
    // given width.
    static std::array<float, 4> lightPosition(int lightPos, int viewWidth);
    // The ambient level of an ambient-light setting.
    static float ambientLevel(int setting);

    // The relief looks: at most one installed shader, used for every surface.
    void configureLithopaneShader(double thickness);
    void configureRotaryLithopaneShader(double thickness, double radius);
    void configureLaminateShader(const QString& file0, const QString& file1, double depth1, double depth2);
    void configureRotaryLaminateShader(const QString& file0, const QString& file1, double radius, double depth1,
                                       double depth2);
    void disableShader();
    Shader* shader() const { return m_shader; }
    // Whether the context offers shader programs (version 2.1 or later, by
    // major and minor number).
    static bool shadersAvailable(const char* versionText);

    // While set, every immediate-mode batch is also recorded there (and
    // height fields are drawn in immediate mode, so that it sees them).
    void setCapture(Capture* capture) { m_capture = capture; }
    // How many surface tiles this view has built into buffer objects.
    size_t surfaceTilesBuilt() const { return m_tilesBuilt; }
    // While set, buffered surfaces draw the tiles they built and build only
    // the missing ones (the field they come from is being written).
    void setHoldSurfaces(bool hold) { m_holdSurfaces = hold; }
    bool surfacesHeld() const { return m_holdSurfaces; }
    // How many surface triangles it has drawn from them.
    size_t surfaceTrianglesDrawn() const { return m_trianglesDrawn; }
    // How many frames showed their surfaces from the kept picture, and how
    // many kept one (see beginSurfaceProbe).
    size_t surfacesRestored() const { return m_surfacesRestored; }
    size_t surfacesKept() const { return m_surfacesKept; }
    // The milliseconds a slice of the fine picture may take (tests set them
    // small), and how many slices were drawn.
    void setSliceBudget(int ms) { m_sliceBudgetMs = ms; }
    size_t surfaceSlicesDrawn() const { return m_slicesDrawn; }
    // How many frames the view drew on screen, and how many of them its
    // refinement timer asked for (each one is composed and shown whole, so
    // a frame that repeats the one before is work for nothing).
    size_t framesDrawn() const { return m_framesDrawn; }
    size_t refinementFramesDrawn() const { return m_refinementFrames; }

    // ViewObject
    int viewportWidth() override { return viewWidth(); }
    int viewportHeight() override { return viewHeight(); }
    virtual int viewWidth() { return m_width; }
    virtual int viewHeight() { return m_height; }
    void resetView() override;
    void updateView() override;
    void updateView(int x, int y, int w, int h) override;
    int keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent* event, InputMode mode) override;

    const std::vector<Label*>& labels() const { return m_labels; }

    // Picking: registration returns the object's index, -1 while the pass does not record.
    int pickSphere(float radius, float x, float y, float z, PickType type, void* data, double* matrix = nullptr);
    int pickLine(float radius, float x1, float y1, float z1, float x2, float y2, float z2, PickType type,
                 void* data, double* matrix = nullptr);
    int pickPlane(double* matrix, PickType type, void* data);
    int pickVRect(int x1, int y1, int x2, int y2, PickType type, void* data);
    void pickClear();
    // The number of hits under a widget point; hits() lists them farthest first.
    int pick(int x, int y);
    const std::vector<Hit>& hits() const { return m_hits; }
    const std::vector<PickObject>& pickObjects() const { return m_pickObjects; }

    // View rotation and the view cube.
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& pressPoint) override;
    bool mouseRelease(QMouseEvent* event, InputMode mode) override;
    InputMode mouseDblPress(QMouseEvent* event) override;
    // Animated turns to a named orientation (0 to 5 the faces, 6 a three-quarter view) or any.
    void setFace(int face);
    void setFaceQuat(const TykMath::Quaternion& target);
    void stepFaceFlip();
    bool faceFlipRunning() const { return m_flipTimer != 0; }
    int faceFlipSteps() const { return m_flipSteps; }
    void setCubeShown(bool on) { m_cubeShown = on; }
    bool cubeShown() const { return m_cubeShown; }
    void buildCubePicklist();
    bool inCube(const QPoint& widgetPos);
    // Device pixels, y from the bottom; the face 0 to 5 or -1.
    int pickFace(const QPoint& devicePos);
    // The side of the cube square in device pixels for a view height in widget pixels.
    static int cubeSize(int viewHeight, double ratio);
    const int* cubeViewport() const { return m_cubeViewport; }
    // A widget position in device pixels with y from the bottom.
    QPoint toDevice(const QPoint& widgetPos);

    // Drawing primitives, in the current model coordinates; widths in pixels.
    void drawLine(float width, int x1, int y1, int z1, int x2, int y2, int z2, LineType type = Solid);
    void drawEllipse(float width, int xc, int yc, int z, int rx, int ry, LineType type = Solid);
    void drawArc(Dim x1, Dim y1, Dim xc, Dim yc, int x2, int y2, int z, float width, LineType type = Solid);
    void drawAngle(float& labelX, float& labelY, float width, float xc, float yc, float z, float radius,
                   Point3d<float>& dir1, Point3d<float>& dir2, LineType type, bool smaller);
    void drawSphere(float radius, float x, float y, float z);
    void drawHandle(float size, float x, float y, float z, int angle, int pickType, void* data, double* matrix);
    void drawQuad(float x, float y, float z, float w, float h, Texture* texture, float s, float t, float sw, float th);
    void drawQuadFlat(float x, float y, float z, float w, float h, float* rgba);
    void drawTiltQuad(float x, float y, float z, float w, float h, float tiltX, float tiltY);
    void drawLabel(const QFont& font, const QColor& color, const QString& text, int x, int y, int z, int pickType,
                   void* data, bool inGL);

protected:
    // The current projection times modelview, column-major; and whether a box
    // in model coordinates lies wholly outside the view by such a matrix.
    static void currentClipMatrix(double* mvp);
    static bool boxOutsideView(const double* mvp, const float* lo, const float* hi);
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    virtual void drawOverlay();
    virtual void updateOverlayWidgets() {}
    virtual void drawLabelsInGL() {}
    virtual void onGLContextRecreated() {}
    // Frees what the view keeps in its context (buffers, pictures, textures)
    // as that context goes, while it can still be made current: a view moved
    // to another window (a dock floated or docked) gets a new context, and the
    // old one's objects would otherwise stay in the driver for good.
    virtual void freeContextObjects();
    // Draws the view's content with the given decimation; false when it gave up.
    virtual bool drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted) = 0;
    virtual bool handleTimer(QTimerEvent*) { return false; }

    // The frame of one pass around drawScene.
    bool draw(int stepX, int stepY, bool interruptible);
    void clearLabels();
    // Whether an interruptible surface drawing is to stop now.
    bool shouldGiveUp(bool interruptible);

    // Immediate-mode geometry, mirrored into the capture when one is set.
    void beginPrim(unsigned mode);
    void endPrim();
    void vertex(float x, float y, float z);
    void normal(float x, float y, float z);
    void texCoord(float s, float t);

    // Open batch kinds of the drawing primitives.
    enum Batch { NoBatch, LineBatch, TexQuadBatch, FlatQuadBatch, TiltQuadBatch };

    void preparePass();
    Texture* uploadTexture(const QImage& image, bool mipmap);
    PickObject newPick(PickMode kind, PickType type, void* data) const;
    void lineSetup(float width, LineType type);
    void stopFlip();
    int addPickObject(const PickObject& object);
    void setLighting(bool on);
    void setTexturing(bool on);

    QString m_name;
    int m_width = 0, m_height = 0;
    int m_viewport[4] = {0, 0, 0, 0};
    float m_viewScale = 1.0f;
    float m_panX = 0.0f, m_panY = 0.0f;
    float m_zRotation = 0.0f;
    double m_eyeDistance = 0.0;
    double m_near = -5000.0, m_far = 5000.0;
    ArcBall m_arcBall;
    double m_modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_pickModelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    bool m_glInitialized = false;
    bool m_textureEnabled = false;
    bool m_ortho = false;
    bool m_renderEnabled = true;
    bool m_previewMode = false;
    bool m_previewPending = false;
    bool m_inputPending = false;
    bool m_painting = false;
    bool m_deferring = false;
    bool m_offscreen = false;
    bool m_cubeShown = false;
    bool m_cubeDirty = true;
    bool m_recordPicks = false;
    bool m_labelsWanted = true;

    // GL state caches.
    bool m_lightingOn = false;
    bool m_texturingOn = false;
    Texture* m_boundTexture = nullptr;
    int m_color = White;
    QColor m_currentColor = Qt::white;
    int m_lineType = -1;
    float m_lineWidth = 0.0f;
    Batch m_batch = NoBatch;
    bool m_primOpen = false;
    Finish m_finish = Flat;

    int m_step = 12;
    int m_fastStep = 12;
    int m_goodStep = 4;
    int m_pendingStep = 12;
    int m_refineTimer = 0;
    int m_flipTimer = 0;

    // View cube: one entry per face, rebuilt after a resize.
    struct CubeFace {
        int face = 0;
        Plane3d plane;
    };
    std::vector<CubeFace> m_cubeFaces;
    int m_cubeViewport[4] = {0, 0, 0, 0};
    double m_cubeModelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_cubeProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The fourth-axis board view draws its x and y arrows swapped.
    bool m_fourthAxisCube = false;
    QPoint m_pressPos, m_lastPos;
    bool m_pressOnCube = false;
    // Face-flip animation.
    int m_flipSteps = 0, m_flipStep = 0;
    TykMath::Quaternion m_flipQuat, m_flipQuatStep, m_flipTarget;
    float m_flipZoom = 0, m_flipZoomStep = 0, m_flipZoomTarget = 0;
    float m_flipPanX = 0, m_flipPanY = 0, m_flipPanStepX = 0, m_flipPanStepY = 0;
    // The open textured-quad batch's texture.
    Texture* m_batchTexture = nullptr;

    std::vector<Label*> m_labels;
    std::vector<PickObject> m_pickObjects;
    std::vector<Hit> m_hits;
    std::vector<Point3d<float>> m_normals;
    QFont m_labelFont;

    // ---- The kept picture of the surfaces ----
    // A frame that changes only what is drawn over the surfaces (a figure
    // dragged, a handle hovered, a selection) need not draw them again: the
    // colour and depth of the last complete surface pass are kept in a
    // frame-buffer object, one for the coarse step and one for the fine, and
    // copied back while nothing they show has changed. What they show is the
    // view (matrices, viewport, lights, textures) and the tiles in view with
    // their digests; a probe walks the surfaces as the pass would, digesting
    // the tiles without drawing, and a picture whose view and walk match is
    // used instead of the draw.
    struct SurfacePicture;
    // The view's part of the key: what decides the picture besides the tiles.
    quint64 surfaceViewKey(quint64 extra) const;
    // Whether this pass may keep or reuse a picture: a visible on-screen
    // view with buffered surfaces, no shader and no capture.
    bool surfacePictureUsable() const;
    // Starts and ends a walk of the surfaces that draws nothing; false from
    // the end when a surface needs building or cannot be kept.
    void beginSurfaceProbe();
    bool endSurfaceProbe();
    // Starts the digest of a real pass; its end keeps the picture drawn so
    // far for the view key and step.
    void beginSurfaceDigest();
    void keepSurfacePicture(quint64 viewKey, int step, bool coarse);
    // Copies back the picture kept for the view key whose walk digest is the
    // one just probed; false when there is none or the copy failed.
    bool restoreSurfacePicture(quint64 viewKey, int step, bool coarse);
    // The steps of the kept pictures for the view key usable for a pass at
    // the step, finest first (a fine picture serves a coarse pass too).
    std::vector<std::pair<int, bool>> keptSurfaceSteps(quint64 viewKey, int step) const;
    void freeSurfacePictures();
    // Whether this pass is the coarse one a finer pass follows.
    bool coarsePass() const { return m_coarsePass; }
    void setCoarsePass(bool on) { m_coarsePass = on; }
    // Called by a scene when the surfaces it drew in this pass are as fine
    // as a refinement pass would draw them.
    void setSurfacesAsFine() { m_surfacesAsFine = true; }
    void mixSurfaceDigest(quint64 value);
    // ---- The fine picture drawn in slices ----
    // A refinement pass does not hold the GUI thread for all its surfaces:
    // once their tiles are built it draws them into a picture of its own a
    // slice at a time (a few milliseconds each, GL finished between), the
    // coarse frame staying on screen, and the picture joins the kept ones
    // when its last slice is drawn. A change of the view or the tiles starts
    // it again.
    // Draws the next slice; true when the picture is whole (and kept).
    bool drawSurfaceSlice(quint64 viewKey, int step, const std::function<void()>& drawSurfaces);
    // Before each surface unit (a tile's triangles, the walls) of a slice:
    // whether to draw it.
    bool drawSliceUnit();
    // While set, buffered surfaces build the tiles they need within the
    // budget and draw nothing (a refinement pass before its slices).
    bool m_buildOnly = false;
    bool m_surfaceProbe = false;
    bool m_probeMissed = false;
    // Set by a probe that met a surface drawn in immediate mode.
    bool m_probeUnkeepable = false;
    quint64 m_surfaceDigest = 0;
    std::vector<SurfacePicture*> m_pictures;
    QMetaObject::Connection m_contextGoing;
    bool m_picturesBroken = false;
    size_t m_surfacesRestored = 0, m_surfacesKept = 0;
    quint64 m_textureLoads = 0;
    SurfacePicture* m_slicePicture = nullptr;
    bool m_slicing = false, m_sliceStopped = false;
    int m_sliceFrom = 0, m_sliceUnit = 0, m_sliceNext = 0;
    int m_sliceBudgetMs = 12;
    qint64 m_sliceStarted = 0;
    size_t m_slicesDrawn = 0;

private:
    struct GridPos {
        int data;    // index into the grid
        float coord; // column or row coordinate the sample is placed at
        float tex;   // texture coordinate along that axis
    };
    enum class Wrap { Flat, HeightAxis, WidthAxis };
    bool drawGrid(const float* grid, int W, int H, float k, float n, const std::vector<GridPos>& cols,
                  const std::vector<GridPos>& rows, int step, Wrap wrap, Texture* texture, bool interruptible);
    void rowNormals(Point3d<float>* out, const float* grid, int W, const std::vector<GridPos>& cols,
                    const std::vector<GridPos>& rows, size_t i, float k, int step, float n, Wrap wrap, bool closedRows);
    void viewPlaneCorners(double* minX, double* minY, double* maxX, double* maxY) const;
    void startRefineTimer();
    void stopRefineTimer();

    // ---- Height fields kept in buffer objects ----
    // A surface is cut into tiles of TileQuads x TileQuads quads of its
    // decimated lattice; each tile holds its vertices (position, unit normal,
    // texture coordinate) and triangles in two buffer objects, built when the
    // samples it reads change (a digest of them says so) and drawn only when
    // its box is in the view frustum.
    static constexpr int TileQuads = 64;
    struct SurfaceTile {
        unsigned vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        size_t bytes = 0;
        quint64 digest = 0;
        bool built = false;
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    };
    // One level of detail of a surface: its lattice and its tiles.
    struct SurfaceLevel {
        int step = 0;
        std::vector<GridPos> cols, rows;
        int tilesX = 0, tilesY = 0;
        std::vector<SurfaceTile> tiles;
        quint64 lastUsed = 0;
        size_t bytes = 0;
    };
    struct SurfaceEntry {
        const float* data = nullptr;
        int W = 0, H = 0;
        float k = 0, n = 0;
        Wrap wrap = Wrap::Flat;
        std::vector<SurfaceLevel> levels;
    };
    // Whether drawGrid may draw from buffer objects (a current context that has them).
    bool surfaceBuffersUsable() const;
    bool drawGridBuffered(const float* grid, int W, int H, float k, float n, int step, Wrap wrap, Texture* texture,
                          bool interruptible);
    SurfaceLevel& surfaceLevel(const float* grid, int W, int H, float k, float n, int step, Wrap wrap);
    // The digest of the samples a tile's build reads, and their height range.
    quint64 tileDigest(const SurfaceLevel& level, const float* grid, int W, int ti, int tj, Wrap wrap, float k,
                       float n, float* zLo, float* zHi) const;
    void buildTile(SurfaceLevel& level, SurfaceTile& tile, const float* grid, int W, int H, int ti, int tj, float k,
                   float n, Wrap wrap);
    void tileRowNormals(Point3d<float>* out, const float* grid, int W, int H, const SurfaceLevel& level, size_t i,
                        size_t j0, size_t j1, float k, float n, Wrap wrap);
    // The sample step at which one lattice cell spans at least the given
    // pixels of the current model-view, projection and viewport.
    int densityStep(int W, int H, double pixelsPerSample) const;
    void freeSurfaceLevel(SurfaceLevel& level);
    // Frees the levels not drawn lately while the buffers hold more than their budget.
    void trimSurfaces();
    void freeSurfaces();
    std::vector<SurfaceEntry> m_surfaces;
    quint64 m_surfacePass = 0;
    size_t m_tilesBuilt = 0;
    bool m_holdSurfaces = false;
    size_t m_trianglesDrawn = 0;
    size_t m_surfaceBytes = 0;
    // Set while tiles are built: their normals are unit length and GL
    // normalises them after the view's scale.
    float m_normalScale = 0.0f;
    // Set during a coarse pass that a finer one will follow.
    bool m_coarsePass = false;
    // Set by a pass whose surfaces all came at the good step or finer (a
    // kept fine picture copied back): the refinement would draw the same
    // pixels again, so none follows it.
    bool m_surfacesAsFine = false;
    size_t m_framesDrawn = 0, m_refinementFrames = 0;
    bool m_refinementAsked = false;
    int m_drawnStepX = 1, m_drawnStepY = 1;

    std::vector<GridPos> m_cols, m_rows;
    int m_cullEnd = 0;
    int m_gridHeight = 0;
    Capture* m_capture = nullptr;
    Shader* m_shader = nullptr;
    void installShader(Shader* shader);
    float m_lastNormal[3] = {0, 0, 0};
    bool m_haveNormal = false;
};
