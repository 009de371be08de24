// A carving for vertex tests: a vertex list with prev and next links over its
// outline points, a mirror family, a dirty flag that counts rebuilds, and a
// straight stand-in outline for points placed at a distance.
#pragma once

#include "FakeBoard.h"

#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

#include "core/Fio.h"

#include <functional>
#include <memory>
#include <vector>

// Keeps a list of vertices it owns and derives the rest from it: add() appends and relinks, and
// first() and last() search it by type. Mirror copies form a tree through masterPtr and copies,
// which top() climbs and family() descends; siblings() and mapToSibling() build on that. Many
// remaining overrides do nothing or refuse, so a subclass replaces those it needs. Public fields
// let a test set flags and results and read the call counters.
class FakeCarving : public VertexCarving {
public:
    explicit FakeCarving(FakeBoard* b, int type = DrawnFigure, int faceNo = 0)
        : boardPtr(b), typeNo(type), faceIndex(faceNo)
    {}
    ~FakeCarving() override
    {
        // Frees what is still listed; a vertex taken out of the list earlier has to be freed by
        // whoever holds it.
        for (Vertex* v : list)
            delete v;
    }

    // Appends a listed vertex without undo.
    Vertex* add(double x, double y, Vertex::Type type = Vertex::OutlinePoint,
                Vertex::Form form = Vertex::LineForm)
    {
        auto* v = new Vertex(this, type, x, y);
        v->form = form;
        list.append(v);
        v->inList = true;
        // Relinking has to follow the append, since the neighbours are worked out from list order.
        updateVertices(false);
        return v;
    }
    // Makes this carving a mirror copy of master.
    void mirrorOf(FakeCarving* m, int type)
    {
        // Both directions must be set: top() climbs masterPtr and family() descends copies. The
        // links must never form a ring, or neither walk would end.
        masterPtr = m;
        mirror = type;
        m->copies.append(this);
    }

    VertexBoard* board() const override { return boardPtr; }
    int face() const override { return faceIndex; }
    int carvingType() const override { return typeNo; }
    QList<Vertex*>& vertices() override { return list; }
    bool hFlip() const override { return hflip; }
    bool vFlip() const override { return vflip; }
    int tabProfile() const override { return 0; }
    int mirrorType() const override { return mirror; }
    VertexCarving* masterCarving() const override { return masterPtr; }
    bool isDirty() const override { return dirty; }
    bool isUpdating() const override { return updating; }
    bool aspectDrag() const override { return aspect; }
    void setAspectDrag(bool on) override { aspect = on; }

    // Mirror types combine bit by bit: 1 mirrors x, 2 mirrors y.
    static int combine(int a, int b) { return (a & 3) ^ (b & 3); }
    // Climbs to the carving without a master, combining the mirrors on the way. A copy of type 1
    // whose master is itself a copy of type 3 gives 1 ^ 3 = 2, a mirror in y alone. Pass null when
    // the mirror is not wanted.
    const FakeCarving* top(int* mirrorToTop) const
    {
        const FakeCarving* c = this;
        int m = 0;
        while (c->masterPtr) {
            m = combine(m, c->mirror);
            c = c->masterPtr;
        }
        if (mirrorToTop)
            *mirrorToTop = m;
        return c;
    }
    // Depth first, each carving ahead of its own copies; the recursion ends at carvings that have
    // none.
    void family(const FakeCarving* c, QList<const FakeCarving*>* out) const
    {
        out->append(c);
        for (const FakeCarving* k : c->copies)
            family(k, out);
    }
    Sibling master() const override
    {
        // A carving without a master gets itself back, with mirror 0.
        int m = 0;
        const FakeCarving* t = top(&m);
        return Sibling{const_cast<FakeCarving*>(t), m};
    }
    QList<Sibling> siblings() const override
    {
        int mine = 0;
        QList<const FakeCarving*> all;
        family(top(&mine), &all);
        QList<Sibling> out;
        for (const FakeCarving* c : all) {
            if (c == this)
                continue;
            int theirs = 0;
            c->top(&theirs);
            // A mirror undoes itself, so going up to the top and down to the sibling is one
            // combine: with mine 1 and theirs 2 the sibling is mirrored in both axes, 3.
            out.append(Sibling{const_cast<FakeCarving*>(c), combine(mine, theirs)});
        }
        return out;
    }
    D<double> mapToSibling(const Sibling& s, double x, double y) const override
    {
        // The first outline point of each carving is the common reference, so without one on
        // either side there is no mapping and the result is flagged false.
        const Vertex* ref = first(Vertex::OutlinePoint);
        const Vertex* sref = s.carving ? s.carving->first(Vertex::OutlinePoint) : nullptr;
        if (!ref || !sref)
            return D<double>(0, 0, false);
        // The qualified name reads the coordinate field, which Vertex's own x() would otherwise
        // hide. With references (10, 10) and (50, 10) and mirror 1, the point (13, 14) is 3 right
        // and 4 along y, so it maps to (47, 14).
        double dx = x - ref->ConsPoint::x;
        double dy = y - ref->ConsPoint::y;
        if (s.mirror == 1 || s.mirror == 3)
            dx = -dx;
        if (s.mirror == 2 || s.mirror == 3)
            dy = -dy;
        return D<double>(sref->ConsPoint::x + dx, sref->ConsPoint::y + dy, true);
    }
    bool isMirrorOf(const VertexCarving* other) const override
    {
        // True just for a direct master and copy, in either direction; two copies of one master
        // are siblings but not mirrors. The cast relies on other being a FakeCarving.
        return other == masterPtr || static_cast<const FakeCarving*>(other)->masterPtr == this;
    }
    bool isSiblingOf(const VertexCarving* other) const override
    {
        // Unlike siblings(), which leaves this carving out, this is also true for the carving
        // itself.
        return static_cast<const FakeCarving*>(other)->top(nullptr) == top(nullptr);
    }

