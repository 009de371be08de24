// The board view's set-up: construction with its menus, attaching a board,
// the update that feeds the status bar and the ribbon, options and render
// quality, the wood texture, the face matrices and the laser overlay pass.
#include "views/BoardWin.h"

#include "views/BoardViewData.h"
#include "views/GLFont.h"
#include "views/ViewHost.h"

#include "board/Board.h"
#include "curves/SmCurve.h"
#include "geometry/Rounding.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QActionGroup>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <tuple>

// Sets up a board view, hands it its board and works out where that board lands on the screen. A
// board enters through setBoard, which gives it the view's undo history and a link back to the
// view; notOwner decides whether the board is later deleted or merely released. Changes then reach
// the screen through update, which also compares the selection's serial with the last one shown
// before refreshing the carving information. The matrix from calcFaceMatrix places a face about
// the board's centre, and objectRect projects the board's box with it. The laser overlay calls
// work as a pair, the first returning the texture flag that the second restores.
BoardWin::BoardWin(ViewArea* host_, const char* name, Qt::WindowFlags flags) : GLWin(host_, name, flags)
{
    undoHistory = new Undo(20);
    enableOrtho(false);
    enableRender(true);
    setMinimumSize(200, 100);
    setCubeShown(true);
    setFastStepSize(1);
    setGoodStepSize(1);
    const int finish = TykSettings::defaultFinish();
    // A setting outside the range Flat to HighGloss leaves the surface properties alone, so the
    // cast sees enum values in range.
    if (finish >= Flat && finish <= HighGloss)
        setSurfaceProperties(Finish(finish));
    // Allocated once and then overwritten in place by setBoard and setTexturePixmap, so the
    // pointer stays the same until the destructor.
    woodPixmap = new QPixmap(TykSettings::defaultSkinTexture());
    setAcceptDrops(true);

    if (ViewHost* h = ViewHost::instance())
        h->connectToolChanged(this, [this](int tool) { toolChanged(tool); });
    buildMenus();
    // Virtual calls made from a constructor reach this class's versions, so a derived editor's
    // setBoardCursor does not run here.
    update(false);
}

BoardWin::~BoardWin()
{
    clearArmedPlacement();
    // The board goes before undoHistory is deleted, because releaseBoard compares the board's
    // history with that pointer and detaches it.
    if (!notOwner)
        delete m_board;
    else if (m_board)
        releaseBoard();
    m_board = nullptr;
    delete labelFont;
    delete valueFont;
    delete blueFont;
    freeTexture(woodTexture);
    freeTexture(overlayTexture);
    delete woodPixmap;
    delete undoHistory;
}

// The slots take no argument, so the number stored on each action is what tells the entries of a
// menu apart. The connections name virtual slots, so a signal reaches the override in a derived
// class.
void BoardWin::buildMenus()
{
    auto menu = [this](bool enabled) {
        auto* m = new QMenu(this);
        if (myArrowCursor)
            m->setCursor(*myArrowCursor);
        m->setEnabled(enabled);
        return m;
    };
    auto add = [](QMenu* m, const char* text, const char* icon, int data) {
        QAction* a = icon ? m->addAction(QIcon(QString::fromLatin1(icon)), QString::fromLatin1(text))
                          : m->addAction(QString::fromLatin1(text));
        a->setCheckable(true);
        a->setEnabled(true);
        a->setIconVisibleInMenu(icon != nullptr);
        a->setData(data);
        return a;
    };
    contextMenu = menu(true);
    connect(contextMenu, &QMenu::aboutToShow, this, &BoardWin::menuShow);
    connect(contextMenu, &QMenu::aboutToHide, this, &BoardWin::menuHide);

    formMenu = menu(true);
    for (auto [text, icon, data] : {std::tuple{"Change to Line", ":/Change to Line", 1},
                                    std::tuple{"Change to Arc", ":/Change to Arc", 5},
                                    std::tuple{"Change to Spline", ":/Change to Spline", 6}})
        connect(add(formMenu, text, icon, data), &QAction::triggered, this, &BoardWin::setForm);

    intersectMenu = menu(true);
    for (auto [text, icon, data] :
         {std::tuple{"Make Tangent", ":/Make Tangent", 3}, std::tuple{"Make Free", ":/Make Free", 1}})
        connect(add(intersectMenu, text, icon, data), &QAction::triggered, this, &BoardWin::setIntersect);

    orientMenu = menu(true);
    // The exclusive group makes checking one orientation uncheck the others; the entries of the
    // form and intersect menus have no such tie.
    auto* group = new QActionGroup(orientMenu);
    group->setExclusive(true);
    // The tuple types are spelled out because the bare nullptr of "None" would deduce a different
    // tuple type from its neighbours, and the list would not compile.
    for (auto [text, icon, data] :
         {std::tuple<const char*, const char*, int>{"None", nullptr, 0},
          std::tuple<const char*, const char*, int>{"Make Horizontal", ":/Make Horizontal", 1},
          std::tuple<const char*, const char*, int>{"Make Vertical", ":/Vertical Tool", 2},
          std::tuple<const char*, const char*, int>{"Set Angle", ":/Set Angle", 3}}) {
        QAction* a = add(orientMenu, text, icon, data);
        group->addAction(a);
        connect(a, &QAction::triggered, this, &BoardWin::orientSelected);
    }
}

