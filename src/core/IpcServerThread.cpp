/*
 * Listens on the first free port of the profile and deals with one connection at a time: run()
 * greets it with a new challenge, serve() collects one line, and a line that IpcRequest::admit()
 * accepts goes to the queue. The sockets live and die on this thread; other threads reach it
 * through the two atomics, one asking it to stop and one telling its port.
 */
#include "core/IpcServerThread.h"

#include "core/IpcRequest.h"
#include "core/IpcRequestQueue.h"
#include "core/IpcServerPorts.h"
#include "core/IpcToken.h"
#include "core/TykSettings.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
const char* const kAddress = "127.0.0.1";
}

IpcServerThread::IpcServerThread(IpcRequestQueue* queue, QObject* parent) : QThread(parent), m_queue(queue) {}

IpcServerThread::~IpcServerThread()
{
    // Qt treats the destruction of a running QThread as fatal, so the thread is stopped before the
    // base class goes.
    stopServer();
}

QString IpcServerThread::getServerTag(bool beta)
{
    // Neither form contains the other, so a client that searches a greeting for its own tag passes
    // over a server of the other line.
    return QStringLiteral("HBserver%1 1.0").arg(beta ? QStringLiteral(" Beta") : QString());
}

QString IpcServerThread::getServerTag()
{
    return getServerTag(TykSettings::isBeta());
}

QString IpcServerThread::getVersion()
{
    // The parenthesis after the tag must stay the last one in a greeting, because clients read the
    // profile and challenge from behind it.
    return QStringLiteral("Hobbelstane %1.%2 (%3)\n").arg(6).arg(0).arg(getServerTag());
}

void IpcServerThread::run()
{
    // The greeting names this profile before the challenge, so that a start
    // of another profile that reaches this port leaves without a word.
    const QByteArray version = getVersion().toLatin1().chopped(1) + ' ' + IpcServerPorts::profileKey();
    QTcpServer server;
    for (quint16 port : IpcServerPorts::ports()) {
        if (server.listen(QHostAddress(QString::fromLatin1(kAddress)), port))
            break;
    }
    // This exit comes before the token is created, so a process that finds no free port leaves the
    // stored token of a running instance alone.
    if (!server.isListening())
        return;
    // Only a process that can read this user's token file may hand requests over.
    const QByteArray token = IpcToken::create();
    if (token.isEmpty()) {
        qDebug("ipcServer: could not store the instance token; running without a server");
        return;
    }
    m_port = server.serverPort();
    qDebug("ipcServer: listening on %s :%u", kAddress, unsigned(server.serverPort()));
    while (!stopRequested) {
        // The short wait lets the loop look at stopRequested about ten times a second while nobody
        // connects.
        if (!server.waitForNewConnection(100))
            continue;
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // A proof made for one connection does not fit the next, since each gets its own
            // challenge.
            const QByteArray challenge = IpcRequest::challenge();
            socket->write(version + ' ' + challenge + '\n');
            socket->flush();
            serve(socket, IpcRequest::proof(token, challenge));
            if (stopRequested)
                break;
        }
    }
    server.close();
    m_port = 0;
    qDebug("ipcServer: server exiting.");
}

void IpcServerThread::serve(QTcpSocket* socket, const QByteArray& expectedProof)
{
    const QByteArray tag(IpcRequest::ClientTag);
    QByteArray text;
    bool complete = false;
    // The second applies to each wait, not to the whole line; a client silent for that long is
    // dropped.
    while (!stopRequested && socket->waitForReadyRead(1000)) {
        text += socket->readAll();
        if (text.size() >= tag.size() && !text.startsWith(tag))
            break; // not our client: drop it at once
        if (text.size() > IpcRequest::MaxLineBytes)
            break;
        if (text.contains('\n')) {
            text.replace("\n", "");
            text.replace("\r", "");
            complete = true;
            break;
        }
    }
    socket->close();
    delete socket;
    if (!complete || stopRequested || text.isEmpty())
        return;
    qDebug("ipcServer: received request: %s", qPrintable(IpcRequest::forLog(text)));
    const QString request = IpcRequest::admit(text, expectedProof);
    if (request.isEmpty()) {
        qDebug("ipcServer: request refused");
        return;
    }
    // enqueue() stores a copy, so the address of a local is enough.
    m_queue->enqueue(&request);
}

void IpcServerThread::stopServer()
{
    if (!isRunning())
        return;
    stopRequested = true;
    if (!wait(200)) {
        terminate();
        wait(10);
    }
}
