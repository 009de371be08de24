// What a board view offers curves and surfaces that draw themselves into it: its OpenGL
// context made current and the immediate-mode primitives they emit. The board view implements it.
#pragma once

#include <QList>
#include <QPointF>
#include <QVector3D>

class CurveView {
public:
    virtual ~CurveView() = default;

    // Makes the view's context current for drawing outside its paint callback; false while
    // the view's OpenGL is not ready, and nothing is drawn then.
    virtual bool makeCurrent() = 0;
    // One line strip through the points (board units), in the colour the caller set.
    virtual void drawLineStrip(const QList<QPointF>& points) = 0;
    // A surface as a grid of sampled points, rows x columns in row-major order, drawn under the
    // selection name so that picking finds it; the view flushes afterwards.
    virtual void drawSurfaceGrid(quint32 selectionName, const QList<QVector3D>& points, int columns,
                                 int rows) = 0;
    // Board units per screen pixel at the present projection, so that outlines can leave out
    // points closer together than the eye can tell; 1 when the view cannot say.
    virtual double unitsPerPixel() const { return 1.0; }
};
