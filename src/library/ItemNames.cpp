#include "library/ItemNames.h"

#include <QRegularExpression>

QString safeItemName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|]"));
    QString safe = name.trimmed();
    safe.replace(unsafe, QStringLiteral("_"));
    if (safe.isEmpty())
        return QStringLiteral("_");
    // "." and ".." would name the folder itself or its parent, and a leading
    // dot hides the folder from every walk.
    if (safe.startsWith('.'))
        safe.prepend('_');
    return safe;
}
