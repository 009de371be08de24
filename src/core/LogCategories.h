// The program's debug categories. Their debug lines are off by default, so
// the user's log keeps the lines it promises; a developer turns them on with
// QT_LOGGING_RULES (for example "hb.*.debug=true") or the setting
// "/log/rules", which holds rules of the same form.
#pragma once

#include <QLoggingCategory>

// The timer calibration of the timing lines.
Q_DECLARE_LOGGING_CATEGORY(lcPerf)
// Memory totals around failed allocations.
Q_DECLARE_LOGGING_CATEGORY(lcMemory)

// The settings key of the user's own logging rules.
inline constexpr const char* logRulesKey = "/log/rules";
// Applies the rules of the setting `logRulesKey` (QT_LOGGING_RULES still
// takes precedence over them).
void applyLogRules(const QString& rules);
