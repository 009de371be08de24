// Whole-number entry check of the dialogs' line edits: a correction clamps to
// the range and leaves the edit yellow until the user's next acceptable entry.
#pragma once

#include <QIntValidator>

class QLineEdit;

class TYKIntValidator : public QIntValidator {
    Q_OBJECT
public:
    // The edit is the validator's parent and owns it.
    TYKIntValidator(QLineEdit* edit, bool emptyAllowed);

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

    bool emptyAllowed() const { return m_emptyAllowed; }

private:
    QLineEdit* edit() const;

    // Acceptable verdicts still to pass before the correction colour clears:
    // the line edit checks a corrected text twice by itself.
    mutable quint8 m_holdOff = 0;
    const bool m_emptyAllowed;
};
