// A point variable of the constraint system: a vertex, an arc centre, a handle
// or a free-standing point, with the per-coordinate reset, target and lock
// numbers the solver keeps.
#pragma once

#include "constraints/ConsVar.h"
#include "constraints/D.h"
#include "constraints/SolveType.h"

class SnapShot;

class ConsPoint : public ConsVar {
public:
    ConsPoint();
    ConsPoint(double x, double y, bool fixed = false);
    ~ConsPoint() override;

    void init(double x, double y, bool fixed);
    static ConsPoint* global(double x, double y, bool fixed);
    static ConsPoint* load(Fio* fio, ConsPoint* into);

    // Sets the position without solving; records event 801 with undo.
    void set(double x, double y, Undo* undo);
    // Moves the point by delta through the solver; answers the displacement achieved.
    D<double> move(const D<double>& delta, SolveType type, Undo* undo, int ms = 0,
                   SnapShot* snapshot = nullptr);
    // Brings this point onto target through a temporary zero distance.
    bool moveTo(ConsPoint* target, SolveType type, Undo* undo);
    static bool moveToXY(ConsPoint* point, double x, double y, SolveType type, Undo* undo);
    static bool isCW(const ConsPoint* a, const ConsPoint* b, const ConsPoint* c);
    bool isNonZero() const;
    // The higher of the two coordinate locks: how firmly the point as a whole is held.
    int maxLock() const { return lockX > lockY ? lockX : lockY; }

    double x = 0.0;
    double y = 0.0;
    double resetX = 0.0;
    double resetY = 0.0;
    double targetX = 0.0;
    double targetY = 0.0;
    int lockX = 0;
    int lockY = 0;

private:
    // moveTo; with ownTarget the target goes when the temporary join goes.
    bool moveOnto(ConsPoint* target, SolveType type, Undo* undo, bool ownTarget);
};
