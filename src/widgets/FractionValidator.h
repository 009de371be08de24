// Accepts a length typed the woodworker's way (12, 3/4, 1 3/4, 1.375, -1 1/2)
// or, where allowed, a constraint variable's name; text that the length
// machine would have to change is refused.
#pragma once

#include "widgets/LenEntry.h"

#include <QValidator>

class FractionValidator : public QValidator {
    Q_OBJECT
public:
    explicit FractionValidator(QObject* parent = nullptr, const char* name = nullptr);

    void setIntOnly(bool intOnly) { m_intOnly = intOnly; }
    void setAllowVars(bool allow) { m_allowVars = allow; }
    // A negative minimum lets a minus sign through; the minimum has no other effect.
    void setMinLimit(double limit) { m_minLimit = limit; }
    // Whole parts up to the maximum (plus a hair) are accepted.
    void setMaxLimit(double limit) { m_maxLimit = limit; }
    bool intOnly() const { return m_intOnly; }
    bool allowVars() const { return m_allowVars; }
    double minLimit() const { return m_minLimit; }
    double maxLimit() const { return m_maxLimit; }

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    // The length check alone, leaving the parsed entry in the caller's record.
    State validate(const QString& text, lenEntry_t* entry) const;

    // A letter, then letters, digits or underscores.
    static bool isVariableName(const QString& text);

private:
    bool m_intOnly = false;
    bool m_allowVars = false;
    double m_minLimit = -999.0;
    double m_maxLimit = 999.0;
};
