// Keeps a feed field's per-minute companion label in step with the field.
#include "widgets/PerMinuteLabel.h"

#include "widgets/Units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// Fills the label once from the edit's present text and then again on each textChanged, with text
// that is not a number clearing it.
QLabel* makePerMinuteLabel(QLineEdit* edit, bool metric)
{
    auto* label = new QLabel;
    label->setEnabled(false);
    if (!edit)
        return label;
    QPointer<QLabel> target(label);
    const auto update = [target, metric](const QString& text) {
        if (!target)
            return;
        bool ok = false;
        const double perSecond = text.toDouble(&ok);
        target->setText(ok ? Units::perMinuteSuffix(perSecond, metric, 1) : QString());
    };
    update(edit->text());
    // The label is the connection's context object, so deleting it ends the updates.
    QObject::connect(edit, &QLineEdit::textChanged, label, update);
    return label;
}
