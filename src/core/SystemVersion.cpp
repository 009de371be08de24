#include "core/SystemVersion.h"

#include <QOperatingSystemVersion>

QString getOSXVersion()
{
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    if (v.majorVersion() < 0)
        return QStringLiteral("10.9");
    // Callers expect a short "major.minor" text of at most seven characters.
    return QString::asprintf("%ld.%ld", long(v.majorVersion()),
                             long(v.minorVersion() < 0 ? 0 : v.minorVersion()))
        .left(7);
}
