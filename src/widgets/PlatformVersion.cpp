// The operating system version behind the balloon's drawing choice.
#include "widgets/PlatformVersion.h"

#include <QOperatingSystemVersion>

namespace {

// Holds an optional replacement for the system's version query; text() calls it when set, and a
// null query brings back the system's own answer.
PlatformVersion::Query s_query = nullptr;

QString systemVersion()
{
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    if (v.type() != QOperatingSystemVersion::MacOS || v.majorVersion() < 0)
        return QStringLiteral("10.9");
    // An unknown minor version is negative and becomes 0.
    return QStringLiteral("%1.%2").arg(v.majorVersion()).arg(qMax(0, v.minorVersion()));
}

} // namespace

QString PlatformVersion::text()
{
    return s_query ? s_query() : systemVersion();
}

void PlatformVersion::setQuery(Query query)
{
    s_query = query;
}
