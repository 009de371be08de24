// Decimal entry check of the dialogs' line edits: values a hair outside the
// range count as in it, and a correction leaves the edit yellow.
#pragma once

#include <QDoubleValidator>

class QLineEdit;

class TYKDoubleValidator : public QDoubleValidator {
    Q_OBJECT
public:
    TYKDoubleValidator(QLineEdit* edit, bool emptyAllowed);

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

    bool emptyAllowed() const { return m_emptyAllowed; }

    // A tenth of one unit of the last shown decimal, by number of decimals (0 to 5).
    static const float _epsilon[6];

private:
    QLineEdit* edit() const;

    mutable quint8 m_holdOff = 0;
    const bool m_emptyAllowed;
};
