// A diagnostic view of tool-path points: draws a DebugModel's lists as points,
// lines, or the grooves a V-bit of the model's angle would cut at each depth.
// It only draws; it never edits.
#pragma once

#include "curves/DebugModel.h"
#include "widgets/ViewObject.h"

#include <QMatrix4x4>
#include <QOpenGLWidget>
#include <QQuaternion>

class QThread;

class DebugWin : public QOpenGLWidget, public ViewObject {
public:
    DebugWin(ViewArea* area, const char* name, Qt::WindowFlags flags = {});
    ~DebugWin() override;

    DebugModel* model() const { return m_model; }

    // Draws the model into the current context; false, drawing nothing, on a
    // thread other than the one that made the view.
    bool drawScene(int x, int y, bool picking, bool* handled);

    // ViewObject
    // Left resets the view (0), right pans (4), middle rotates (5).
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last) override;
    InputMode mouseDblPress(QMouseEvent* event) override;
    QRect objectRect(float scale, int x, int y) override;
    ObjectPoint objectCoord(int x, int y) override;
    QPoint screenCoord(int x, int y) override;
    void updateView() override;
    void updateView(int x, int y, int w, int h) override;
    void resetView() override;

    // The view's state that drawing and the covered rectangle read.
    int surfaceFinish() const { return m_surfaceFinish; }
    bool orthographic() const { return m_ortho; }
    bool lightingOn() const { return m_lighting; }
    bool texturingOn() const { return m_texturing; }
    double viewingDistance() const { return m_distance; }
    QQuaternion rotation() const { return m_rotation; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    bool onOwnThread() const;
    // The projection of the present size, kept with its viewport for projecting.
    void setupProjection();
    QMatrix4x4 modelView(float scale, int x, int y) const;

    DebugModel* m_model = nullptr;
    int* m_spare = nullptr;
    QThread* m_thread = nullptr;
    int m_surfaceFinish = 0;
    bool m_ortho = false;
    bool m_render = true;
    bool m_texturing = true;
    bool m_lighting = true;
    double m_distance = 1000;
    QMatrix4x4 m_projection;
    int m_viewport[4] = {0, 0, 0, 0};
    QQuaternion m_rotation;
    float m_scale = 1;
    int m_panX = 0;
    int m_panY = 0;
};
