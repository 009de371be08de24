/*
 * Takes the version text from Qt, but answers the Ventura question from the kernel's release text,
 * whose leading number decides it.
 */
#include "core/SystemVersion.h"

#include <QOperatingSystemVersion>

#include <atomic>

#ifdef Q_OS_MACOS
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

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

bool isVenturaKernelRelease(const char* release)
{
    if (!release)
        return false;
    // "22.1.0" stops at the first dot with major 22 and gives true; "21.6.0" gives false, as does
    // a text without a leading digit. Nine digits at most fit a 32-bit long.
    long major = 0;
    int digits = 0;
    for (const char* p = release; *p >= '0' && *p <= '9' && digits < 9; ++p, ++digits)
        major = major * 10 + (*p - '0');
    return digits > 0 && major >= 22;
}

bool isOSXVentura()
{
    // -1 means not asked yet. Threads that ask together store the same answer, and a failed query
    // is kept as 0.
    static std::atomic<int> cached{-1};
    int answer = cached.load();
    if (answer < 0) {
        answer = 0;
#ifdef Q_OS_MACOS
        char release[256] = {};
        size_t size = sizeof(release) - 1;
        if (sysctlbyname("kern.osrelease", release, &size, nullptr, 0) == 0)
            answer = isVenturaKernelRelease(release) ? 1 : 0;
#endif
        cached.store(answer);
    }
    return answer == 1;
}
