// Pattern check of short texts with the refusal colour.
#include "widgets/TYKStringValidator.h"

#include "widgets/ValidatorStyle.h"

#include <QLineEdit>

TYKStringValidator::TYKStringValidator(const QRegularExpression& re, QLineEdit* edit)
    : QRegularExpressionValidator(re, edit)
{}

QValidator::State TYKStringValidator::validate(QString& text, int& pos) const
{
    const State state = QRegularExpressionValidator::validate(text, pos);
    if (state == Acceptable) {
        ValidatorStyle::clear(qobject_cast<QLineEdit*>(parent()));
    }
    return state;
}

void TYKStringValidator::fixup(QString&) const
{
    ValidatorStyle::mark(qobject_cast<QLineEdit*>(parent()), ValidatorStyle::rejected);
}
