// Mix-in of the dialogs and panels that hold ranged or patterned line edits:
// installs the checks, names the range in the tooltip and sets values from code.
#pragma once

#include <QString>

class QLineEdit;
class QRegularExpression;

class TYKValidatorHelper {
public:
    virtual ~TYKValidatorHelper() = default;

    // Both bounds 0 remove any check. Each operation ignores a null edit.
    static void _setIntRange(QLineEdit* edit, int minimum, int maximum, bool emptyAllowed);
    // The decimals come as a double and are truncated.
    static void _setDblRange(QLineEdit* edit, double minimum, double maximum, double decimals,
                             bool emptyAllowed);
    // Installs the pattern only on an edit without a check; an invalid
    // expression removes the edit's check.
    static void _setRegex(QLineEdit* edit, const QRegularExpression& re);
    // Writes the value through the edit's check, correcting it when needed;
    // the corrected value is the edit's new text.
    static void _setValidInt(QLineEdit* edit, int value);
    static void _setValidDbl(QLineEdit* edit, double value);
};
