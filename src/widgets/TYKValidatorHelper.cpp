// Installing, updating and removing the line-edit checks of the dialogs.
#include "widgets/TYKValidatorHelper.h"

#include "widgets/TYKDoubleValidator.h"
#include "widgets/TYKIntValidator.h"
#include "widgets/TYKStringValidator.h"
#include "widgets/ValidatorStyle.h"

#include <QLineEdit>
#include <QtDebug>

namespace {

// The edit owns its validator: removing it destroys it.
void removeValidator(QLineEdit* edit)
{
    const QValidator* v = edit->validator();
    if (!v)
        return;
    edit->setValidator(nullptr);
    delete v;
}

template <class Wanted> void dropOtherKind(QLineEdit* edit)
{
    const QValidator* v = edit->validator();
    if (v && !qobject_cast<const Wanted*>(v)) {
        removeValidator(edit);
        ValidatorStyle::clear(edit);
    }
}

} // namespace

void TYKValidatorHelper::_setIntRange(QLineEdit* edit, int minimum, int maximum, bool emptyAllowed)
{
    if (!edit)
        return;
    dropOtherKind<TYKIntValidator>(edit);
    if (minimum == 0 && maximum == 0) {
        removeValidator(edit);
        edit->setToolTip(QString());
        return;
    }
    if (!edit->validator())
        edit->setValidator(new TYKIntValidator(edit, emptyAllowed));
    auto* v = const_cast<TYKIntValidator*>(qobject_cast<const TYKIntValidator*>(edit->validator()));
    v->setRange(minimum, maximum);
    edit->setToolTip(QStringLiteral("Range is %1 to %2").arg(minimum).arg(maximum));
}

void TYKValidatorHelper::_setDblRange(QLineEdit* edit, double minimum, double maximum, double decimals,
                                      bool emptyAllowed)
{
    if (!edit)
        return;
    dropOtherKind<TYKDoubleValidator>(edit);
    if (minimum == 0.0 && maximum == 0.0) {
        removeValidator(edit);
        edit->setToolTip(QString());
        return;
    }
    if (!edit->validator())
        edit->setValidator(new TYKDoubleValidator(edit, emptyAllowed));
    auto* v = const_cast<TYKDoubleValidator*>(qobject_cast<const TYKDoubleValidator*>(edit->validator()));
    const int places = int(decimals);
    v->setRange(minimum, maximum, places);
    edit->setToolTip(
        QStringLiteral("Range is %1 to %2")
            .arg(QString::number(minimum, 'f', v->decimals()), QString::number(maximum, 'f', v->decimals())));
}

void TYKValidatorHelper::_setRegex(QLineEdit* edit, const QRegularExpression& re)
{
    if (!edit)
        return;
    if (!re.isValid()) {
        removeValidator(edit);
        edit->setToolTip(QString());
        return;
    }
    if (!edit->validator())
        edit->setValidator(new TYKStringValidator(re, edit));
}

void TYKValidatorHelper::_setValidInt(QLineEdit* edit, int value)
{
    if (!edit)
        return;
    QString text = QString::number(value);
    const QValidator* v = edit->validator();
    if (v) {
        int pos = 0;
        if (v->validate(text, pos) != QValidator::Acceptable) {
            v->fixup(text);
            if (v->validate(text, pos) != QValidator::Acceptable)
                qDebug() << "_setValidInt: unable to validate" << value << "to" << text;
        }
    }
    edit->setText(text);
}

void TYKValidatorHelper::_setValidDbl(QLineEdit* edit, double value)
{
    if (!edit)
        return;
    const auto* v = qobject_cast<const TYKDoubleValidator*>(edit->validator());
    QString text = v ? QString::number(value, 'f', v->decimals()) : QString::number(value);
    if (v) {
        int pos = 0;
        if (v->validate(text, pos) != QValidator::Acceptable) {
            v->fixup(text);
            if (v->validate(text, pos) != QValidator::Acceptable)
                qDebug() << "_setValidDbl: unable to validate" << value << "to" << text;
        }
    }
    edit->setText(text);
}