// The flag notOwner is read for the outgoing board, so it must still describe that board when this
// is called.
void BoardWin::setBoard(Board* board)
{
    if (m_board) {
        // Cleared before the board may be deleted, so that the selection does not point at a dead
        // object.
        if (selBoard == m_board)
            selBoard = nullptr;
        // A board that belongs to someone else is only let go.
        if (!notOwner)
            delete m_board;
        else
            releaseBoard();
    }
    m_board = board;
    if (board) {
        setZRotation(float(board->viewSpin));
        gridSpacing = 0.5;
        gridOriginX = gridOriginY = 0;
        board->setUndo(undoHistory);
        board->setView(this);
        // A board without an image of its own leaves the current wood pixmap in place.
        if (board->hasTexture && !board->textureImage.isNull()) {
            *woodPixmap = QPixmap::fromImage(board->textureImage);
            textureDirty = true;
        }
    } else {
        setZRotation(0);
    }
    // Forgetting the serial lets the next update show the carving information even if the new
    // board's selectState equals the old board's number.
    selSerial = -1;
    setMouseTracking(board != nullptr);
    if (isVisible()) {
        makeCurrent();
        if (host)
            host->resetView();
        update(false);
    }
    if (board)
        emit faceSelected(board, 0);
}

// Each link is cut only if it still leads to this view, since another view may have taken the
// board over meanwhile. m_board must not be null, and the caller resets or replaces it afterwards.
void BoardWin::releaseBoard()
{
    if (m_board->boardView() == this)
        m_board->setView(nullptr);
    // The board clears the view's history as it lets go of it; the view
    // keeps it (empty) for the next board.
    if (m_board->undoHistory() == undoHistory)
        m_board->setUndo(nullptr);
}

void BoardWin::setShown(bool visible)
{
    emit shownChanged(visible);
}

bool BoardWin::inMainWindow() const
{
    ViewHost* h = ViewHost::instance();
    return h && h->isMainWindow(window());
}

int BoardWin::currentTool() const
{
    // inMainWindow is true only when a host instance exists, so the second instance() call needs
    // no test.
    return inMainWindow() ? ViewHost::instance()->currentTool() : 0;
}

bool BoardWin::labelsShown() const
{
    ViewHost* h = ViewHost::instance();
    return (h && h->viewLabelsChecked()) || (m_board && m_board->co2Car);
}

void BoardWin::update(bool force)
{
    // Qualified because the plain name would find this class's own update, which takes a bool.
    QOpenGLWidget::update();
    const QPoint at = mapFromGlobal(QCursor::pos());
    setBoardCursor(mapCoord(at.x(), at.y(), nullptr, -1));
    ViewHost* h = ViewHost::instance();
    if (selBoard && selBoard->numSelected() > 0) {
        const int serial = selBoard->selectState;
        // An unforced call with the same serial, say 7 after 7, stops here: the repaint and the
        // cursor query are done, and the carving information is left as it is.
        if (!force && serial == selSerial)
            return;
        selSerial = serial;
        if (h && inMainWindow())
            h->showCarvingInfo(selBoard);
        return;
    }
    // With nothing selected, the carving information is cleared on a forced update only.
    if (force && h && inMainWindow())
        h->clearCarvingInfo();
}

// The fast step is a multiple of the good step, which is the board's subsample factor. With a
// factor of 4, quality 2 gives a fast step of 8 and a good step of 4, while quality 3 gives 20 and
// 4. Quality 1 depends on m_renderEnabled, which is why setOptions switches rendering before it
// calls this.
void BoardWin::setRenderQuality(int q)
{
    m_renderQuality = q;
    const int factor = q == 3 ? 5 : q == 2 ? 2 : q == 1 ? (m_renderEnabled ? 2 : 1) : 3;
    // Without a board, or while a full-resolution preview is on, both steps are 1 whatever the
    // quality.
    if (!m_board || m_board->fullResPreview.load() != 0) {
        setFastStepSize(1);
        setGoodStepSize(1);
        return;
    }
    // The lower bound keeps a zero or negative factor from producing a step below 1.
    const int sub = std::max(1, m_board->subsampleFactor);
    setFastStepSize(factor * sub);
    setGoodStepSize(sub);
}

