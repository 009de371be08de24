// Each category shows its informational lines and up; its debug lines only
// when a rule turns them on.
#include "core/LogCategories.h"

Q_LOGGING_CATEGORY(lcPerf, "hb.perf", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMemory, "hb.memory", QtInfoMsg)

void applyLogRules(const QString& rules)
{
    // One rule a line, as QT_LOGGING_RULES separates them by semicolons.
    QString lines = rules;
    lines.replace(QLatin1Char(';'), QLatin1Char('\n'));
    QLoggingCategory::setFilterRules(lines);
}
