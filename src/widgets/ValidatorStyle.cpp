// Marking and unmarking line edits whose entry was corrected or refused.
#include "widgets/ValidatorStyle.h"

#include <QLineEdit>
#include <QPalette>

namespace ValidatorStyle {

void mark(QLineEdit* edit, const QString& sheet)
{
    if (!edit)
        return;
    edit->setStyleSheet(sheet);
    // Only the text role is set; everything else still follows the theme.
    QPalette dark;
    dark.setResolveMask(0);
    dark.setColor(QPalette::Text, QColor(0x1A, 0x1A, 0x1A));
    edit->setPalette(dark);
}

void clear(QLineEdit* edit)
{
    if (!edit || edit->styleSheet().isEmpty())
        return;
    edit->setStyleSheet(QString());
    QPalette inherit;
    inherit.setResolveMask(0);
    edit->setPalette(inherit);
}

} // namespace ValidatorStyle
