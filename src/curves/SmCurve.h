// One parametric curve of an outline: a line, an arc, a circle or ellipse, a cubic Bezier, a
// spiral or a general B-spline over the curve kernel layer. It builds, measures, samples,
// splits, joins and fits curves, finds nearest points and bounds them; smooth paths are chains
// of these.
#pragma once

#include "platform/nurbs/Box.h"
#include "platform/nurbs/Spline.h"

#include <QList>

#include <memory>

class CurveView;
class Fio;
class SmCompositeCurve;
class SmControlPointArray;
class SmKnotArray;
class SmPointArray;

class SmCurve {
public:
    enum Kind {
        KindNone = 0,
        KindLine = 1,
        KindArc = 2,
        KindEllipse = 3,
        KindBezier = 4,
        KindBSpline = 5,
        KindSpiral = 6,
        KindRectangle = 8
    };

    SmCurve();
    SmCurve(const SmCurve& other);
    virtual ~SmCurve();
    SmCurve& operator=(const SmCurve& other);

    // Takes the spline over (a null one does nothing) and classifies it when the kind is unset.
    void setCurve(nurbs::Spline* curve);
    nurbs::Spline* getCurve() const { return m_curve.get(); }
    int type() const { return m_kind; }
    void setType(int kind) { m_kind = kind; }
    bool isClockwise() const { return m_clockwise; }
    const QList<double>& sampledParams() const { return m_params; }

    // Makers; each leaves the curve as it was when it fails.
    bool createCurve(SmPointArray* points, SmKnotArray* knots, unsigned long degree);
    bool makeLine(double x0, double y0, double z0, double x1, double y1, double z1);
    bool makeArc(double xc, double yc, double zc, double radius, double startAngle, double endAngle,
                 bool clockwise);
    bool makeCircle(double xc, double yc, double zc, double radiusA, double radiusB, double rotation);
    bool makeBezier(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2,
                    double z2, double x3, double y3, double z3);
    // An Archimedean spiral about (x, y): radius a at the start, growing by b per radian, over
    // c radians (negative c turns clockwise).
    bool makeSpiral(double x, double y, double a, double b, double c);

    // Measurement.
    double length() const;
    double preciseLength() const;
    double polygonLength() const;

    // Points and parameters.
    double startParam() const;
    double endParam() const;
    bool startPt(double& x, double& y) const;
    bool startPt(double& x, double& y, double& z) const;
    bool endPt(double& x, double& y) const;
    bool endPt(double& x, double& y, double& z) const;
    bool midPt(double& x, double& y) const;
    bool midPt(double& x, double& y, double& z) const;
    bool getCenter(double& x, double& y) const;
    bool getCenter(double& x, double& y, double& z) const;
    bool getPointAtDistance(double d, double& x, double& y) const;
    bool getPointAtPreciseDistance(double d, double& x, double& y) const;
    double paramAtLength(double s) const;
    double getParam(unsigned int i) const;
    bool evaluatePt(double t, double& x, double& y) const;
    bool evaluatePt(double t, double& x, double& y, double& z) const;
    bool evaluate(QList<double>& out, double step);

    // Nearest point to (x, y, 0).
    bool closestPoint(int x, int y, double& param, double& distance) const;
    bool closestPoint(int x, int y, double& distance, int* along, double* px, double* py) const;
    bool preciseClosestPoint(int x, int y, double& distance, int* along, double* px, double* py) const;
    bool isNear(int x, int y, int tolerance) const;

    // Bounds.
    bool getBoundingBox(double& minX, double& minY, double& maxX, double& maxY, bool extend) const;
    bool getTightBoundingBox(double* minX, double* minY, double* maxX, double* maxY) const;

    // Operations.
    void transform(double x0, double y0, double x1, double y1, double sx, double sy);
    bool intersect(SmCurve* other, QList<double>& params, QList<double>& otherParams) const;
    bool intersectSelf(QList<double>& params) const;
    bool trim(double t, double keep);
    bool split(double t, SmCurve*& second);
    void reverse();
    bool join(SmCurve* other);
    bool interpolatePoints(SmPointArray* points);
    bool fitCurveToPoints(SmPointArray* points, bool closed, SmCurve*& result);
    void getControlPoints(SmPointArray* out) const;
    long getBezierControlPoints(SmControlPointArray* out) const;
    long getBezierControlPoints(double tolerance, long count, SmPointArray* out) const;
    bool tesselate(double tolerance, long count, SmPointArray* out) const;
    void getEditPoints(SmPointArray* out) const;
    bool getTangentBezPoint(double t, bool forward, double distance, double& x, double& y) const;
    void create3dPath(double depth, double& walked, double& total, bool refine, bool deepening);
    // Writes the curve in the kernel layer's own text form (degree, control points with their
    // weights, knots); false without a curve or when the file cannot be written.
    bool writeToFile(const char* path) const;
    // Draws the curve as one line strip, two samples per unit of length, into the view.
    void draw(CurveView* view) const;

    // The curve record: a body inside its caller's record.
    bool save(Fio* fio) const;
    bool load(Fio* fio);

    // Profile extents (the outline measurements of profile surfaces).
    nurbs::Spline* getOrientedWidthAndHeight(double angle, int& width, int& height,
                                             SmCompositeCurve* startGuide, SmCompositeCurve* endGuide,
                                             SmCompositeCurve* middleGuide,
                                             SmCompositeCurve* baseGuide) const;
    bool getBoardDimensions(bool cornerStyle, int& widthOrMinus, int& heightOrPlus, int& innerDistance,
                            int& outerDistance, SmCompositeCurve* innerCurves, SmCompositeCurve* outerCurves,
                            bool& reversed);

    // Height maps from a profile (this curve). They keep the GUI responsive by their speed, not
    // by processing events: the document and grid stay alive and unchanged during the call.
    bool extrude(double* grid, SmCurve* outline, int x0, int y0, int w, int h, int depth, double angle);
    bool extrudeMapHoriz(double* grid, int w, int h, double depth);
    bool extrudeMapVertical(double* grid, int w, int h, double depth);
    bool extrudeMapAtAngle(double* grid, const nurbs::Spline* baseLine, double height, int x0, int y0, int w,
                           int h, double depth, bool flip);
    static bool alignForExtrude(const nurbs::Vec3& direction, const nurbs::Vec3& origin, float depth,
                                nurbs::Spline& curve);
    bool revolve(double* grid, int x0, int y0, int w, int h, int depth);
    // This curve is the path.
    bool sweep(SmCurve* profile, double position, int depth, bool flip, double*& grid, int& x0, int& y0,
               int& w, int& h);

private:
    bool needCurve(const char* warning) const;
    double preciseLengthBetween(double a, double b) const;

    bool m_clockwise = false;
    std::unique_ptr<nurbs::Spline> m_curve;
    std::unique_ptr<nurbs::Box> m_box;
    int m_kind = KindNone;
    double m_cx = 0.0, m_cy = 0.0, m_cz = 0.0;
    QList<double> m_params;
};
