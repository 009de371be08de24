/*
 * Runs the hb-webservice program as a child process and talks to it over HTTP. start() launches
 * it, reads the address it prints and keeps that as the base from which url() builds addresses;
 * the control calls post or fetch JSON there through the static send(). Standard error gathers in
 * one log that outlives a stop, and stop() runs before each start and on destruction.
 */
#include "WebServiceProcess.h"

#include "core/ChildProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

#include <csignal>

#include <unistd.h>

QJsonObject WebServiceProcess::Reply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QByteArray WebServiceProcess::Reply::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

WebServiceProcess::WebServiceProcess(QStringList arguments) : m_arguments(std::move(arguments)) {}

WebServiceProcess::~WebServiceProcess()
{
    stop();
}

QString WebServiceProcess::programPath()
{
    return QStringLiteral(HB_WEBSERVICE_PROGRAM);
}

bool WebServiceProcess::start(const QString& stateFolder)
{
    // One process at a time: an earlier one is ended before its object is replaced. Its log stays,
    // so standardError() spans restarts.
    stop();
    m_error.clear();
    m_stateFolder = stateFolder;
    if (m_stateFolder.isEmpty()) {
        // Kept after stop(), so a test can restart on the same data by passing stateFolder() back
        // in. The folder goes when another private one replaces it or with this object.
        m_ownState = std::make_unique<QTemporaryDir>();
        m_stateFolder = m_ownState->path();
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(programPath());
    // Port 0 lets the system pick a free port, which is why the address must be read from the
    // program's output.
    m_process->setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"),
                                        m_stateFolder} +
                            m_arguments);
    // The stand-in ends with the test program however that ends (a failed
    // check's abort, a sanitizer's halt, a kill).
    ChildProcess::endWithThisProcess(*m_process);
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("hb-webservice did not start: ") + m_process->errorString();
        return false;
    }
    QByteArray line;
    const QDeadlineTimer deadline(15000);
    // The line may arrive in pieces. The 15 seconds cover all of them together, and each wait gets
    // at least 1 ms.
    while (!line.contains('\n') && !deadline.hasExpired()) {
        if (!m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        line += m_process->readAllStandardOutput();
    }
    if (!line.contains('\n')) {
        m_error = QStringLiteral("hb-webservice gave no address: ") +
                  QString::fromLocal8Bit(m_process->readAllStandardError());
        stop();
        return false;
    }
    m_base = QUrl(QString::fromUtf8(line.left(line.indexOf('\n')).trimmed()));
    return m_base.isValid() && m_base.port() > 0;
}

void WebServiceProcess::stop()
{
    if (!m_process)
        return;
    // Read before and after the end, to keep what the program writes while shutting down; the
    // reset below drops the process object and its buffers.
    m_log += m_process->readAllStandardError();
    if (m_process->state() != QProcess::NotRunning) {
        // Stopped by its own process id, nothing broader.
        const qint64 pid = m_process->processId();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        // A program that has not gone 5 seconds after SIGTERM is killed outright.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_log += m_process->readAllStandardError();
    m_process.reset();
}

bool WebServiceProcess::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 WebServiceProcess::processId() const
{
    return running() ? m_process->processId() : 0;
}

QByteArray WebServiceProcess::standardError()
{
    // Reading drains the process's buffer, so the text is added to the log and repeated calls
    // return all of it.
    if (m_process)
        m_log += m_process->readAllStandardError();
    return m_log;
}

QUrl WebServiceProcess::url(const QString& path) const
{
    QUrl u = m_base;
    // The query is split off because setPath would encode the question mark as part of the path:
    // "/a?x=1" becomes path "/a" and query "x=1".
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    u.setPath(q < 0 ? path : path.left(q));
    if (q >= 0)
        u.setQuery(path.mid(q + 1));
    return u;
}

bool WebServiceProcess::script(const QString& path, const QList<QJsonObject>& replies)
{
    QJsonArray list;
    for (const QJsonObject& r : replies)
        list.append(r);
    const QJsonObject body{{QStringLiteral("path"), path}, {QStringLiteral("replies"), list}};
    return send("POST", url(QStringLiteral("/control/script")), QJsonDocument(body).toJson()).status == 200;
}

int WebServiceProcess::count(const QString& path)
{
    const Reply reply = send("GET", url(QStringLiteral("/control/counts")));
    // A path missing from the table gives 0, and so does a request that failed.
    return reply.json().value(QStringLiteral("counts")).toObject().value(path).toInt();
}

bool WebServiceProcess::revoke(const QString& refreshToken)
{
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    return send("POST", url(QStringLiteral("/control/revoke")), QJsonDocument(body).toJson()).status == 200;
}

QJsonObject WebServiceProcess::kept(const QString& name)
{
    QUrl address = url(QStringLiteral("/control/kept"));
    address.setQuery(QStringLiteral("name=") + name);
    return send("GET", address).json();
}

WebServiceProcess::Reply WebServiceProcess::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                                 const QByteArray& contentType, int timeoutMs)
{
    QNetworkAccessManager access;
    QNetworkRequest request(url);
    // A 302 comes back as it is, with its Location header for the caller to read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!body.isEmpty() || method != "GET")
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = access.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Blocks the caller but keeps this thread's events running, so a listener living in the test's
    // own thread can answer the request.
    loop.exec();
    Reply result;
    if (!reply->isFinished()) {
        reply->abort();
        // The status stays 0, which tells a timeout from an HTTP answer.
        result.error = QStringLiteral("timed out");
    } else {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
        // A transfer that broke off after the status line (a reply cut short)
        // has a status and an error.
        if (result.status == 0 || reply->error() == QNetworkReply::RemoteHostClosedError)
            result.error = reply->errorString();
    }
    delete reply;
    return result;
}
