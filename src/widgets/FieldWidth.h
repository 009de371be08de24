// Entry fields sized for what they show: wide enough, in the field's own font
// and style, for the longest value they hold, so that no value is clipped
// whatever the screen's scale or the user's font.
#pragma once

#include <QString>

class QLineEdit;

namespace FieldWidth {

// The width a line edit needs to show `longest` whole, in its current font.
int forText(const QLineEdit* edit, const QString& longest);
// Keeps the field that wide (exactly, or at least when `fixed` is false),
// again whenever its font or style changes: a style sheet applied later
// often brings another font.
void fit(QLineEdit* edit, const QString& longest, bool fixed = false);

} // namespace FieldWidth
