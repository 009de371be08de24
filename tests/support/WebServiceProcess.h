// Starts the local stand-in of the maker's web services (hb-webservice) for
// one test: on a free loopback port, with a private state folder, stopped by
// its process id when the fixture goes, and ended by the kernel when the test
// program dies without stopping it. Also a small blocking HTTP client for
// the tests' own requests and the stand-in's control path.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QProcess;

class WebServiceProcess {
public:
    struct Reply {
        int status = 0; // 0: no reply (refused, timed out)
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QString error;

        QJsonObject json() const;
        QByteArray header(const QByteArray& name) const;
    };

    // `arguments` follow the address and state options; by default the demo
    // account and the control path are on.
    explicit WebServiceProcess(QStringList arguments = {QStringLiteral("--demo-account"),
                                                        QStringLiteral("--test-control")});
    ~WebServiceProcess();

    // Starts the program on the state folder (a private one when empty) and
    // waits for its address line; false with the reason in error().
    bool start(const QString& stateFolder = QString());
    void stop();
    bool running() const;
    // The running stand-in's process id; 0 when none runs.
    qint64 processId() const;
    QString error() const { return m_error; }
    QString stateFolder() const { return m_stateFolder; }
    // Everything the program wrote to standard error so far.
    QByteArray standardError();

    QUrl base() const { return m_base; }
    QUrl url(const QString& path) const;

    // Control path: the next replies of `path` ({"status", "body", "delay"}),
    // the per-path request counts, and the revocation of a refresh token.
    bool script(const QString& path, const QList<QJsonObject>& replies);
    int count(const QString& path);
    bool revoke(const QString& refreshToken);
    // What a route kept of its last request ("publish-received", "writing-assist").
    QJsonObject kept(const QString& name);

    static Reply send(const QByteArray& method, const QUrl& url, const QByteArray& body = QByteArray(),
                      const QByteArray& contentType = "application/json", int timeoutMs = 10000);
    static QString programPath();

private:
    QStringList m_arguments;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_ownState;
    QString m_stateFolder;
    QUrl m_base;
    QString m_error;
    QByteArray m_log;
};
