// A GLWin whose scene is a function of the test, with the protected parts the
// tests look at made reachable.
#pragma once

#include "views/GLWin.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <vector>

class TestView : public GLWin {
public:
    using Scene = std::function<bool(TestView& view, int step, bool interruptible)>;

    explicit TestView(ViewArea* host = nullptr) : GLWin(host, "test") {}

    // The object's bounds at scale 1 (none unless a test sets them), centred on the origin.
    QSize objectSize;
    QRect objectRect(float scale, int, int) override
    {
        if (objectSize.isEmpty())
            return {};
        const int w = int(objectSize.width() * scale), h = int(objectSize.height() * scale);
        return {-w / 2, -h / 2, w, h};
    }
    ObjectPoint objectCoord(int, int) override { return {}; }
    QPoint screenCoord(int x, int y) override { return {x, y}; }

    // Shows the view at the given size and waits until GL is set up.
    bool showAt(int w, int h);
    // An orthographic render at the view's size with the good step 1.
    QImage render();

    Scene scene;
    std::vector<int> steps;     // the step of every drawScene call
    std::vector<bool> complete; // its result

    using GLWin::beginPrim;
    using GLWin::calcNormals;
    using GLWin::endPrim;
    using GLWin::drawOverlay;
    using GLWin::m_arcBall;
    using GLWin::m_cubeShown;
    using GLWin::m_inputPending;
    using GLWin::m_modelview;
    using GLWin::m_pickModelview;
    using GLWin::m_projection;
    using GLWin::m_recordPicks;
    using GLWin::m_viewScale;
    using GLWin::m_viewport;
    using GLWin::normal;
    using GLWin::setLighting;
    using GLWin::setupProjection;
    using GLWin::vertex;
    using GLWin::m_width;
    using GLWin::m_height;

protected:
    bool drawScene(int stepX, int, bool interruptible, bool* labelsWanted) override
    {
        steps.push_back(stepX);
        const bool done = scene ? scene(*this, stepX, interruptible) : true;
        complete.push_back(done);
        *labelsWanted = wantLabels;
        return done;
    }

public:
    bool wantLabels = false;
};
