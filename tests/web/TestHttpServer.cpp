/*
 * Accepts loopback connections, gathers each request until it is whole, records it and writes the
 * answer scripted for its path. All of it runs from Qt signals, so a test gets no reply unless its
 * event loop is running. Unfinished input is kept per socket, while the last request and the
 * counter are shared by all connections, a later request overwriting an earlier one.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        }
    });
}

QUrl TestHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpServer::serve(QTcpSocket* s)
{
    // A request may arrive in pieces, so the bytes so far stay on the socket and are parsed again
    // from the start at each readyRead.
    QByteArray buf = s->property("buf").toByteArray() + s->readAll();
    s->setProperty("buf", buf);
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    QMap<QByteArray, QByteArray> headers;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const int length = headers.value("content-length", "0").toInt();
    // The 4 is the blank line's length: with end at 100 and a content length of 20, the request is
    // whole at 124 bytes.
    if (buf.size() < end + 4 + length)
        return;
    // Later bytes on this connection must not serve and count the same request again.
    disconnect(s, &QTcpSocket::readyRead, this, nullptr);
    lastRequestLine = lines[0].trimmed();
    lastHeaders = headers;
    lastBody = buf.mid(end + 4, length);
    ++requests;

    const QList<QByteArray> parts = lastRequestLine.split(' ');
    // Answers are looked up without the query, so "/check.php?channel=beta" finds the one stored
    // for "/check.php".
    const QString path = QUrl(QString::fromLatin1(parts.value(1))).path();
    const Answer a = m_answers.value(path, Answer{404, {}, "no such page", false, 0});
    // The request is already recorded and counted; the socket stays open, so the client is left
    // waiting.
    if (a.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " Scripted\r\n";
    for (const auto& h : a.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n";
    s->write(head);
    if (a.trickleMs <= 0) {
        s->write(a.body);
        s->disconnectFromHost();
        return;
    }
    auto* timer = new QTimer(s);
    auto sent = std::make_shared<int>(0);
    // The body is copied because the answer is a local that is gone by the first tick. Eight bytes
    // at 300 ms leave between 300 and 2400 ms, and the tick after that closes the connection.
    connect(timer, &QTimer::timeout, s, [s, timer, sent, body = a.body] {
        if (*sent >= body.size()) {
            timer->stop();
            s->disconnectFromHost();
            return;
        }
        s->write(body.mid(*sent, 1));
        ++*sent;
    });
    timer->start(a.trickleMs);
}
