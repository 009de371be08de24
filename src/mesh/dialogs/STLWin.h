// The 3-D view of one triangle mesh in the model import dialog and the slicing
// wizard: two-sided lit facets with the undercuts a bit cannot reach in blue,
// the slicing guides behind their switches, facet picking for "Set Plane to
// Surface", and off-screen thumbnails of any mesh for the slice list.
#pragma once

#include "geometry/Quaternion.h"
#include "geometry/legacy/Point3d.h"
#include "mesh/StlShape.h"
#include "views/GLWin.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class ViewArea;

using Pointd = Point3d<double>;

class STLWin : public GLWin {
    Q_OBJECT
public:
    // 7 degrees: a facet rising less above the cut plane counts as an undercut.
    static constexpr double DefaultUndercutAngle = 0.12217304763960307;

    STLWin(ViewArea* area, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~STLWin() override;

    // ViewObject
    QRect objectRect(float scale, int dx, int dy) override;
    ObjectPoint objectCoord(int x, int y) override;
    QPoint screenCoord(int x, int y) override;
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& pressPoint) override;

    // Shares the facets with the source (copy on write).
    void setShape(const StlShape& shape);
    const StlShape& shape() const { return m_shape; }

    // Colours the model by its height, darker wood low and lighter high, so
    // that a view from the top shows its depth (lit alone, every face that
    // looks up has one shade whatever its height).
    void setDepthShading(bool on) { m_depthShading = on; }
    bool depthShading() const { return m_depthShading; }
    void setShowPlane(bool on) { m_showPlane = on; }
    bool showPlane() const { return m_showPlane; }
    void setShowBox(bool on) { m_showBox = on; }
    bool showBox() const { return m_showBox; }
    void setShowLabels(bool on) { m_showLabels = on; }
    bool showLabels() const { return m_showLabels; }
    void setRotary(bool on) { m_rotary = on; }
    bool rotary() const { return m_rotary; }
    void setShowRefAxis(bool on) { m_showRefAxis = on; }
    bool showRefAxis() const { return m_showRefAxis; }
    void setShowRefPlane(bool on) { m_showRefPlane = on; }
    bool showRefPlane() const { return m_showRefPlane; }
    void setShowCylinder(bool on) { m_showCylinder = on; }
    bool showCylinder() const { return m_showCylinder; }
    // Along the cut direction, in mesh units, in the frame of the mesh's extents.
    void setPlaneHeight(double height) { m_planeHeight = height; }
    double planeHeight() const { return m_planeHeight; }
    // Degrees.
    void setSpin(double degrees) { m_spin = degrees; }
    double spin() const { return m_spin; }
    void setTilt(double degrees) { m_tilt = degrees; }
    double tilt() const { return m_tilt; }
    void setRotaryRadius(double radius) { m_rotaryRadius = radius; }
    double rotaryRadius() const { return m_rotaryRadius; }
    void setMinDiameter(double diameter, bool acceptable)
    {
        m_minDiameter = diameter;
        m_minDiameterOk = acceptable;
    }
    double minDiameter() const { return m_minDiameter; }
    bool minDiameterOk() const { return m_minDiameterOk; }
    void setUnitName(const QString& name) { m_unitName = name; }
    const QString& unitName() const { return m_unitName; }
    // A thumbnail of any mesh in a 2-pixel frame of `frame`, the view left as it was.
    QImage makeImage(const StlShape& mesh, int width, int height, const QColor& frame);
    void setFrontDistance(double distance) { m_frontDistance = distance; }
    double frontDistance() const { return m_frontDistance; }
    void setBackDistance(double distance) { m_backDistance = distance; }
    double backDistance() const { return m_backDistance; }
    // The camera mode of the wizard's camera buttons; the cursor follows it.
    void setMode(InputMode mode);
    InputMode mode() const { return m_standingMode; }
    void setUnitFactor(double factor) { m_unitFactor = factor; }
    double unitFactor() const { return m_unitFactor; }
    // Radians.
    void setUndercutAngle(double radians) { m_undercutAngle = radians; }
    double undercutAngle() const { return m_undercutAngle; }
    // 1 colours undercuts by angle; any other value by the facets' attribute words.
    void setUndercutMode(int mode) { m_undercutMode = mode; }
    int undercutMode() const { return m_undercutMode; }
    // While on, a left click picks a facet instead of moving the camera.
    void setPickSurface(bool on);
    bool pickSurface() const { return m_pickSurface; }

    // The facet under a window point (logical pixels, origin top left) in the
    // last frame drawn: its stored normal and the hit point; false before the
    // first frame or when none is hit.
    bool pickFacet(int x, int y, Pointd& normal, Pointd& point);

    // The cut direction in model coordinates for a tilt and spin in degrees.
    static Pointd cutDirection(double tiltDegrees, double spinDegrees);
    // Whether the view draws facet `index` of its mesh blue.
    bool isUndercut(int index) const;

    // The distance labels' texts and colours (measured, not drawn).
    QFont labelFont() const { return m_labelFont; }

signals:
    void orientationChanged(const TykMath::Quaternion& rotation);
    void surfacePicked(const Pointd& normal, const Pointd& point);

public slots:
    void setRotation(const TykMath::Quaternion& rotation);

protected:
    bool drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted) override;
    void drawOverlay() override {}
    void showEvent(QShowEvent* event) override;

private:
    // The rotary stock axis for the undercut test, as its two ends.
    void rotaryAxis(Pointd* p1, Pointd* p2) const;
    bool undercutByRule(const StlFile::Facet& facet, const Pointd& up, double limit, const Pointd& a1,
                        const Pointd& a2) const;
    void drawGuides(float zoom);

    bool m_pickSurface = false;
    bool m_matricesValid = false;
    double m_pickMv[16] = {};
    double m_pickPr[16] = {};
    int m_pickVp[4] = {};
    bool m_firstShown = false;
    StlShape m_shape;
    bool m_showBox = false;
    bool m_depthShading = false;
    bool m_showLabels = false;
    bool m_rotary = false;
    bool m_showRefAxis = false;
    bool m_showRefPlane = false;
    bool m_showCylinder = false;
    bool m_showPlane = false;
    double m_planeHeight = 0;
    double m_tilt = 0;
    double m_spin = 0;
    double m_rotaryRadius = 0;
    QFont m_labelFont;
    QString m_unitName = QStringLiteral("inches");
    double m_unitFactor = 1.0;
    double m_frontDistance = 0;
    double m_backDistance = 0;
    double m_minDiameter = 0;
    bool m_minDiameterOk = false;
    InputMode m_standingMode = 0;
    int m_undercutMode = 0;
    double m_undercutAngle = DefaultUndercutAngle;
};
