// A small HTTP/1.1 server on 127.0.0.1 that the web tests start themselves:
// each path gets a scripted answer, and the last request is kept for checks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool silent = false; // never answers
        int trickleMs = 0;   // sends the body a byte at a time, this far apart
    };

    TestHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path) const;
    void answer(const QString& path, const Answer& a) { m_answers[path] = a; }

    // The last complete request: its request line, headers (lower-case
    // names) and body.
    QByteArray lastRequestLine;
    QMap<QByteArray, QByteArray> lastHeaders;
    QByteArray lastBody;
    int requests = 0;

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QMap<QString, Answer> m_answers;
};
