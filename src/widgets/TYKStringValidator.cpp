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
        if (auto* e = qobject_cast<QLineEdit*>(parent()); e && !e->styleSheet().isEmpty())
            e->setStyleSheet(QString());
    }
    return state;
}

void TYKStringValidator::fixup(QString&) const
{
    if (auto* e = qobject_cast<QLineEdit*>(parent()))
        e->setStyleSheet(ValidatorStyle::rejected);
}
