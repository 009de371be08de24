/*
 * Derives a short list of ports from the user id and the token folder, and keeps this process's
 * copy of it behind a mutex. Processes with the same user and folder arrive at the same list
 * without any exchange.
 */
#include "core/IpcServerPorts.h"

#include "core/IpcToken.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <unistd.h>

namespace {
constexpr int kFirstPort = 20000;
constexpr int kRange = 10000;
constexpr int kStep = 2000;
constexpr int kCount = 5;

QMutex s_mutex;
QList<quint16>& list()
{
    // Built on first use while the caller holds s_mutex, so profileKey() and portsFor() must not
    // take that mutex themselves: the first call would block forever.
    static QList<quint16> ports = IpcServerPorts::portsFor(IpcServerPorts::profileKey());
    return ports;
}
} // namespace

QList<quint16> IpcServerPorts::ports()
{
    QMutexLocker lock(&s_mutex);
    return list();
}

void IpcServerPorts::remove(quint16 port)
{
    QMutexLocker lock(&s_mutex);
    list().removeAll(port);
}

void IpcServerPorts::reset(const QList<quint16>& ports)
{
    QMutexLocker lock(&s_mutex);
    list() = ports;
}

QByteArray IpcServerPorts::profileKey()
{
    return profileKeyOf(unsigned(::getuid()), QFileInfo(IpcToken::path()).absolutePath());
}

QByteArray IpcServerPorts::profileKeyOf(unsigned userId, const QString& tokenFolder)
{
    // The folder as it really is, so that two spellings of one profile
    // (a link, a trailing slash) meet on the same ports.
    const QString canonical = QFileInfo(tokenFolder).canonicalFilePath();
    const QString folder = QDir::cleanPath(canonical.isEmpty() ? tokenFolder : canonical);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArray::number(userId));
    // The zero byte keeps the two parts distinct; without it, user 1 with folder "2x" and user 12
    // with folder "x" would give the same digest.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(QFile::encodeName(folder));
    return digest.result().left(8).toHex();
}

QList<quint16> IpcServerPorts::portsFor(const QByteArray& key)
{
    bool ok = false;
    const quint64 value = key.left(8).toULongLong(&ok, 16);
    // Leading digits "0000270f" are 9999, which gives the ports 29999, 21999, 23999, 25999 and
    // 27999.
    const int offset = int((ok ? value : 0) % kRange);
    QList<quint16> ports;
    for (int k = 0; k < kCount; ++k)
        ports << quint16(kFirstPort + (offset + k * kStep) % kRange);
    return ports;
}