void BoardWin::setOptions(const Options& o)
{
    // Compared before options is overwritten below; afterwards the old projection would be lost.
    const bool projectionChanged = o.perspective != options.perspective;
    enableTexture(o.texture);
    enableOrtho(!o.perspective);
    enableRender(o.render);
    options = o;
    setRenderQuality(o.renderQuality);
    if (projectionChanged && host)
        host->resetView();
}

void BoardWin::setTexturePixmap(const QPixmap& pixmap)
{
    *woodPixmap = pixmap;
    textureDirty = true;
}

void BoardWin::freeContextObjects()
{
    freeTexture(woodTexture);
    freeTexture(overlayTexture);
    GLWin::freeContextObjects();
}

void BoardWin::onGLContextRecreated()
{
    // freeContextObjects freed the textures as the old context went.
    delete woodTexture;
    woodTexture = nullptr;
    textureDirty = true;
    delete overlayTexture;
    overlayTexture = nullptr;
    overlaySerial = 0;
}

void BoardWin::applyBoardViewSpin()
{
    setZRotation(m_board ? float(m_board->viewSpin) : 0.0f);
    if (isVisible()) {
        makeCurrent();
        if (host)
            host->resetView();
        update(false);
    }
}

// The outputs are written only when the result is true; topFace keeps the same rule.
bool BoardWin::selFace(Board** board, int* face) const
{
    if (!selBoard || selBoard->numSelected() <= 0)
        return false;
    *board = selBoard;
    *face = selFaceIndex;
    return true;
}

// Element 10 of a column-major matrix is the eye-space z of the board's own z axis. Below zero,
// face 0 looks away from the viewer and face 3, its half turn about x, is the one in view.
bool BoardWin::topFace(Board** board, int* face) const
{
    if (!m_board)
        return false;
    *board = m_board;
    *face = m_modelview[10] < 0 ? 3 : 0;
    return true;
}

void BoardWin::calcFaceMatrix(double* m, const Board* board, int face, float tx, float ty, float tz,
                              const TykMath::Quaternion& rotation)
{
    using TykMath::Quaternion;
    // The two turns of an edge face are made one after the other about the
    // board's fixed axes: the product puts the second on the left. (The other
    // order stands faces 2 and 5 upright through the board, and lays face 1
    // on face 4.)
    const auto turns = [](const Quaternion& first, const Quaternion& second) { return second * first; };
    Quaternion q(1, 0, 0, 0);
    switch (face) {
    case 1:
        q = turns(Quaternion::rotationDegrees(90, 1, 0, 0), Quaternion::rotationDegrees(180, 0, 1, 0));
        break;
    case 2:
        q = turns(Quaternion::rotationDegrees(90, 0, 0, 1), Quaternion::rotationDegrees(90, 0, 1, 0));
        break;
    case 3: q = Quaternion::rotationDegrees(180, 1, 0, 0); break;
    case 4: q = Quaternion::rotationDegrees(-90, 1, 0, 0); break;
    case 5:
        q = turns(Quaternion::rotationDegrees(-90, 0, 0, 1), Quaternion::rotationDegrees(-90, 0, 1, 0));
        break;
    default: break;
    }
    // Multiplied on the right, so the caller's rotation acts on the face before the turn that
    // stands the face in its place.
    q *= rotation;
    const double W = board ? board->faceWidthUnits(face) : 0;
    const double H = board ? board->faceHeightUnits(face) : 0;
    const double D = board ? board->faceDepthUnits(face) : 0;
    // T(tx, ty, tz) · R(q) · T((1 - W)/2, (H - 1)/2, (D - 1)/2), column-major.
    double rows[16];
    TykMath::toMatrix(q, rows);
    // toMatrix fills the array row by row, so the copy swaps the indices to get GL's column order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + r] = rows[r * 4 + c];
    // The offsets centre the box on the origin. For a face 100 wide, 50 high and 10 deep they are
    // -49.5, 24.5 and 4.5, so after the flip below columns 0 to 99 run from -49.5 to 49.5 and rows
    // 0 to 49 from 24.5 down to -24.5.
    const double off[3] = {(1 - W) / 2, (H - 1) / 2, (D - 1) / 2};
    const double t[3] = {tx, ty, tz};
    // This uses the y column before it is negated below; flipping first would move the face the
    // wrong way by its height offset.
    for (int r = 0; r < 3; ++r)
        m[12 + r] = m[r] * off[0] + m[4 + r] * off[1] + m[8 + r] * off[2] + t[r];
    // Face rows grow downwards on the screen.
    for (int i = 4; i < 8; ++i)
        m[i] = -m[i];
}

