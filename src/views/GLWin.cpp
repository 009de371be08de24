// The view base: GL set-up, projection, view transform, lighting, named
// colours, line styles, textures and the cached GL state.
#include "views/GLWin.h"

#include "core/LoadedModules.h"
#include "geometry/Fatal.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPixmap>
#include <QtDebug>

#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

// Settings shared by all views. -1 means unset, and the code that uses them then falls back to
// ambient 0.5, the first light position and perspective level 3.
int GLWin::_ambientLight = -1;
int GLWin::_lightPos = -1;
int GLWin::_perspectiveLevel = -1;
float GLWin::s_glVersion = 0.0f;

GLWin::GLWin(ViewArea* host_, const char* name, Qt::WindowFlags flags)
    : QOpenGLWidget(host_, flags), m_name(name ? QString::fromUtf8(name) : QString())
{
    host = host_;
    setFocusPolicy(Qt::ClickFocus);
    if (myArrowCursor)
        setCursor(*myArrowCursor);
    m_labelFont = QFont();
    m_labelFont.setPointSize(16);
    m_labelFont.setWeight(QFont::Weight(600));
    // Input reaches a hosted view through the host's event filter, which takes
    // the events; the view watches its own events first to notice input early.
    installEventFilter(this);
}

GLWin::~GLWin()
{
    // Timers and labels go first; GL objects need the context current, which is only worth doing
    // when some are left.
    stopRefineTimer();
    if (m_flipTimer)
        killTimer(m_flipTimer);
    m_flipTimer = 0;
    clearLabels();
    disableShader();
    // The base destroys the context after this view is gone.
    disconnect(m_contextGoing);
    if ((!m_surfaces.empty() || !m_pictures.empty()) && m_glInitialized && context()) {
        QOpenGLWidget::makeCurrent();
        freeSurfaces();
        freeSurfacePictures();
        doneCurrent();
    }
}

// Runs on the context's aboutToBeDestroyed signal, the last moment at which its GL objects can
// still be deleted.
void GLWin::freeContextObjects()
{
    if (!m_glInitialized || !context())
        return;
    QOpenGLWidget::makeCurrent();
    freeSurfaces();
    freeSurfacePictures();
    doneCurrent();
}

// Does nothing before initializeGL has run, so callers may use it on a view that was never shown.
void GLWin::makeCurrent()
{
    if (m_glInitialized)
        QOpenGLWidget::makeCurrent();
}

float GLWin::getGLVersion()
{
    // atof reads the leading number only: "4.6.0 ..." gives 4.6. Without a current context the
    // string is null and the result 0, which initializeGL takes as not yet read.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? float(std::atof(text)) : 0.0f;
}

void GLWin::initializeGL()
{
    // Qt calls initializeGL again when the widget gets a new context, for example after a change
    // of top-level window; this flag tells that case from the first.
    const bool before = m_glInitialized;
    m_glInitialized = true;
    if (s_glVersion == 0.0f) {
        s_glVersion = getGLVersion();
        // The driver the first context loaded stays until the process ends.
        keepLoadedModules();
    }

    // From here on each cached member is set together with the GL state it mirrors. The setters
    // skip calls that would change nothing, so a stale cache after a new context would leave the
    // wrong state in force.
    m_primOpen = false;
    m_batch = NoBatch;
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    m_color = White;
    glDisable(GL_TEXTURE_2D);
    m_texturingOn = false;
    glDisable(GL_LIGHTING);
    m_lightingOn = false;
    m_boundTexture = nullptr;
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LINE_SMOOTH);
    m_lineType = Solid;
    if (m_lineWidth != 1.0f) {
        glLineWidth(1.0f);
        m_lineWidth = 1.0f;
    }
    if (before) {
        qInfo("GLWin::initializeGL: GL context recreated");
        // freeContextObjects emptied these as the old context went.
        m_surfaces.clear();
        m_surfaceBytes = 0;
        onGLContextRecreated();
    }
    // Drops the link to the previous context, so that only the current one triggers the clean-up.
    disconnect(m_contextGoing);
    m_contextGoing = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GLWin::freeContextObjects);
    // Installing a filter again does not double it but moves it to the front: Qt runs the last
    // installed first, so the view sees input before a filter the host added meanwhile.
    installEventFilter(this);
}

