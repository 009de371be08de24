#include "core/IpcClient.h"

#include "core/IpcClientSocket.h"
#include "core/IpcServerPorts.h"
#include "core/IpcToken.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

IpcClient::IpcClient()
{
    for (quint16 port : IpcServerPorts::ports())
        new IpcClientSocket(this, QStringLiteral("127.0.0.1"), port);
    // Sleeps until a socket settles the question or the time is up: a loop of
    // timed processEvents returns at once when nothing is pending and so held
    // a core for the whole wait. The loop also deletes the sockets that gave
    // up (their count goes down as they go), so no answer at all ends the
    // wait as soon as the last attempt fails.
    if (!settled()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(3000);
        m_waiting = &loop;
        loop.exec();
        m_waiting = nullptr;
    }
    if (chosen)
        qDebug("ipcClient: connected to server on: %s :%u", qPrintable(chosen->peerAddress().toString()),
               unsigned(chosen->peerPort()));
}

bool IpcClient::settled() const
{
    return chosen || pending <= 0;
}

void IpcClient::progress()
{
    if (m_waiting && settled())
        m_waiting->quit();
}

IpcClient::~IpcClient()
{
    qDeleteAll(findChildren<IpcClientSocket*>(Qt::FindDirectChildrenOnly));
}

bool IpcClient::sendLine(const QByteArray& line)
{
    if (!chosen)
        return false;
    const qint64 written = chosen->write(line);
    chosen->flush();
    while (chosen && chosen->bytesToWrite() > 0 && chosen->waitForBytesWritten(1000)) {
    }
    const bool ok = written == line.size() && chosen && chosen->bytesToWrite() == 0;
    if (chosen)
        chosen->close();
    return ok;
}

bool IpcClient::sendOpenRequest(IpcRequestMode mode, QList<QString>& paths)
{
    if (!chosen)
        return false;
    const QByteArray proof = IpcRequest::proof(IpcToken::read(), IpcRequest::challengeOf(chosen->received));
    if (proof.isEmpty())
        return false;
    return sendLine(IpcRequest::openLine(proof, mode, paths));
}

bool IpcClient::sendRequest(const QString& command)
{
    if (!chosen)
        return false;
    const QByteArray proof = IpcRequest::proof(IpcToken::read(), IpcRequest::challengeOf(chosen->received));
    if (proof.isEmpty())
        return false;
    return sendLine(IpcRequest::commandLine(proof, command));
}
