// Decimal entry check with the nearness allowance and the correction colour.
#include "widgets/TYKDoubleValidator.h"

#include "widgets/ValidatorStyle.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

const float TYKDoubleValidator::_epsilon[6] = {0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f, 0.000001f};

TYKDoubleValidator::TYKDoubleValidator(QLineEdit* edit, bool emptyAllowed)
    : QDoubleValidator(edit), m_emptyAllowed(emptyAllowed)
{
    setNotation(StandardNotation);
    setLocale(QLocale::c());
}

QLineEdit* TYKDoubleValidator::edit() const
{
    return qobject_cast<QLineEdit*>(parent());
}

QValidator::State TYKDoubleValidator::validate(QString& text, int& pos) const
{
    State state = Acceptable;
    if (!(m_emptyAllowed && text.isEmpty())) {
        state = QDoubleValidator::validate(text, pos);
        // A value shown with fewer decimals than it has (5.00009 shown as
        // 5.000) must not be refused when it is within the last decimal.
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok) {
            const double eps = _epsilon[std::clamp(decimals(), 0, 5)];
            if (std::fabs(v - bottom()) < eps || std::fabs(v - top()) < eps)
                state = Acceptable;
        }
    }
    if (state != Acceptable)
        return state;
    if (m_holdOff > 0) {
        --m_holdOff;
    } else {
        ValidatorStyle::clear(edit());
    }
    return Acceptable;
}

void TYKDoubleValidator::fixup(QString& text) const
{
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok)
        value = 0.0;
    m_holdOff = 2;
    if (value < bottom() || (!m_emptyAllowed && text.isEmpty()))
        text = QString::number(bottom(), 'f', decimals());
    else if (value > top())
        text = QString::number(top(), 'f', decimals());
    ValidatorStyle::mark(edit(), ValidatorStyle::corrected);
}
