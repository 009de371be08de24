// The relief the face render draws for a pattern-bearing carving: turned,
// scaled to the extent, flipped, cut to its surface's region, placed, inverted,
// floored, tilted and, on rotary work, wrapped onto the cylinder. It runs on
// the render thread: nothing here records undo events or opens a window; what
// needs the GUI thread is handed to it.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingGuiPost.h"
#include "carving/CarvingPatternData.h"
#include "carving/CarvingShapeOps.h"
#include "carving/Cut.h"

#include "curves/SplineData.h"
#include "curves/SplineOutline.h"
#include "geometry/Point2d.h"
#include "geometry/Rect2d.h"
#include "geometry/Rounding.h"
#include "geometry/Vector3d.h"
#include "paths/SmPath.h"
#include "patterns/PatternStop.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Any value that isn't empty switches the log on, even "0". The variable is read again on each
// call.
bool phasesLogged()
{
    return !qEnvironmentVariable("HB_TRANSFORM_PHASES").isEmpty();
}

using CarvingPatternData::splineDataOf;
using CarvingPatternData::textPatternLike;

} // namespace

// Returns the relief together with its corner on the board, cut to whole units. Vector data gives
// the corner of its own bounding box, other reliefs that of the carving's extent. Both pointers
// are written without a test, so neither may be null.
Pattern Carving::transformedPlaced(int* x, int* y)
{
    Pattern placed = transformed();
    if (SplineData* data = splineDataOf(placed)) {
        const TykMath::Rect2d box = data->getBoundingBox();
        *x = static_cast<int>(box.x1);
        *y = static_cast<int>(box.y1);
    } else {
        double dx = 0, dy = 0, w = 0, h = 0;
        dimensions(&dx, &dy, &w, &h);
        *x = static_cast<int>(dx);
        *y = static_cast<int>(dy);
    }
    return placed;
}

