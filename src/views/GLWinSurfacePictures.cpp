// The kept picture of a view's surfaces: the colour and depth of the last
// complete surface pass, copied back while the view and the tiles in it are
// unchanged, so that a frame that moves only what lies over the surfaces (a
// drag, a hover) costs a copy instead of every surface triangle again.
#include "views/GLWin.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

struct GLWin::SurfacePicture {
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    quint64 viewKey = 0;
    quint64 digest = 0;
    int step = 0;
    bool coarse = false;
    quint64 lastUsed = 0;
};

namespace {

quint64 mixBytes(quint64 h, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

template <typename T> quint64 mixValue(quint64 h, const T& value)
{
    return mixBytes(h, &value, sizeof value);
}

// A picture is one of at most this many per view: a coarse and a fine one.
constexpr size_t MaxPictures = 2;

} // namespace

quint64 GLWin::surfaceViewKey(quint64 extra) const
{
    double mv[16], pr[16];
    GLint vp[4] = {0, 0, 0, 0}, fbo = 0;
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    quint64 h = 0xcbf29ce484222325ull;
    h = mixBytes(h, mv, sizeof mv);
    h = mixBytes(h, pr, sizeof pr);
    h = mixBytes(h, vp, sizeof vp);
    h = mixValue(h, fbo);
    // The lights and the surface look (setupLighting reads these).
    h = mixValue(h, m_finish);
    h = mixValue(h, _ambientLight);
    h = mixValue(h, _lightPos);
    h = mixValue(h, m_width);
    h = mixValue(h, m_textureEnabled);
    h = mixValue(h, m_textureLoads);
    h = mixValue(h, extra);
    return h;
}

bool GLWin::surfacePictureUsable() const
{
    return !m_picturesBroken && !m_offscreen && !m_shader && !m_capture && surfaceBuffersUsable() &&
           QOpenGLContext::currentContext()->extraFunctions();
}

void GLWin::mixSurfaceDigest(quint64 value)
{
    m_surfaceDigest = mixValue(m_surfaceDigest ? m_surfaceDigest : 0xcbf29ce484222325ull, value);
}

void GLWin::beginSurfaceProbe()
{
    m_surfaceProbe = true;
    m_probeMissed = m_probeUnkeepable = false;
    m_surfaceDigest = 0;
}

bool GLWin::endSurfaceProbe()
{
    m_surfaceProbe = false;
    return !m_probeMissed;
}

void GLWin::beginSurfaceDigest()
{
    m_probeMissed = false;
    m_surfaceDigest = 0;
}

std::vector<std::pair<int, bool>> GLWin::keptSurfaceSteps(quint64 viewKey, int step) const
{
    std::vector<std::pair<int, bool>> steps;
    for (const SurfacePicture* p : m_pictures)
        if (p->viewKey == viewKey && p->step <= step)
            steps.push_back({p->step, p->coarse});
    std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : !a.second && b.second;
    });
    return steps;
}

namespace {

// Copies colour and depth between two frame buffers of the same size; false
// when GL refused (the depth formats differ, say).
bool copyPicture(GLuint from, GLuint to, const GLint* vpFrom, const GLint* vpTo)
{
    QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // The scissor is the one test a copy still passes through.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    while (glGetError() != GL_NO_ERROR) {
    }
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    f->glBlitFramebuffer(vpFrom[0], vpFrom[1], vpFrom[0] + vpFrom[2], vpFrom[1] + vpFrom[3], vpTo[0], vpTo[1],
                         vpTo[0] + vpTo[2], vpTo[1] + vpTo[3], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                         GL_NEAREST);
    const bool ok = glGetError() == GL_NO_ERROR;
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    return ok;
}

// A frame buffer with the depth format of the view's own (made bound, so
// the bindings before are put back).
std::unique_ptr<QOpenGLFramebufferObject> pictureBuffer(int w, int h)
{
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(w, h, format);
    QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    return fbo;
}

} // namespace

void GLWin::keepSurfacePicture(quint64 viewKey, int step, bool coarse)
{
    if (m_probeMissed)
        return; // a surface drawn in immediate mode: nothing says when it changes
    GLint vp[4] = {0, 0, 0, 0}, draw = 0;
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    if (vp[2] <= 0 || vp[3] <= 0)
        return;
    auto same = std::find_if(m_pictures.begin(), m_pictures.end(),
                             [&](const SurfacePicture* p) { return p->coarse == coarse; });
    SurfacePicture* picture = same != m_pictures.end() ? *same : nullptr;
    if (!picture && m_pictures.size() >= MaxPictures) {
        picture = *std::min_element(
            m_pictures.begin(), m_pictures.end(),
            [](const SurfacePicture* a, const SurfacePicture* b) { return a->lastUsed < b->lastUsed; });
    }
    if (!picture) {
        picture = new SurfacePicture;
        m_pictures.push_back(picture);
    }
    if (!picture->fbo || picture->fbo->size() != QSize(vp[2], vp[3]))
        picture->fbo = pictureBuffer(vp[2], vp[3]);
    const GLint whole[4] = {0, 0, vp[2], vp[3]};
    if (!picture->fbo->isValid() || !copyPicture(GLuint(draw), picture->fbo->handle(), vp, whole)) {
        // This context cannot copy depth between its buffers: views draw
        // every frame whole, as before.
        freeSurfacePictures();
        m_picturesBroken = true;
        return;
    }
    picture->viewKey = viewKey;
    picture->digest = m_surfaceDigest;
    picture->step = step;
    picture->coarse = coarse;
    picture->lastUsed = m_surfacePass;
    ++m_surfacesKept;
}

