// The program's debug categories. Their debug lines, and those of the default
// category (plain qDebug), are off by default, so the user's log keeps its
// warnings and the lines it promises; a developer turns them on with
// QT_LOGGING_RULES (for example "default.debug=true;hb.*.debug=true") or the
// setting "/log/rules", which holds rules of the same form.
#pragma once

#include <QLoggingCategory>

// The timing lines (perfPrint and its kin), debug lines of this category.
Q_DECLARE_LOGGING_CATEGORY(lcPerf)
// Memory totals around failed allocations.
Q_DECLARE_LOGGING_CATEGORY(lcMemory)

// The settings key of the user's own logging rules.
inline constexpr const char* logRulesKey = "/log/rules";
// Turns the default category's debug lines off, then applies the rules of
// the setting `logRulesKey` (QT_LOGGING_RULES still takes precedence over
// both).
void applyLogRules(const QString& rules);