    Vertex* first(Vertex::Type type) const override
    {
        for (Vertex* v : list)
            if (v->vertexType == type)
                return v;
        return nullptr;
    }
    Vertex* last(Vertex::Type type) const override
    {
        // The index is signed, so the loop ends at -1 and an empty list skips it entirely.
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (list[i]->vertexType == type)
                return list[i];
        return nullptr;
    }
    Vertex* addVertex(double, double, Vertex::Type, Vertex::Form, Vertex::Intersect, Vertex*) override
    {
        return nullptr;
    }
    void addMidpoint(Vertex*, Vertex*) override {}
    bool rmVertex(Vertex*) override { return false; }
    bool delVertex(Vertex*) override { return false; }
    bool mvVertex(Vertex*, VertexCarving*, Vertex*) override { return false; }
    // Links the outline points in list order (round when closed); midpoints
    // keep the ends they were given.
    void updateVertices(bool) override
    {
        QList<Vertex*> outline;
        for (Vertex* v : list)
            if (v->vertexType == Vertex::OutlinePoint)
                outline.append(v);
        for (qsizetype i = 0; i < outline.size(); ++i) {
            // An open outline ends in null links; a closed one wraps, so for A, B, C the link
            // before A is C. A single closed point links to itself.
            outline[i]->prevLink = i > 0 ? outline[i - 1] : (closed ? outline.last() : nullptr);
            outline[i]->nextLink =
                i + 1 < outline.size() ? outline[i + 1] : (closed ? outline.first() : nullptr);
        }
    }
    // Like the carving's own update, clears the flag only once rebuilt.
    void updateCarving(int) override
    {
        ++rebuilds;
        updating = true;
        // The hook runs while isUpdating() is true and before the dirty flag is cleared, so a test
        // can observe the carving in mid-rebuild.
        if (duringUpdate)
            duringUpdate();
        updating = false;
        dirty = false;
    }
    void setDirty() override { dirty = true; }
    bool setAutoClose(bool close) override
    {
        // Just records the choice; the end links change at the next updateVertices().
        closed = close;
        return true;
    }
    bool remove(bool) override { return false; }

    void dimensions(double*, double*, double*, double*) override {}
    double aspectRatio() override { return 1.0; }
    bool setAspectRatio(double) override { return true; }
    bool setDimension(bool, double, Vertex*, Vertex::MoveWhich) override { return false; }
    D<double> offset(double, double, bool) override { return D<double>(); }
    bool setAngle(int) override { return false; }
    bool recenter() override
    {
        ++recentres;
        return recenterResult;
    }
    void calcBezier() override {}

    bool distanceAtPoint(double, double, int*) override { return false; }
    // The stand-in outline runs along y = 5 with x = distance / 10.
    bool pointAtDistance(int d, double* x, double* y, Vertex**, Vertex**, Vertex::Type) override
    {
        // On failure the outputs stay untouched. Otherwise distance 25 gives (2.5, 5); the vertex
        // outputs are never written.
        if (!hasOutline)
            return false;
        *x = d / 10.0;
        *y = 5.0;
        return true;
    }
    bool closest(double, double, int*) override { return false; }
    PathList paths() override { return PathList(); }
    void genPath(Path*, int, double, Vertex*) override {}

    // Cuts are opaque to vertices; here each is a numbered token.
    Cut* makeCut() override
    {
        // The number is taken before the push, so a new carving hands out 100, then 101. Each
        // token has its own heap cell, so earlier Cut pointers stay valid as the vector grows.
        cuts.push_back(std::make_unique<int>(static_cast<int>(cuts.size()) + 100));
        return reinterpret_cast<Cut*>(cuts.back().get());
    }
    bool saveCut(const Cut* cut, Fio* fio) const override
    {
        // Writes the number behind the pointer, so the cut must be non-null and come from
        // makeCut() or loadCut().
        return fio->writeInt(*reinterpret_cast<const int*>(cut));
    }
    Cut* loadCut(Fio* fio) override
    {
        int token = 0;
        if (!fio->readInt(&token))
            return nullptr;
        // The loaded cut has a new address but the saved number, so compare cuts with cutToken(),
        // not by pointer.
        cuts.push_back(std::make_unique<int>(token));
        return reinterpret_cast<Cut*>(cuts.back().get());
    }
    static int cutToken(const Cut* cut) { return cut ? *reinterpret_cast<const int*>(cut) : -1; }

    // Borrowed: the destructor does not delete the board.
    FakeBoard* boardPtr;
    int typeNo;
    int faceIndex;
    QList<Vertex*> list;
    bool hflip = false;
    bool vflip = false;
    bool closed = false;
    bool dirty = false;
    bool updating = false;
    std::function<void()> duringUpdate;
    bool aspect = false;
    bool hasOutline = true;
    bool recenterResult = true;
    int rebuilds = 0;
    int recentres = 0;
    FakeCarving* masterPtr = nullptr;
    int mirror = 0;
    // Borrowed as well; copies are not deleted with their master.
    QList<FakeCarving*> copies;
    std::vector<std::unique_ptr<int>> cuts;
};