bool BoardWin::mapsBeingWritten(const Board* board)
{
    return board && (board->surfaceHeld.load() || board->renderWaiting);
}

// An overlay texture must already exist. While the maps are being written the first test settles
// the matter, and the preview data is not asked.
bool BoardWin::laserOverlayWanted(const Board* board) const
{
    // The overlay's texture stays as it was while a render paints the overlay.
    return board && overlayTexture &&
           (mapsBeingWritten(board) || BoardViewData::instance()->laserPreview(board, nullptr, nullptr));
}

bool BoardWin::beginLaserOverlay()
{
    // Finishes the drawing in progress, so that the state changes below do not fall inside it.
    endDraw();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The overlay is still tested against the depth buffer but leaves no depth of its own behind.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls the overlay slightly towards the eye, so it does not flicker
    // against the surface it lies on.
    glPolygonOffset(-2, -2);
    setColor(White);
    const bool was = m_textureEnabled;
    m_textureEnabled = true;
    return was;
}

void BoardWin::endLaserOverlay(bool textureWas)
{
    endDraw();
    m_textureEnabled = textureWas;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    setTexturing(false);
    m_boundTexture = nullptr;
    // Must follow the restoring of m_textureEnabled above, which picks between white and the wood
    // colour.
    setColor(m_textureEnabled ? White : Wood);
}

namespace {

// Column-major 4 x 4 product a · b, as GL composes its matrices.
void multiply(double* out, const double* a, const double* b)
{
    // The product is built in a local array because out may be one of the inputs, as in
    // objectRect's multiply(m, m, s).
    double r[16];
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + i] * b[c * 4 + k];
            r[c * 4 + i] = sum;
        }
    std::copy(r, r + 16, out);
}

} // namespace