void GLWin::resizeGL(int w, int h)
{
    // An empty size is ignored and the last usable one kept.
    if (w <= 0 || h <= 0)
        return;
    // The host hears only of real changes, not of a repeated call with the same size.
    const bool changed = w != m_width || h != m_height;
    m_width = w;
    m_height = h;
    glViewport(0, 0, w, h);
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = w;
    m_viewport[3] = h;
    m_cubeDirty = true;
    if (changed && host)
        host->onGLViewResized();
}

void GLWin::setupProjection()
{
    int w = m_width, h = m_height;
    // Before the first resize the size comes from GL's viewport, or failing that from the widget's
    // geometry.
    if (w < 1 || h < 1) {
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        w = vp[2] > 0 ? vp[2] : geometry().width();
        h = vp[3] > 0 ? vp[3] : geometry().height();
        m_viewport[0] = 0;
        m_viewport[1] = 0;
        m_viewport[2] = w;
        m_viewport[3] = h;
    }
    // Keeps the aspect ratio and the orthographic box from degenerating at size 0.
    w = std::max(w, 1);
    h = std::max(h, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (m_ortho) {
        // One unit covers one pixel before the view scale is applied, with the origin in the
        // centre.
        glOrtho(-w / 2.0, w / 2.0, -h / 2.0, h / 2.0, -5000.0, 5000.0);
        m_eyeDistance = 0.0;
        m_near = -5000.0;
        m_far = 5000.0;
    } else {
        if (_perspectiveLevel == -1)
            _perspectiveLevel = 3;
        const double fov = 10.0 * _perspectiveLevel;
        // The distance at which h units exactly fill the view's height, so both projections show
        // the same size at the origin. For h = 600 and level 3 (30 degrees) it is 300 / tan 15°,
        // about 1120.
        m_eyeDistance = (h / 2.0) / std::tan(fov / 2.0 * M_PI / 180.0);
        gluPerspective(fov, double(w) / double(h), 5.0, 10000.0);
        m_near = 5.0;
        m_far = 10000.0;
    }
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
    // setupView loads its matrix without choosing a mode, so modelview must be left selected.
    glMatrixMode(GL_MODELVIEW);
}

// Call after setupProjection, which sets m_eyeDistance. GL applies the last transform first: a
// point is turned about z, turned by the arc ball, scaled and then moved, so the pan is not
// affected by the scale.
void GLWin::setupView(bool clear, bool rotate)
{
    if (clear) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glLoadIdentity();
    // The y pan is negated because a positive one moves the picture down while GL's y points up.
    glTranslated(m_panX, -m_panY, -m_eyeDistance);
    // A scale of 0 would flatten everything to a point, so it counts as no scale.
    if (m_viewScale != 0.0f)
        glScalef(m_viewScale, m_viewScale, m_viewScale);
    if (rotate)
        glMultMatrixd(m_arcBall.matrix());
    if (m_zRotation != 0.0f)
        glRotatef(m_zRotation, 0.0f, 0.0f, 1.0f);
    // Drawing a wrapped board overwrites m_modelview with the board's own matrix; the second copy
    // holds the plain view transform.
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    std::copy(m_modelview, m_modelview + 16, m_pickModelview);
}

float GLWin::ambientLevel(int setting)
{
    // Settings 0 to 4 give 0, 0.25, 0.5, 0.75 and 1; anything else, such as the unset -1, gives
    // 0.5.
    return setting >= 0 && setting <= 4 ? 0.25f * float(setting) : 0.5f;
}

std::array<float, 4> GLWin::lightPosition(int lightPos, int viewWidth)
{
    static const double table[8][2] = {{0.3, -0.3}, {0.5, 0},  {0.3, 0.3},  {0, 0.5},
                                       {0, -0.5},   {-0.3, -0.3}, {-0.5, 0}, {-0.3, 0.3}};
    // Row 0 serves both setting 0 and every value outside 1 to 7.
    const int i = lightPos >= 1 && lightPos <= 7 ? lightPos : 0;
    ArcBall ball;
    ball.setRotation(TykMath::Quaternion(0.85, table[i][0], table[i][1], 0.0));
    const double* r = ball.matrix();
    // Integer division: a width of 801 gives 400.
    const double d = viewWidth / 2;
    const double x = r[8] * d;
    const double y = -(r[1] * x + r[9] * d);
    // The fourth component 0 makes the light directional: only the direction counts, not the
    // distance.
    return {float(x), float(y), float(d), 0.0f};
}

// GL transforms the light position by the modelview matrix current at this call, so moving the
// call before or after setupView changes whether the light turns with the view.
void GLWin::setupLighting()
{
    // Highlights are added after texturing, so a dark texture does not swallow them.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    const float s = m_finish == HighGloss ? 0.6f : m_finish == SemiGloss ? 0.3f : 0.2f;
    const float a = ambientLevel(_ambientLight);
    const std::array<float, 4> position = lightPosition(_lightPos, m_width);
    const float ambient[4] = {a, a, a, 1.0f};
    const float specular[4] = {s, s, s, 1.0f};
    const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, position.data());
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 100.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHT1);
}

