// The background colours of a line edit whose entry was corrected or refused.
#pragma once

#include <QString>

namespace ValidatorStyle {

// A number that was corrected into its range.
inline const QString corrected =
    QStringLiteral("QLineEdit { background: solid yellow; border: none; margin: 2px; }");
// A text that does not match its pattern.
inline const QString rejected =
    QStringLiteral("QLineEdit { background: solid red; border: none; margin: 2px; }");

} // namespace ValidatorStyle
