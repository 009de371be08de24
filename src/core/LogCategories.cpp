// Each category shows its informational lines and up; its debug lines only
// when a rule turns them on. The default category's debug lines (plain
// qDebug) are off too once the log opens.
#include "core/LogCategories.h"

Q_LOGGING_CATEGORY(lcPerf, "hb.perf", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMemory, "hb.memory", QtInfoMsg)

void applyLogRules(const QString& rules)
{
    // The plain debug lines (the default category) stay out of the user's
    // log unless a rule of the user's turns them on; the user's come after
    // and win. One rule a line, as QT_LOGGING_RULES separates them by
    // semicolons.
    QString lines = QStringLiteral("default.debug=false\n") + rules;
    lines.replace(QLatin1Char(';'), QLatin1Char('\n'));
    QLoggingCategory::setFilterRules(lines);
}
