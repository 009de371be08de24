#include "core/IpcServerPorts.h"

#include <QMutex>

namespace {
QMutex s_mutex;
QList<quint16>& list()
{
    static QList<quint16> ports{4930, 5930, 6930, 7930, 8930};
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
