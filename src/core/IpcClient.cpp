#include "core/IpcClient.h"

#include "core/IpcClientSocket.h"
#include "core/IpcServerPorts.h"
#include "core/IpcToken.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>

IpcClient::IpcClient()
{
    for (quint16 port : IpcServerPorts::ports())
        new IpcClientSocket(this, QStringLiteral("127.0.0.1"), port);
    QElapsedTimer clock;
    clock.start();
    while (!chosen && pending > 0 && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    if (chosen)
        qDebug("ipcClient: connected to server on: %s :%u", qPrintable(chosen->peerAddress().toString()),
               unsigned(chosen->peerPort()));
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
