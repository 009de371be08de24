// The loopback ports where the first instance of the program listens and
// where a second start looks for it, shared by both sides of this process.
// They belong to one user and one profile: a start of another profile, or of
// another user, looks on other ports and never hands its files to this one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class IpcServerPorts {
public:
    IpcServerPorts() = delete;

    // The five ports of this process's profile (portsFor(profileKey())), less
    // those where something answered.
    static QList<quint16> ports();
    static void remove(quint16 port);
    // Replaces the list (the tests use free ports of their own).
    static void reset(const QList<quint16>& ports);

    // What names this user's profile on the link: 16 hex digits of a digest
    // of the user id and the folder that holds the instance token (the
    // runtime folder). The server's greeting carries it; a client talks only
    // to a server that names its own.
    static QByteArray profileKey();
    static QByteArray profileKeyOf(unsigned userId, const QString& tokenFolder);
    // Five distinct ports from 20000 to 29999 picked by the key, 2000 apart
    // (modulo the range): below the kernel's ephemeral ports, above the X
    // servers' 6000 + display.
    static QList<quint16> portsFor(const QByteArray& key);
};