void GLWin::setSurfaceProperties(Finish finish)
{
    // Values out of range leave the finish as it was.
    if (finish >= Flat && finish <= HighGloss)
        m_finish = finish;
}

namespace {

// One colour in its several uses: current applies while lighting is off, ambient and diffuse while
// it is on, and qt is what qcolor returns.
struct NamedColor {
    float current[3];
    float ambient[3];
    float diffuse[3];
    Qt::GlobalColor qt;
};

// Indexed directly by the Color value, so the rows must stay in the enum's order; the bound 11 in
// setColor and qcolor goes with the 12 rows.
const NamedColor s_colors[12] = {
    {{1, 1, 1}, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, Qt::white},
    {{0.8f, 0.2f, 0}, {0.2f, 0.1f, 0}, {0.8f, 0.1f, 0}, Qt::red},
    {{0, 0.8f, 0.2f}, {0, 0.2f, 0.1f}, {0, 0.8f, 0.1f}, Qt::green},
    {{0.2f, 0, 0.8f}, {0.1f, 0, 0.2f}, {0.1f, 0, 0.8f}, Qt::blue},
    {{0.8f, 0, 0.8f}, {0.2f, 0, 0.2f}, {0.8f, 0, 0.8f}, Qt::black},
    {{0.8f, 0.8f, 0}, {0.2f, 0.2f, 0}, {0.8f, 0.8f, 0}, Qt::yellow},
    {{0.6f, 0.4f, 0.2f}, {0.15f, 0.1f, 0.05f}, {0.6f, 0.4f, 0.2f}, Qt::black},
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, Qt::black},
    {{0.75f, 0.75f, 0.75f}, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, Qt::gray},
    {{0.3f, 0.3f, 0.3f}, {0.05f, 0.05f, 0.05f}, {0.08f, 0.08f, 0.08f}, Qt::black},
    {{0, 0.3f, 0}, {0, 0.2f, 0.1f}, {0, 0.8f, 0.1f}, Qt::black},
    {{0.4f, 0.8f, 1}, {0.1f, 0.3f, 0.4f}, {0.3f, 0.6f, 0.8f}, Qt::cyan},
};

} // namespace

