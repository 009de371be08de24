// The loopback ports where the first instance of the program listens and
// where a second start looks for it, shared by both sides of this process.
#pragma once

#include <QList>
#include <QtGlobal>

class IpcServerPorts {
public:
    IpcServerPorts() = delete;

    // 4930, 5930, 6930, 7930, 8930, less those where something answered.
    static QList<quint16> ports();
    static void remove(quint16 port);
    // Replaces the list (the tests use free ports of their own).
    static void reset(const QList<quint16>& ports);
};