bool GLWin::restoreSurfacePicture(quint64 viewKey, int step, bool coarse)
{
    GLint vp[4] = {0, 0, 0, 0}, draw = 0;
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    for (SurfacePicture* p : m_pictures) {
        if (p->viewKey != viewKey || p->step != step || p->coarse != coarse || p->digest != m_surfaceDigest ||
            !p->fbo || p->fbo->size() != QSize(vp[2], vp[3]))
            continue;
        const GLint whole[4] = {0, 0, vp[2], vp[3]};
        if (!copyPicture(p->fbo->handle(), GLuint(draw), whole, vp)) {
            freeSurfacePictures();
            m_picturesBroken = true;
            return false;
        }
        p->lastUsed = m_surfacePass;
        ++m_surfacesRestored;
        return true;
    }
    return false;
}

void GLWin::freeSurfacePictures()
{
    for (SurfacePicture* p : m_pictures)
        delete p;
    m_pictures.clear();
    delete m_slicePicture;
    m_slicePicture = nullptr;
}

namespace {

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// GL is finished after this many units of a slice, and the slice's time read.
constexpr int UnitsBetweenChecks = 4;

} // namespace

bool GLWin::drawSliceUnit()
{
    if (!m_slicing)
        return true;
    const int unit = m_sliceUnit++;
    if (unit < m_sliceFrom || m_sliceStopped)
        return false;
    // The slice's time counts the rasteriser's work, not only the calls.
    if (unit > m_sliceFrom && (unit - m_sliceFrom) % UnitsBetweenChecks == 0) {
        glFinish();
        if (nowMs() - m_sliceStarted >= m_sliceBudgetMs) {
            m_sliceStopped = true;
            m_sliceNext = unit;
            return false;
        }
    }
    return true;
}

bool GLWin::drawSurfaceSlice(quint64 viewKey, int step, const std::function<void()>& drawSurfaces)
{
    GLint vp[4] = {0, 0, 0, 0}, draw = 0, read = 0;
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    if (vp[2] <= 0 || vp[3] <= 0)
        return false;
    QOpenGLExtraFunctions* f = QOpenGLContext::currentContext()->extraFunctions();
    const quint64 digest = m_surfaceDigest; // of the probe just made
    if (!m_slicePicture)
        m_slicePicture = new SurfacePicture;
    SurfacePicture& p = *m_slicePicture;
    bool fresh = p.viewKey != viewKey || p.digest != digest || p.step != step;
    if (!p.fbo || p.fbo->size() != QSize(vp[2], vp[3])) {
        p.fbo = pictureBuffer(vp[2], vp[3]);
        fresh = true;
        if (!p.fbo->isValid()) {
            freeSurfacePictures();
            m_picturesBroken = true;
            return false;
        }
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, p.fbo->handle());
    glViewport(0, 0, vp[2], vp[3]);
    if (fresh) {
        p.viewKey = viewKey;
        p.digest = digest;
        p.step = step;
        p.coarse = false;
        m_sliceFrom = 0;
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
    }
    m_slicing = true;
    m_sliceStopped = false;
    m_sliceUnit = 0;
    m_sliceStarted = nowMs();
    drawSurfaces();
    m_slicing = false;
    // The slice's walk mixed the same tiles in again: the probe's digest
    // stands for the picture.
    m_surfaceDigest = digest;
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    ++m_slicesDrawn;
    if (m_sliceStopped) {
        m_sliceFrom = m_sliceNext;
        return false;
    }
    // Whole: it is the kept fine picture now.
    auto old = std::find_if(m_pictures.begin(), m_pictures.end(), [](const SurfacePicture* q) { return !q->coarse; });
    if (old != m_pictures.end()) {
        delete *old;
        m_pictures.erase(old);
    } else if (m_pictures.size() >= MaxPictures) {
        delete m_pictures.front();
        m_pictures.erase(m_pictures.begin());
    }
    p.lastUsed = m_surfacePass;
    m_pictures.push_back(m_slicePicture);
    m_slicePicture = nullptr;
    m_sliceFrom = 0;
    ++m_surfacesKept;
    return true;
}
