/*
 * Lower-cases a name before replacing each run outside a-z and 0-9 with one dash, so capitals
 * survive as letters, then trims the outer dashes.
 */
#include "templates/TemplateSlug.h"

#include <QRegularExpression>

QString templateSlug(const QString& name)
{
    static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
    QString slug = name.simplified().toLower();
    slug.replace(runs, QStringLiteral("-"));
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("template") : slug;
}