void GLWin::setColor(Color color, bool force)
{
    // The same colour again returns before endDraw, so an open primitive goes on. force resends
    // the colour even when the cache says it is set.
    if (!force && int(color) == m_color)
        return;
    // A real change closes the open primitive and switches texturing off, so a texture has to be
    // enabled after the colour is chosen.
    endDraw();
    m_color = color;
    // Captured batches record this Qt colour, not the GL one: row 1 draws with (0.8, 0.2, 0) but
    // is recorded as Qt::red.
    m_currentColor = qcolor(color);
    if (color >= 0 && color <= 11) {
        const NamedColor& c = s_colors[color];
        glColor3fv(c.current);
        const float ambient[4] = {c.ambient[0], c.ambient[1], c.ambient[2], 1.0f};
        const float diffuse[4] = {c.diffuse[0], c.diffuse[1], c.diffuse[2], 1.0f};
        glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    } else {
        const float none[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT, GL_AMBIENT, none);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, none);
    }
}

void GLWin::setColor(const QColor& color)
{
    endDraw();
    // -1 equals no named colour, so the next setColor with a Color is never skipped as unchanged.
    m_color = -1;
    m_currentColor = color;
    const float r = float(color.redF()), g = float(color.greenF()), b = float(color.blueF());
    glColor3f(r, g, b);
    // Ambient is a quarter of the colour: a red of 0.8 gives 0.2.
    const float ambient[4] = {r / 4, g / 4, b / 4, 1.0f};
    const float diffuse[4] = {r, g, b, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
}

QColor GLWin::qcolor(Color color)
{
    return color >= 0 && color <= 11 ? QColor(s_colors[color].qt) : QColor(Qt::black);
}

// Must not be called between glBegin and glEnd, where GL rejects state changes; endDraw therefore
// closes the primitive before it resets the type.
void GLWin::setLineType(LineType type)
{
    if (int(type) == m_lineType)
        return;
    m_lineType = type;
    if (type == Solid) {
        glDisable(GL_LINE_STIPPLE);
        glEnable(GL_LINE_SMOOTH);
        return;
    }
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_LINE_STIPPLE);
    switch (type) {
    // The pattern alternates single bits and the factor stretches them: 2 pixels on and 2 off when
    // dotted, 4 and 4 when dashed.
    case Dotted: glLineStipple(2, 0xAAAA); break;
    case Dashed: glLineStipple(4, 0xAAAA); break;
    // Read from the lowest bit, the pattern repeats every 8 pixels: five on, one off, one on, one
    // off.
    default: glLineStipple(1, 0xF5F5); break;
    }
}

void GLWin::setLineWidth(float width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    glLineWidth(width);
}

