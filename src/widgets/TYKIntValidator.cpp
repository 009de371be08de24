// Whole-number entry check with the correction colour.
#include "widgets/TYKIntValidator.h"

#include "widgets/ValidatorStyle.h"

#include <QLineEdit>

TYKIntValidator::TYKIntValidator(QLineEdit* edit, bool emptyAllowed)
    : QIntValidator(edit), m_emptyAllowed(emptyAllowed)
{
    // The dialogs write and read plain C numbers.
    setLocale(QLocale::c());
}

QLineEdit* TYKIntValidator::edit() const
{
    return qobject_cast<QLineEdit*>(parent());
}

QValidator::State TYKIntValidator::validate(QString& text, int& pos) const
{
    if (!(m_emptyAllowed && text.isEmpty())) {
        const State base = QIntValidator::validate(text, pos);
        if (base != Acceptable)
            return base;
    }
    if (m_holdOff > 0) {
        --m_holdOff;
    } else {
        ValidatorStyle::clear(edit());
    }
    return Acceptable;
}

void TYKIntValidator::fixup(QString& text) const
{
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok)
        value = 0;
    m_holdOff = 2;
    if (value < bottom())
        text = QString::number(bottom());
    else if (value > top())
        text = QString::number(top());
    ValidatorStyle::mark(edit(), ValidatorStyle::corrected);
}
