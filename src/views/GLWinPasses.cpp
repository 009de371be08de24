// Progressive drawing: a coarse pass at the fast step whenever something
// changed, then refinement passes at the good step from a zero-delay timer that
// give up as soon as input arrives; and the same pass into a frame-buffer object.
#include "views/GLWin.h"

#include "widgets/ViewArea.h"

#include <algorithm>
#include <QOpenGLFramebufferObject>
#include <QPixmap>
#include <QTimerEvent>

void GLWin::setFastStepSize(int n)
{
    if (n > 0)
        m_fastStep = m_step = n;
}

void GLWin::setGoodStepSize(int n)
{
    if (n > 0)
        m_goodStep = n;
}

void GLWin::startRefineTimer()
{
    if (!m_refineTimer)
        m_refineTimer = startTimer(0);
}

void GLWin::stopRefineTimer()
{
    if (m_refineTimer)
        killTimer(m_refineTimer);
    m_refineTimer = 0;
}

void GLWin::enableRender(bool on)
{
    m_renderEnabled = on;
    if (!on)
        stopRefineTimer();
}

void GLWin::setPreviewMode(bool on)
{
    m_previewMode = on;
    if (!on)
        return;
    m_previewPending = true;
    stopRefineTimer();
    m_painting = false;
    m_deferring = false;
    endDraw();
}

void GLWin::preparePass()
{
    setupProjection();
    glLoadIdentity();
    setupLighting();
    setupView(true, true);
    if (m_color != White)
        setColor(White, true);
}

void GLWin::paintGL()
{
    // Keeps the view's own filter ahead of the host's, which takes input events.
    installEventFilter(this);
    int step;
    if (m_offscreen) {
        step = m_goodStep;
    } else if (m_deferring) {
        startRefineTimer();
        m_pendingStep = m_step;
        return;
    } else {
        step = m_step;
        m_step = m_fastStep;
        ++m_framesDrawn;
        if (m_refinementAsked)
            ++m_refinementFrames;
        m_refinementAsked = false;
    }
    m_painting = m_deferring = true;
    if (host) {
        m_viewScale = host->scale();
        m_panX = float(host->panX());
        m_panY = float(host->panY());
    }
    preparePass();

    bool interruptible;
    if (step < m_fastStep) {
        m_recordPicks = m_offscreen;
        if (m_offscreen)
            pickClear();
        interruptible = !m_offscreen;
    } else {
        m_recordPicks = true;
        pickClear();
        interruptible = false;
        // This pass shows every input that came before it.
        if (!m_offscreen)
            m_inputPending = false;
    }
    bool complete = draw(step, step, interruptible);
    m_recordPicks = false;
    if (interruptible && !complete && !m_offscreen) {
        preparePass();
        m_recordPicks = true;
        pickClear();
        step = m_fastStep;
        complete = draw(step, step, false);
        m_recordPicks = false;
    }
    if (complete && m_cubeShown)
        drawOverlay();
    m_painting = m_deferring = false;
    if (m_offscreen)
        return;
    updateOverlayWidgets();
    if (m_offscreen)
        return;
    if (!m_renderEnabled || (complete && (m_goodStep >= step || m_surfacesAsFine))) {
        stopRefineTimer();
    } else {
        startRefineTimer();
        if (complete)
            m_pendingStep = m_goodStep;
    }
}

bool GLWin::draw(int stepX, int stepY, bool interruptible)
{
    clearLabels();
    bool wanted = false;
    ++m_surfacePass;
    m_surfacesAsFine = false;
    m_coarsePass = !m_offscreen && stepX >= m_fastStep && m_fastStep > m_goodStep;
    const bool result = drawScene(stepX, stepY, interruptible, &wanted);
    m_coarsePass = false;
    endDraw();
    trimSurfaces();
    m_labelsWanted = wanted;
    bool anyInGL = false;
    for (const Label* label : m_labels)
        anyInGL = anyInGL || label->inGL;
    if (!result || (!wanted && !anyInGL))
        return result;
    const bool lit = m_lightingOn;
    setLighting(false);
    if (wanted)
        for (const Label* label : m_labels)
            if (label->pickType != 0)
                pickVRect(label->x, label->y, label->x + label->width, label->y + label->height, label->pickType,
                          label->data);
    drawLabelsInGL();
    endDraw();
    if (lit)
        setLighting(true);
    return result;
}

void GLWin::clearLabels()
{
    for (Label* label : m_labels)
        delete label;
    m_labels.clear();
}

bool GLWin::shouldGiveUp(bool interruptible)
{
    if (!interruptible || m_offscreen)
        return false;
    if (!m_inputPending && isVisible() && (m_previewMode || !m_previewPending))
        return false;
    endDraw();
    m_inputPending = false;
    m_previewPending = false;
    return true;
}

void GLWin::timerEvent(QTimerEvent* e)
{
    const int id = e->timerId();
    if (id == m_flipTimer) {
        if (!m_painting)
            stepFaceFlip();
        return;
    }
    if (id == m_refineTimer) {
        if (m_painting)
            return;
        stopRefineTimer();
        if (isVisible()) {
            m_step = m_pendingStep;
            m_refinementAsked = true;
            update();
        }
        return;
    }
    if (!handleTimer(e))
        killTimer(id);
}

QPixmap GLWin::renderPixmap(int w, int h)
{
    const bool timerRan = m_refineTimer != 0;
    stopRefineTimer();
    m_offscreen = true;
    makeCurrent();
    const int W = w > 0 ? w : (m_width > 0 ? m_width : width());
    const int H = h > 0 ? h : (m_height > 0 ? m_height : height());
    // Drawn in device pixels, as on screen: the pass lays the view cube out
    // in the corner of a framebuffer of the widget's size times the device
    // pixel ratio, so a target of logical pixels would put it elsewhere.
    const double ratio = devicePixelRatioF();
    const int deviceW = std::max(1, int(W * ratio + 0.5));
    const int deviceH = std::max(1, int(H * ratio + 0.5));
    QImage image;
    if (W > 0 && H > 0 && m_glInitialized) {
        if (host)
            host->scale();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        QOpenGLFramebufferObject fbo(deviceW, deviceH, format);
        if (fbo.isValid() && fbo.bind()) {
            glViewport(0, 0, deviceW, deviceH);
            paintGL();
            glFlush();
            image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            fbo.release();
            makeCurrent();
        }
    }
    QPixmap pixmap = image.isNull() ? QPixmap::fromImage(grabFramebuffer()) : QPixmap::fromImage(image);
    // An asked size is in pixels; otherwise the pixmap keeps the device
    // resolution with its ratio, as a grab of the screen does.
    if (w > 0 && h > 0 && pixmap.size() != QSize(w, h)) {
        pixmap = pixmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(1.0);
    }
    m_offscreen = false;
    if (timerRan && !m_refineTimer)
        startRefineTimer();
    return pixmap;
}
