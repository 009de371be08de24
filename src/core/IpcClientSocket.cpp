/*
 * Tries one port for a second start and decides from the greeting whether the server there belongs
 * to the same profile. Each attempt raises the client's pending count, gathers text up to a line
 * feed, then either stands as the client's chosen socket or retires. Once the count is lowered,
 * progress() tells the client about the new state.
 */
#include "core/IpcClientSocket.h"

#include "core/IpcClient.h"
#include "core/IpcRequest.h"
#include "core/IpcServerPorts.h"
#include "core/IpcServerThread.h"

IpcClientSocket::IpcClientSocket(IpcClient* client, const QString& address, quint16 port_)
    : QTcpSocket(client), port(port_), m_client(client)
{
    connect(this, &QTcpSocket::connected, this, &IpcClientSocket::onConnected);
    connect(this, &QTcpSocket::readyRead, this, &IpcClientSocket::onReadyRead);
    connect(this, &QTcpSocket::disconnected, this, &IpcClientSocket::connectionClosed);
    connect(this, &QTcpSocket::bytesWritten, this, &IpcClientSocket::onBytesWritten);
    connect(this, &QTcpSocket::errorOccurred, this, &IpcClientSocket::socketError);
    ++m_client->pending;
    connectToHost(address, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

IpcClientSocket::~IpcClientSocket()
{
    // The socket base closes the connection as it goes and signals it; by
    // then this part is gone, so its slots must not hear it.
    disconnect(this, nullptr, this, nullptr);
    if (m_client->pending > 0)
        --m_client->pending;
    m_client->progress();
}

void IpcClientSocket::onConnected()
{
    // Something listens here, whatever its greeting turns out to be, so ports() stops offering
    // this port within the process.
    IpcServerPorts::remove(port);
}

void IpcClientSocket::onReadyRead()
{
    for (;;) {
        const QByteArray piece = read(2047);
        if (piece.isEmpty())
            break;
        received += QString::fromUtf8(piece);
    }
    // A greeting may arrive in several pieces; nothing is judged before its line feed.
    if (!received.contains(QLatin1Char('\n')))
        return;
    if (!received.contains(IpcServerThread::getServerTag()) ||
        IpcRequest::profileOf(received) != IpcServerPorts::profileKey()) {
        retire();
        return;
    }
    received.remove(QLatin1Char('\n'));
    if (!m_client->chosen)
        m_client->chosen = this;
    if (m_client->pending > 0)
        --m_client->pending;
    m_client->progress();
}

void IpcClientSocket::connectionClosed()
{
    if (m_client->chosen != this)
        retire();
}

void IpcClientSocket::socketError(QAbstractSocket::SocketError)
{
    if (m_client->chosen == this)
        return; // the chosen socket reports its own write failure
    retire();
}

void IpcClientSocket::onBytesWritten(qint64) {}

void IpcClientSocket::retire()
{
    // abort() can emit disconnected, which would lead back here through connectionClosed().
    // Deletion waits for the event loop because retire() runs inside the socket's own signals.
    disconnect(this, nullptr, this, nullptr);
    abort();
    deleteLater();
}
