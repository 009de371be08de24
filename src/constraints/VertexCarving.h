// What vertices need of the carving that holds them: its board and face, its
// vertex list, its mirror family, its outline along which points are placed,
// and the edits of its list with undo. The carving implements it; copying
// constraints between two carvings reads their vertices through ConsFigure.
#pragma once

#include "constraints/ConsFigure.h"
#include "constraints/D.h"
#include "constraints/Vertex.h"

#include "geometry/PathList.h"

#include <QList>

class Cut;
class Fio;
class Path;
class VertexBoard;

class VertexCarving : public ConsFigure {
public:
    // The carving type of a drawn vector figure (1 and 6 are pattern carvings).
    static constexpr int DrawnFigure = 2;

    // Another member of the mirror family with its mirror type relative to the
    // asking carving: 1 and 3 mirror x, 2 and 3 mirror y, 0 and 4 make no ties.
    struct Sibling {
        VertexCarving* carving = nullptr;
        int mirror = 0;
    };

    virtual VertexBoard* board() const = 0;
    virtual int face() const = 0;
    virtual int carvingType() const = 0;
    // The vertices in outline order.
    virtual QList<Vertex*>& vertices() = 0;
    virtual bool hFlip() const = 0;
    virtual bool vFlip() const = 0;
    virtual int tabProfile() const = 0;
    // The mirror type relative to the carving's master, and that master (null
    // for a carving that is no mirror copy).
    virtual int mirrorType() const = 0;
    virtual VertexCarving* masterCarving() const = 0;
    virtual bool isDirty() const = 0;
    // Set while the carving is being rebuilt: its handles and distance points
    // then answer with the positions they hold.
    virtual bool isUpdating() const = 0;
    // Set while a drag that keeps the aspect ratio runs.
    virtual bool aspectDrag() const = 0;
    virtual void setAspectDrag(bool on) = 0;

    // The top master with the combined mirror type (the carving itself when it
    // is no mirror copy).
    virtual Sibling master() const = 0;
    // The other members of the family, the carving itself left out.
    virtual QList<Sibling> siblings() const = 0;
    // Maps a point into the member's mirrored coordinates, using each one's
    // first outline point as reference; the flag is set on success ((0, 0,
    // false) when either has no outline point).
    virtual D<double> mapToSibling(const Sibling& sibling, double x, double y) const = 0;
    virtual bool isMirrorOf(const VertexCarving* other) const = 0;
    virtual bool isSiblingOf(const VertexCarving* other) const = 0;

    virtual Vertex* first(Vertex::Type type) const = 0;
    virtual Vertex* last(Vertex::Type type) const = 0;
    // List edits with undo, repeated in the mirror copies.
    // A new vertex ahead of `before` (null: at the end of the list).
    virtual Vertex* addVertex(double x, double y, Vertex::Type type, Vertex::Form form,
                              Vertex::Intersect join, Vertex* before) = 0;
    virtual void addMidpoint(Vertex* a, Vertex* b) = 0;
    virtual bool rmVertex(Vertex* vertex) = 0;
    virtual bool delVertex(Vertex* vertex) = 0;
    virtual bool mvVertex(Vertex* vertex, VertexCarving* target, Vertex* anchor) = 0;
    // Re-links prev and next of every listed vertex after a list change.
    virtual void updateVertices(bool undo) = 0;
    // The same after one vertex came into the list (`inserted`) or left it,
    // its links then still those it had: by default the whole list again.
    virtual void relinkAround(Vertex* vertex, bool inserted, bool undo)
    {
        (void)vertex;
        (void)inserted;
        updateVertices(undo);
    }
    // Rebuilds a dirty carving (outline, distance points, cached paths).
    virtual void updateCarving(int flags) = 0;
    virtual void setDirty() = 0;
    // Closes or opens the outline; false when refused or unchanged.
    virtual bool setAutoClose(bool close) = 0;
    virtual bool remove(bool undo) = 0;

    virtual void dimensions(double* x, double* y, double* width, double* height) = 0;
    virtual double aspectRatio() = 0;
    virtual bool setAspectRatio(double ratio) = 0;
    virtual bool setDimension(bool width, double value, Vertex* vertex, Vertex::MoveWhich which) = 0;
    virtual D<double> offset(double dx, double dy, bool withConstraints) = 0;
    virtual bool setAngle(int degrees) = 0;
    // Brings the derived points (centre point, handles) in line; false on failure.
    virtual bool recenter() = 0;
    virtual void calcBezier() = 0;

    // Distances along the outline in ten-thousandths of its length.
    virtual bool distanceAtPoint(double x, double y, int* distance) = 0;
    virtual bool pointAtDistance(int distance, double* x, double* y, Vertex** before, Vertex** after,
                                 Vertex::Type type) = 0;
    virtual bool closest(double x, double y, int* distance) = 0;
    virtual PathList paths() = 0;
    virtual void genPath(Path* path, int flags, double offset, Vertex* piece) = 0;

    // The own cut of a distance point: a new one with no bit and zero lengths,
    // and its record. The carving keeps the cuts it makes or reads for its
    // own points and frees them with itself, not with the point.
    virtual Cut* makeCut() = 0;
    virtual bool saveCut(const Cut* cut, Fio* fio) const = 0;
    virtual Cut* loadCut(Fio* fio) = 0;

    // The figure as constraint copying sees it: the listed vertices and the
    // centres of their arcs.
    int pointCount() const override;
    ConsPoint* pointAt(int index) const override;
    ConsPoint* arcCentreAt(int index) const override;
};
