// An ordered chain of curves treated as one outline: offset, measured, joined into one curve,
// swept or reduced to centre lines. It owns copies of its curves and prepares the chain for
// the kernel layer: curves turned head to tail, small gaps closed, cut at sharp corners.
#pragma once

#include "platform/nurbs/OffsetBuilder.h"
#include "platform/nurbs/Spline.h"

#include <vector>

class SmCurve;

class SmCompositeCurve {
public:
    // A chain of pieces that run head to tail, as the kernel layer offsets them.
    using KernelComposite = std::vector<nurbs::Spline>;

    SmCompositeCurve() = default;
    SmCompositeCurve(const SmCompositeCurve&) = default;
    virtual ~SmCompositeCurve() = default;
    SmCompositeCurve& operator=(const SmCompositeCurve&) = default;

    // Appends a copy; a null or empty curve is ignored.
    void addCurve(const nurbs::Spline* curve);
    unsigned long getNumberOfCurves() const { return m_curves.size(); }
    // A new curve on a copy of curve i, owned by the caller; null past the end.
    SmCurve* getCurve(unsigned long i) const;
    const std::vector<nurbs::Spline>& curves() const { return m_curves; }

    // Aligns the chain, cuts it at corners and doubled knots and groups the pieces into
    // head-to-tail composites.
    bool buildCompositeCurve(std::vector<KernelComposite>& out);
    // Joins the chain into one B-spline handed to curve (a new curve when null); four joined
    // sides that form an axis-aligned rectangle get the rectangle type.
    bool join(SmCurve*& curve);
    // Grows the given box (not reset) by every curve of the chain.
    bool updateBoundingBox(double& minX, double& minY, double& maxX, double& maxY) const;

    // The chain at a distance to one side, cleaned into one continuous chain; copies of the
    // pieces are appended to result (when given). Returns the number of pieces.
    long long offset(double distance, bool side, bool corner, SmCompositeCurve* result);

    // Cleans raw offset pieces into one chain: tiny end pieces dropped, neighbours found
    // greedily, gaps below 0.1 welded, crossings trimmed, gaps below 75 bridged by cubics, the
    // chain closed when its ends meet within 0.2. Fewer than three pieces are left as they are.
    static void chainOffsetPieces(std::vector<nurbs::Spline>& pieces);

    // One offset of the composites by distance (sides as for offset), into out (emptied first);
    // the number of offset curves.
    static int sweep(const std::vector<KernelComposite>& composites, double distance, bool side,
                     bool cornerStyle, std::vector<nurbs::Spline>& out);
    // Fills the height grid by offsetting this path in steps of two units across the profile
    // (this composite is the path, profile x measured from position).
    bool sweepOffset(SmCurve* profile, bool cornerStyle, double position, int depth, bool side, double*& grid,
                     int& x0, int& y0, int& w, int& h);
    // Fills the height grid along the normals of this path, with mitred (cornerFill) or round
    // corners. The grid starts at -1.0 where nothing is written.
    bool sweepNormal(SmCurve* profile, bool cornerFill, double position, int depth, bool unused,
                     double*& grid, int& x0, int& y0, int& w, int& h);

    // Centre lines of a closed outline (veins): flat ones and ones lowered by their distance from
    // the outline, plus the innermost offset loops; the number of curves appended to flat.
    int centerline(double depth, SmCompositeCurve* flat, SmCompositeCurve* deep);

private:
    void alignCurveChain();
    // The offsets of the chains one by one (side as for the kernel layer), in their order.
    static std::vector<nurbs::Spline> offsetEach(const std::vector<KernelComposite>& composites,
                                                 bool towardSideNormal, nurbs::OffsetBuilder::Corner corner,
                                                 double distance);

    std::vector<nurbs::Spline> m_curves;
};