void GLWin::setLighting(bool on)
{
    if (on == m_lightingOn)
        return;
    m_lightingOn = on;
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void GLWin::setTexturing(bool on)
{
    // Relies on m_texturingOn matching GL; endDraw clears both together.
    if (on == m_texturingOn)
        return;
    m_texturingOn = on;
    if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

namespace {

// Images larger than the GL limit would upload nothing and show a white board:
// they go up scaled down to the limit instead.
QImage textureImage(const QImage& image)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // Four bytes per pixel in R, G, B, A order, as glTexImage2D is told in uploadTexture; rows
    // then need no padding.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (limit > 0 && (rgba.width() > limit || rgba.height() > limit)) {
        qWarning("GLWin: texture of %dx%d exceeds the GL limit %d; scaled down", rgba.width(), rgba.height(),
                 int(limit));
        // The proportions are kept: with a limit of 4096, 8000 x 2000 becomes 4096 x 1024.
        rgba = rgba.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Flipped top to bottom, because GL takes the first row as the bottom of the texture.
    return rgba.mirrored(false, true);
}

} // namespace

GLWin::Texture* GLWin::uploadTexture(const QImage& image, bool mipmap)
{
    // A new texture may take the address of one freed: kept pictures count loads.
    ++m_textureLoads;
    makeCurrent();
    // Texture objects cannot be created or filled inside an open primitive.
    endDraw();
    if (image.isNull())
        return nullptr;
    // The caller owns the result and gives it back through freeTexture.
    auto* texture = new Texture;
    GLuint id = 0;
    glGenTextures(1, &id);
    texture->id = id;
    texture->image = textureImage(image);
    glBindTexture(GL_TEXTURE_2D, id);
    // Without mipmaps the texels are shown unblended, which keeps packed font cells from bleeding
    // into each other.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mipmap ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->image.width(), texture->image.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->image.constBits());
    // The minifying filter chosen above needs the whole mipmap chain; without it GL treats the
    // texture as incomplete.
    if (mipmap)
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            context->functions()->glGenerateMipmap(GL_TEXTURE_2D);
    m_boundTexture = texture;
    return texture;
}

GLWin::Texture* GLWin::loadTexture(const QImage& image)
{
    return uploadTexture(image, false);
}

GLWin::Texture* GLWin::loadTexture(const QPixmap& pixmap)
{
    return loadTexture(pixmap.toImage());
}

GLWin::Texture* GLWin::loadTexture(const char* path)
{
    // A null path becomes an empty one, which loads a null image and so returns null.
    const QImage image(QString::fromUtf8(path ? path : ""));
    if (image.isNull())
        return nullptr;
    return loadTexture(image);
}

GLWin::Texture* GLWin::loadTextureMipmap(const QImage& image)
{
    return uploadTexture(image, true);
}

// Takes the pointer by reference and clears it, so a second call with the same variable does
// nothing; other copies of the pointer are left dangling.
void GLWin::freeTexture(Texture*& texture)
{
    if (!texture)
        return;
    makeCurrent();
    GLuint id = texture->id;
    if (id && QOpenGLContext::currentContext())
        glDeleteTextures(1, &id);
    // Deleting a bound texture resets GL's binding to 0, and the cached pointer must follow.
    if (m_boundTexture == texture)
        m_boundTexture = nullptr;
    delete texture;
    texture = nullptr;
}

// Binds without consulting the cache and does not enable texturing; null unbinds and returns
// false.
bool GLWin::setTexture(Texture* texture)
{
    m_boundTexture = texture;
    glBindTexture(GL_TEXTURE_2D, texture ? texture->id : 0);
    return texture != nullptr;
}

// Compares GL's real state with what the caller expects, bypassing the cache, and only reports a
// mismatch.
void GLWin::checkTextureBinding(Texture* texture, const char* where)
{
    if (!m_textureEnabled)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const bool enabled = glIsEnabled(GL_TEXTURE_2D);
    const unsigned want = texture ? texture->id : 0;
    if (GLuint(bound) == want && enabled)
        return;
    // Static, so the limit of one message a second holds for all views together.
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 1000)
        return;
    last.start();
    qWarning("*** WHITE-BOARD DIAG (%s): want texture id %u, GL has %d; GL_TEXTURE_2D %s", where, want, int(bound),
             enabled ? "ENABLED" : "DISABLED");
}

// Brings drawing back to a neutral state: no open primitive, no batch, texturing off and, if a
// primitive was open, solid lines.
void GLWin::endDraw()
{
    if (m_primOpen) {
        endPrim();
        // glGetError is not allowed between glBegin and glEnd, so errors are read only once the
        // primitive is closed.
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR)
            qDebug("GL ERROR: %d line %d", int(error), 2100);
        if (m_lineType > Solid)
            setLineType(Solid);
    }
    m_batch = NoBatch;
    // Sent to GL even when the flag is already false, so the two agree afterwards in any case.
    glDisable(GL_TEXTURE_2D);
    m_texturingOn = false;
}

