// A line edit for lengths typed as whole numbers, fractions, mixed numbers or
// decimals, or as the name of a constraint variable (which it can create).
#pragma once

#include "core/Dim.h"

#include <QLineEdit>

class ConsValue;
class FractionValidator;

class FractionEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FractionEdit(QWidget* parent = nullptr, const char* name = nullptr);

    FractionValidator* fractionValidator() const { return m_validator; }

    // True for a known variable name or an acceptable length.
    bool valid() const;
    // The existing global variable named by the text, when variables are allowed.
    ConsValue* var() const;
    // As var(); an unknown name is offered for creation (with that value) and
    // made when the user answers Yes.
    ConsValue* var(Dim value);
    // The variable's value, else the length as far as the text parses.
    double value() const;
    void setValue(double x, int decimals);
    void setValue(ConsValue* variable, double x, int decimals);

private:
    bool namesVariable() const;

    FractionValidator* m_validator = nullptr;
};