QRect BoardWin::objectRect(float scale, int panX, int panY)
{
    if (!m_board)
        return {};
    // The widget rectangle of the board's box drawn at this scale and pan:
    // the same projection and model matrices a pass sets up, computed here so
    // that the host can ask outside a pass (and before the context exists).
    const int w = viewWidth() > 0 ? viewWidth() : width();
    const int h = viewHeight() > 0 ? viewHeight() : height();
    // Written as a negated comparison so that a NaN scale is refused as well.
    if (w <= 0 || h <= 0 || !(scale > 0.0f))
        return {};
    double projection[16] = {0};
    double eye = 0;
    if (m_ortho) {
        projection[0] = 2.0 / w;
        projection[5] = 2.0 / h;
        projection[10] = -2.0 / 10000.0;
        projection[15] = 1.0;
    } else {
        const int level = _perspectiveLevel == -1 ? 3 : _perspectiveLevel;
        const double fov = 10.0 * level * M_PI / 180.0;
        // This eye distance makes one unit in the plane through the origin cover one pixel at
        // scale 1, as in the orthographic case. The default level 3 gives 30 degrees, so a height
        // of 600 puts the eye about 1120 units away.
        eye = (h / 2.0) / std::tan(fov / 2.0);
        const double f = 1.0 / std::tan(fov / 2.0), nearZ = 5.0, farZ = 10000.0;
        projection[0] = f / (double(w) / double(h));
        projection[5] = f;
        projection[10] = (farZ + nearZ) / (nearZ - farZ);
        projection[11] = -1.0;
        projection[14] = 2.0 * farZ * nearZ / (nearZ - farZ);
    }
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[12] = panX;
    // Negated because pan counts downwards on the widget while y grows upwards here.
    m[13] = -panY;
    m[14] = -eye;
    const double s[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
    // Each further matrix goes on the right, so a point meets them in reverse: face matrix, z
    // spin, arc ball, scale, pan and finally the projection.
    multiply(m, m, s);
    multiply(m, m, m_arcBall.matrix());
    if (m_zRotation != 0.0f) {
        const double a = m_zRotation * M_PI / 180.0, c = std::cos(a), sn = std::sin(a);
        const double rz[16] = {c, sn, 0, 0, -sn, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        multiply(m, m, rz);
    }
    double face[16];
    calcFaceMatrix(face, m_board, 0, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
    multiply(m, m, face);
    multiply(m, projection, m);
    double lo[3], hi[3];
    // Virtual, so a view that wraps the board supplies its cylinder's box and the projection below
    // stays the same.
    objectBox(lo, hi);
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const double x : {lo[0], hi[0]})
        for (const double y : {lo[1], hi[1]})
            for (const double z : {lo[2], hi[2]}) {
                const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
                if (!(cw > 1e-9))
                    continue; // behind the eye: no window position
                const double cx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / cw;
                const double cy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / cw;
                const double wx = (cx + 1.0) * w / 2.0, wy = (cy + 1.0) * h / 2.0;
                xmin = std::min(xmin, wx);
                xmax = std::max(xmax, wx);
                ymin = std::min(ymin, wy);
                ymax = std::max(ymax, wy);
            }
    // The limits are still crossed when every corner was skipped as behind the eye.
    if (xmin > xmax)
        return {};
    // Window y grows upwards, so the largest value becomes the top edge: with a height of 600, a
    // ymax of 450 gives row 149.
    return QRect(QPoint(TykMath::roundHalfAway(xmin), h - 1 - TykMath::roundHalfAway(ymax)),
                 QPoint(TykMath::roundHalfAway(xmax), h - 1 - TykMath::roundHalfAway(ymin)));
}

// Pixel positions run from 0 to size minus 1, and the depth goes down from 0. A board of 100 by 50
// by 10 gives x 0 to 99, y 0 to 49 and z -9 to 0. m_board must be set; objectRect tests it first.
void BoardWin::objectBox(double* lo, double* hi) const
{
    lo[0] = lo[1] = hi[2] = 0;
    hi[0] = m_board->faceWidthUnits(0) - 1.0;
    hi[1] = m_board->faceHeightUnits(0) - 1.0;
    lo[2] = 1.0 - m_board->faceDepthUnits(0);
}

void BoardWin::wrappedBox(bool heightAxis, double* lo, double* hi) const
{
    // Face 0 rolled into a cylinder whose circumference is the wrapped side,
    // centred on the face's middle column; a relief only cuts into it.
    const double W = m_board->faceWidthUnits(0), H = m_board->faceHeightUnits(0);
    // With heightAxis and a width of 200 the radius is about 31.8, so x runs from about 68.2 to
    // 131.8.
    const double R = (heightAxis ? W : H) / (2.0 * M_PI);
    lo[0] = W / 2.0 - R;
    hi[0] = W / 2.0 + R;
    lo[1] = 0.0;
    // The axis lies along y in both cases, so wrapping the other way puts the width here.
    hi[1] = heightAxis ? H : W;
    lo[2] = -R;
    hi[2] = R;
}

ViewObject::ObjectPoint BoardWin::objectCoord(int x, int y)
{
    const BoardPixel p = mapCoord(x, y, m_board, -1);
    ObjectPoint o;
    o.x = int(p.x);
    o.y = int(p.y);
    o.hit = p.face >= 0;
    return o;
}

QPoint BoardWin::screenCoord(int x, int y)
{
    return {x, y};
}

bool BoardWin::undo(UndoEvent*, bool)
{
    return false;
}

bool BoardWin::makeCurrent()
{
    if (!m_glInitialized)
        return false;
    // Inside a pass the context is current already, possibly on an offscreen
    // frame buffer that making it current again would unbind.
    if (!m_painting)
        GLWin::makeCurrent();
    return true;
}

void BoardWin::drawLineStrip(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return;
    endDraw();
    beginPrim(GL_LINE_STRIP);
    // The line lies one unit above z 0, the top of face 0's box, so the surface does not hide it.
    for (const QPointF& p : points)
        vertex(float(p.x()), float(p.y()), 1.0f);
    endPrim();
}

void BoardWin::drawSurfaceGrid(quint32, const QList<QVector3D>& points, int columns, int rows)
{
    // The product is taken in qsizetype so that large grids do not overflow int. Points beyond
    // columns times rows are ignored.
    if (columns < 2 || rows < 2 || points.size() < qsizetype(columns) * rows)
        return;
    endDraw();
    for (int r = 0; r + 1 < rows; ++r) {
        beginPrim(GL_TRIANGLE_STRIP);
        // Each strip alternates between row r and the row after it; 3 columns give 6 vertices and
        // so 4 triangles.
        for (int c = 0; c < columns; ++c)
            for (int k = 0; k < 2; ++k) {
                const QVector3D& p = points[qsizetype(r + k) * columns + c];
                vertex(p.x(), p.y(), p.z());
            }
        endPrim();
    }
}