void GLWin::beginPrim(unsigned mode)
{
    glBegin(mode);
    m_primOpen = true;
    // Makes the first normal of each primitive go to GL even if it equals the last one.
    m_haveNormal = false;
    // While vertices are being kept, each primitive opens its own batch with the line and colour
    // state of this moment; vertex appends to the last batch.
    if (m_capture && m_capture->keepVertices) {
        Capture::Batch batch;
        batch.mode = mode;
        batch.lineWidth = m_lineWidth;
        batch.color = m_currentColor.rgb();
        batch.lineType = m_lineType;
        m_capture->batches.push_back(std::move(batch));
    }
}

void GLWin::endPrim()
{
    if (!m_primOpen)
        return;
    glEnd();
    m_primOpen = false;
}

void GLWin::vertex(float x, float y, float z)
{
    glVertex3f(x, y, z);
    if (!m_capture)
        return;
    // Counted whenever a capture is active, even if the vertices themselves are not kept.
    ++m_capture->vertexCount;
    if (m_capture->keepVertices && !m_capture->batches.empty()) {
        auto& b = m_capture->batches.back();
        b.vertices.push_back({x, y, z});
        b.normals.push_back({m_lastNormal[0], m_lastNormal[1], m_lastNormal[2]});
    }
}

void GLWin::normal(float x, float y, float z)
{
    // Repeated normals are not sent again; vertex still records the right one, as m_lastNormal is
    // unchanged.
    if (m_haveNormal && x == m_lastNormal[0] && y == m_lastNormal[1] && z == m_lastNormal[2])
        return;
    m_haveNormal = true;
    m_lastNormal[0] = x;
    m_lastNormal[1] = y;
    m_lastNormal[2] = z;
    glNormal3f(x, y, z);
}

void GLWin::texCoord(float s, float t)
{
    glTexCoord2f(s, t);
}

// Projects the origin and the points 100 units along x and y with the matrices last saved, and
// measures their distances on screen. Returns 1 when there is no viewport or the projection fails.
double GLWin::unitsPerPixel() const
{
    if (m_viewport[2] <= 0 || m_viewport[3] <= 0)
        return 1.0;
    double p[3][3];
    const double pts[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    for (int i = 0; i < 3; ++i)
        if (gluProject(pts[i][0], pts[i][1], pts[i][2], m_modelview, m_projection, m_viewport, &p[i][0], &p[i][1],
                       &p[i][2]) != GL_TRUE)
            return 1.0;
    const double dx = std::hypot(p[1][0] - p[0][0], p[1][1] - p[0][1]);
    const double dy = std::hypot(p[2][0] - p[0][0], p[2][1] - p[0][1]);
    // The longer axis counts, as a tilted one is foreshortened: 200 and 50 pixels per 100 units
    // give 2 pixels per unit, so 0.5 units per pixel.
    const double pixelsPerUnit = std::max(dx, dy) / 100.0;
    return pixelsPerUnit > 1e-9 ? 1.0 / pixelsPerUnit : 1.0;
}

void GLWin::updateView()
{
    update();
}

// The rectangle is ignored; the whole view is repainted.
void GLWin::updateView(int, int, int, int)
{
    update();
}

int GLWin::keyPress(QKeyEvent*)
{
    return 0;
}

bool GLWin::keyRelease(QKeyEvent*, InputMode)
{
    return false;
}

namespace {

// The events that make a refinement pass give up.
bool isInput(QEvent::Type type)
{
    // A resize counts as input too, since a pass begun at the old size is of no more use.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Resize:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

} // namespace

bool GLWin::event(QEvent* e)
{
    // Only raises the flag; the event then takes its normal course.
    if (isInput(e->type()))
        m_inputPending = true;
    return QOpenGLWidget::event(e);
}

bool GLWin::eventFilter(QObject* watched, QEvent* e)
{
    // Catches events that a host's filter would take before they reach event(). Those of other
    // watched objects do not count.
    if (watched == this && isInput(e->type()))
        m_inputPending = true;
    return QOpenGLWidget::eventFilter(watched, e);
}
