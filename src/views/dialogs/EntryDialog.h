// The small frameless popup in which the user types a dimension (a length, a
// radius, an angle) on the board, or the name of a variable that holds it.
#pragma once

#include "views/dialogs/VEntryDialog.h"

#include "core/Dim.h"

class ConsValue;

class EntryDialog : public VEntryDialog {
    Q_OBJECT
public:
    // A popup, frameless.
    static const Qt::WindowFlags wflags;

    // Left edge at at.x, bottom edge at at.y, never above the screen's top.
    EntryDialog(QWidget* parent, const QPoint& at);

    int exec() override;
    void setValue(double value, int decimals, double min, double max);
    // Shows the variable's name unless it is fixed (a constant shows its number).
    void setValue(ConsValue* var, double value, int decimals, double min, double max);
    void allowVars(bool allow);
    bool isValid() const;
    double getValue() const;
    ConsValue* getVar() const;
    ConsValue* getVar(Dim value);

private:
    void setLimits(double min, double max);
};
