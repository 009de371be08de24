// The envelope modifier of a carving: its relief or vector outline is bent
// so that the source's bounding rectangle stretches between the four sides
// of a closed outline on a small board of the envelope's own. Results are
// built on demand and kept until a change marks them stale.
#pragma once

#include "geometry/Point3d.h"
#include "geometry/Rect2d.h"
#include "geometry/Vector3d.h"
#include "patterns/Pattern.h"

#include <QString>

#include <functional>
#include <vector>

class Board;
class Carving;
class Fio;
class SmPath;
class SplineData;
class Vertex;

class Envelope {
public:
    static const QString& envelopeName(); // "Envelope"

    // A new envelope for the carving; none can be made (null board) when
    // its pattern has no data: see isValid().
    explicit Envelope(Carving* owner);
    // A working copy for editing, centred on a board of its own.
    Envelope(const Envelope& other);
    // Empty, for the reader.
    Envelope();
    ~Envelope();
    Envelope& operator=(const Envelope&) = delete;

    bool isValid() const { return board && envelopeCarving && c[0] && c[1] && c[2] && c[3]; }

    // A point of the source plane to its bent place, relative to the source
    // rectangle's corner (z is 0).
    TykMath::Point3d transform(const TykMath::Point3d& p) const;
    // The x (y) of the sample nearest to parameter t (0..1) of a side; a
    // side without samples answers the fallback.
    static double getX(const SmPath* side, double t, double fallback);
    static double getY(const SmPath* side, double t, double fallback);

    void setPreviewSplines();
    void updateTransformData();
    // The bent outline, rebuilt when stale; the envelope keeps it.
    SplineData* getDeformedSplines();
    void updatePattern();
    Pattern pattern();
    void sourcePatternChanged();
    // The bent relief as a carving of its own on the envelope board (an
    // earlier preview goes), rendered; the new carving, or null when there
    // is no relief to show.
    Carving* genPreview();
    // The envelope carving back to a plain rectangle about the source, in
    // one step of the envelope board's history.
    void reset();
    TykMath::Vector3d originToCorner();
    bool vertexRequired(const Vertex* v) const;
    // The three rebuild flags (the owner or the envelope carving changed).
    void setDirty();

    bool save(Fio* fio) const;
    // The envelope read for the carving, or null. With null, *broken tells a
    // damaged record (the carving fails) from one read whole that names no
    // envelope carving or corner (the carving loads without an envelope).
    static Envelope* load(Fio* fio, Carving* owner, bool* broken);

    // The raster bending of a W x H height grid through a mapping, as the
    // relief is built: the output grid (row-major, outW x outH) with its
    // holes filled. Empty when the source has fewer than 2 rows or columns.
    struct Mapping {
        virtual ~Mapping() = default;
        virtual TykMath::Point3d map(double x, double y) const = 0;
        // The w corners of row r, written to xs and ys.
        virtual void mapRow(int r, int w, double* xs, double* ys) const
        {
            for (int c = 0; c < w; ++c) {
                const TykMath::Point3d p = map(c, r);
                xs[c] = p.x;
                ys[c] = p.y;
            }
        }
        // Whether every column's mapped y grows with the row, so that bands of
        // rows cover disjoint output rows.
        virtual bool rowsDescend(int /*w*/, int /*h*/) const { return false; }
        // The box of every mapped corner of a w x h grid; false when only a
        // walk over all of them can tell.
        virtual bool bounds(int /*w*/, int /*h*/, double* /*x0*/, double* /*y0*/, double* /*x1*/,
                            double* /*y1*/) const
        {
            return false;
        }
    };
    static std::vector<float> bendRaster(const float* heights, int w, int h, const Mapping& mapping,
                                         int* outW, int* outH);
    // The same into a zeroed grid of W x H floats that `allocate(W, H)`
    // hands out (null: no memory, and the bend fails); false when nothing
    // is bent.
    static bool bendRasterInto(const float* heights, int w, int h, const Mapping& mapping, int* outW, int* outH,
                               const std::function<float*(int, int)>& allocate);
    // One pass of hole filling: a zero cell takes the whole mean of its
    // non-zero whole neighbours (four-neighbourhood, unfilled values).
    static std::vector<float> fillHoles(const std::vector<float>& grid, int w, int h);
    static void fillHolesInPlace(std::vector<float>& grid, int w, int h);
    static void fillHolesInPlace(float* grid, int w, int h);

    Board* board = nullptr;
    Carving* envelopeCarving = nullptr; // owned by the board
    Carving* owner = nullptr;
    Vertex* c[4] = {nullptr, nullptr, nullptr, nullptr};
    SmPath* sides[4] = {nullptr, nullptr, nullptr, nullptr}; // 0-1, 1-2, 3-2, 0-3
    SplineData* sourceSplines = nullptr;
    SplineData* previewSplines = nullptr;
    SplineData* deformedSplines = nullptr;
    TykMath::Rect2d restRect;
    TykMath::Rect2d sourceRect;
    Pattern deformed;
    bool patternDirty = true;
    bool splinesDirty = true;
    bool modified = false;
    // The preview splines no longer match the source (it changed or none was built).
    bool previewStale = true;

private:
    void buildSourceSplines(double scale);
    void centreRest();
};
