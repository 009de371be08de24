// The orientation picker of the slicing wizard: a see-through unit cube with
// its three axis arrows that turns with the model view. Dragging turns it
// freely; double-clicking a face snaps to that face, keeping the quarter turn
// nearest to the orientation before the click.
#pragma once

#include "geometry/Quaternion.h"
#include "views/GLWin.h"

#include <QFont>

class ViewArea;

class OrientationWin : public GLWin {
    Q_OBJECT
public:
    // A board face number 0 to 5 (0 and 3, 1 and 4, 2 and 5 opposite).
    using Face = int;
    // The registered faces' pick type.
    static constexpr PickType FacePick = 1;
    // A hit counts only this far inside a face's edge (the face spans -0.5 to 0.5).
    static constexpr double FaceMargin = 0.48;

    OrientationWin(ViewArea* area, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~OrientationWin() override;

    // ViewObject
    QRect objectRect(float scale, int dx, int dy) override;
    ObjectPoint objectCoord(int x, int y) override;
    QPoint screenCoord(int x, int y) override;
    void resetView() override;
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& pressPoint) override;
    InputMode mouseDblPress(QMouseEvent* event) override;

    // The face under a widget point in the last frame drawn, or -1.
    int getSelectedFace(int x, int y);
    // Of the face's four quarter turns about z, in both signs, the one nearest
    // to `current`; ties keep the earlier candidate.
    static TykMath::Quaternion squareModel(Face face, TykMath::Quaternion current);
    static TykMath::Quaternion calcFaceQuat(Face face);
    // Column-major (GL order): the square -0.5 .. 0.5 of the face's plane at
    // local z 0.5, turned by Q(face)·q, its local y axis negated.
    static void calcFaceMatrix(double* out, Face face, const TykMath::Quaternion& q);

    const QFont& labelFont() const { return m_labelFont; }

signals:
    void orientationChanged(const TykMath::Quaternion& rotation);

public slots:
    // Turns the cube without announcing it (the linked view sent it).
    void setRotation(const TykMath::Quaternion& rotation);

protected:
    bool drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted) override;
    void drawOverlay() override {}

private:
    QFont m_labelFont;
};
