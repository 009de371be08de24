// A value variable of the constraint system: a length in board units or an
// angle in degrees; a named value is a user variable length entries refer to.
#pragma once

#include "constraints/ConsVar.h"
#include "constraints/SolveType.h"

#include <QString>

class SnapShot;

class ConsValue : public ConsVar {
public:
    ConsValue();
    explicit ConsValue(double value, bool fixed = false);
    ~ConsValue() override;

    void init(double value, bool fixed);
    static ConsValue* global(double value, bool fixed);
    static ConsValue* load(Fio* fio, ConsValue* into);
    static ConsValue* global(const QString& name);
    static ConsValue* global(const QString& name, double value, bool fixed);

    // Sets the value without solving; records event 800 with undo.
    void set(double value, Undo* undo);
    // Changes the value by delta through the solver; answers the change achieved.
    double move(double delta, SolveType type, Undo* undo, int ms = 0, SnapShot* snapshot = nullptr);

    static ConsValue* zero();
    static ConsValue* square();

    QString name;
    double value = 0.0;
    double resetValue = 0.0;
    double targetValue = 0.0;
    int lock = 0;
};
