// The background colours of a line edit whose entry was corrected or refused.
#pragma once

#include <QString>

class QLineEdit;

namespace ValidatorStyle {

// A number that was corrected into its range.
inline const QString corrected =
    QStringLiteral("QLineEdit { background: solid yellow; border: none; margin: 2px; }");
// A text that does not match its pattern.
inline const QString rejected =
    QStringLiteral("QLineEdit { background: solid red; border: none; margin: 2px; }");

// Sets the sheet; the text turns dark so that it stays readable on yellow or
// red in the dark theme too.
void mark(QLineEdit* edit, const QString& sheet);
// Back to the neutral look (nothing happens when the edit is not marked).
void clear(QLineEdit* edit);

} // namespace ValidatorStyle