// Works on W, a copy of the pattern, and hands it on from step to step. Only relaid decoration is
// stored back into the carving's pattern. A carving with neither grid nor vector data gives an
// empty result.
Pattern Carving::transformed()
{
    Pattern W;
    if (!pattern.body || !(pattern.body->grid || pattern.body->vdata))
        return W;
    int X = 0, Y = 0, Wd = 0, Ht = 0;
    dimensionsRounded(&X, &Y, &Wd, &Ht);

    // A pattern shaped by the envelope replaces the carving's own as the starting point; if none
    // comes back, the plain pattern is used.
    if (envelope)
        if (CarvingShapeOps* ops = CarvingShapeOps::instance())
            W = ops->envelopePattern(envelope);
    if (!W.body)
        W = pattern;

    const bool compiling = _board && _board->script();
    const bool reliefPattern = _carvingType == PatternCarving && !isTextRelief();
    if (decorated) {
        SplineData* data = splineDataOf(W);
        SmPath* path = getSmPath();
        // Decoration is laid along the outline again only for a raster body that has spline data,
        // and only when marked stale or when the board has a script.
        if (W.body && W.body->renderMode == Pattern::Raster && (vectorStale || compiling) && data && path &&
            path->evaluate(1.0)) {
            QList<TykMath::Point2d> points;
            // Each sample takes three values in the array, of which the first two are used.
            for (long i = 0; i < path->sampleCount(); ++i)
                points.append(TykMath::Point2d(path->samples()[3 * i], path->samples()[3 * i + 1]));
            SplineData* laid = data->pathTransformed(points, W.body->align);
            if (laid) {
                pattern = textPatternLike(W, laid);
                // The local reference is given back once the new pattern has been made from the
                // splines.
                SplineData::release(laid);
                W = pattern;
            }
        }
    } else {
        const bool log = phasesLogged();
        QElapsedTimer timer;
        timer.start();
        const int beforeW = W.width(), beforeH = W.height();
        if (angle != 0)
            W = W.rotate(angle, _board && _board->previewsTrajectory());
        const qint64 rotMs = timer.restart();
        // Laid on the board's cells: the heights are those of the design at
        // any board resolution.
        if (Wd > 0 && Ht > 0)
            W = W.placeToSize(Wd, Ht, _board ? double(_board->unitsPerInch()) : 0.0);
        const qint64 scaleMs = timer.restart();
        if (log)
            qDebug().noquote() << QString::asprintf(
                "  TF %-22s rot %5lld ms  scale %5lld ms  %dx%d -> %dx%d  (%4lld MB relief)  RSS %ld MB",
                qPrintable(name), static_cast<long long>(rotMs), static_cast<long long>(scaleMs), beforeW,
                beforeH, W.width(), W.height(), (static_cast<long long>(W.width()) * W.height()) >> 19, -1L);
        if (_carvingType == PatternCarving && (hFlipped || vFlipped)) {
            W = W.flip(hFlipped, vFlipped);
            if (log)
                qDebug().noquote() << QString::asprintf("     + %-11s RSS %ld MB  (%dx%d)", "flip", -1L,
                                                        W.width(), W.height());
        }
        // The offsets are the distance from the carving's corner to the centre of the face: a face
        // 1000 wide with X = 300 gives ox = 200.
        if (region && (_carvingType == PatternCarving || surface) && _board) {
            int ox = int(_board->faceWidth(_face)) / 2 - X;
            int oy = int(_board->faceHeight(_face)) / 2 - Y;
            W = W.region(TykPtrToConst<Surface>(surface), _board->unitsPerInch(), ox, oy);
            if (log)
                qDebug().noquote() << QString::asprintf("     + %-11s RSS %ld MB  (%dx%d)", "region", -1L,
                                                        W.width(), W.height());
            if (W.body) {
                // W gets a body of its own before the rise is written, so that a body shared with
                // the carving's pattern keeps its value.
                W.detach();
                // A tenth of the board's thickness in inches: 96 units at 128 per inch give 0.075.
                W.body->rise = static_cast<float>(_board->faceDepth(0) / _board->unitsPerInch() * 0.1);
            }
        }
        // Text stays where the carving is.
        const bool placedText = W.body && ((_carvingType == PatternCarving && pattern.body->hasText()) ||
                                           W.body->renderMode != Pattern::Raster);
        if (placedText) {
            if (SplineData* data = splineDataOf(W)) {
                const TykMath::Rect2d box = data->getBoundingBox();
                const int bx = int(box.x1), by = int(box.y1);
                // Compared in whole units, so a smaller offset leaves the text alone; once it
                // moves, it moves by the exact difference.
                if (bx != X || by != Y) {
                    SplineData* moved = data->translated(TykMath::Vector3d(X - box.x1, Y - box.y1, 0));
                    if (moved) {
                        W = textPatternLike(W, moved);
                        SplineData::release(moved);
                    }
                }
            }
        }
        if (inverted)
            W = W.invert();
        if (floorFeather && (reliefPattern || region))
            W = W.floorEdges();
        // Stopped part way, the relief is thrown away by the caller: nothing
        // more is worked on it, and the tilt does not set the rise from it.
        if (PatternStop::requested())
            return W;
        if (hTiltAngle != 0 || vTiltAngle != 0 || std::isnan(hTiltAngle) || std::isnan(vTiltAngle)) {
            // tilt() gets the cut's rise by pointer and may change it. The result reaches the cut
            // and its mate only while setRiseOnce is set, and that flag is then cleared. Without a
            // cut the flag stays set for a later call.
            double rise = currentCut ? double(currentCut->rise) : 0.0;
            W = W.tilt(hTiltAngle, vTiltAngle, tiltMaskFallThrough, &rise);
            if (setRiseOnce && currentCut) {
                // Derived from the tilt, which is itself undoable: no event
                // (and none could be recorded from the render thread).
                currentCut->rise = rise;
                if (currentCut->mate)
                    currentCut->mate->rise = rise;
                setRiseOnce = false;
            }
        }
    }

    // Wrapping onto the cylinder of rotary work.
    if (_board && (_board->isRotary() || _board->fourthAxisWork()) && flattened && W.body) {
        const bool fourth = _board->fourthAxisWork();
        // d is the relief's size in the direction that wraps round, rows for fourth axis work and
        // columns otherwise. C is the face's size in that direction, taken as the circumference.
        const double d = fourth ? W.height() : W.width();
        const double C = fourth ? _board->faceHeight(0) : _board->faceWidth(0);
        // The relief may cover half the circumference at most: with C = 1000, 500 passes and 600
        // is refused. Within that limit s / R stays between -pi/2 and pi/2, where the cosine isn't
        // negative. A refused relief is returned unwrapped.
        if (C < 2 * d) {
            if (CarvingGuiPost::onGuiThread())
                runGuiWork(CarvingGuiPost::FlattenRefused);
            else
                CarvingGuiPost::post(this, CarvingGuiPost::FlattenRefused);
            return W;
        }
        // Has to come before the size and the grid are read, as it may replace both.
        W.body->ensureFullRes();
        const int w = W.width(), h = W.height();
        if (!W.body->grid || w < 1 || h < 1)
            return W;
        const double R = C / (2 * std::numbers::pi);
        const double D = currentCut ? double(currentCut->depth) : 0.0;
        // Radius of the floor of the cut; heights are measured outwards from here.
        const double base = R - D;
        const int upi = TykMath::roundHalfAway(_board->unitsPerInch());
        const double full = W.body->depth > 0 ? W.body->depth : Pattern::FullScale;
        const double rise = W.body->rise;
        std::vector<float> out(size_t(w) * h);
        // Each starts at the opposite end of the scale, so that the first cell can set both.
        int lowest = 1048576, highest = 1;
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const double height = W.body->grid[size_t(r) * w + c];
                // Turns the stored height into a radius in board units: a full-scale height gives
                // the floor plus the whole rise.
                const double rho = height * (rise * upi) / full + base;
                // Distance along the arc from the middle of the relief; divided by R it is the
                // angle.
                const double s = fourth ? r - h / 2.0 : c - w / 2.0;
                const double cosine = std::cos(s / R);
                // A flat surface at distance rho from the axis is met at rho / cosine under this
                // angle. The result is capped at R, the face of the cylinder.
                const double radius = cosine > 0 ? std::min(R, rho / cosine) : R;
                // The floor is stored as 1 and the scale is relative to R: with D = R / 4 the
                // uncut face becomes 262144.
                const int stored = int((radius - base) * 1048575.0 / R + 1);
                out[size_t(r) * w + c] = float(stored);
                lowest = std::min(lowest, stored);
                highest = std::max(highest, stored);
            }
        }
        Pattern flat(QStringLiteral("Flattened"), w, h, out.data(), 1048576, 0, 0, 0, 0);
        if (flat.body) {
            flat.body->fix(false);
            // The rise comes from the spread of values that occurred, scaled back from 2^20 steps
            // per R to inches.
            flat.body->rise = static_cast<float>(R * (highest - lowest) * std::ldexp(1.0, -20) / upi);
            W = flat;
        }
        renderSurfaceHeight = int(D);
    }
    return W;
}
