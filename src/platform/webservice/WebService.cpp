#include "platform/webservice/WebService.h"

#include "platform/webservice/DemoUpdates.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    default:
        return "OTHER";
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Paths and statuses only: bodies and queries carry logins, codes and tokens.
void logLine(const ServiceCall& call, int status)
{
    std::fprintf(stderr, "hb-webservice: %s %s -> %d\n", call.method.constData(), qPrintable(call.path), status);
    std::fflush(stderr);
}

} // namespace

WebService::WebService(const Options& options, QObject* parent)
    : QAbstractHttpServer(parent), m_options(options), m_state(options.stateFolder), m_identity(m_state),
      m_accounts(m_state, m_identity), m_fonts(options.fontFolder, [this] { return m_base; }),
      m_downloads(options.downloadsFolder), m_genPattern(m_state, [this] { return m_base; }), m_layerPlan(m_state),
      m_assistant(m_state), m_updates(options.downloadsFolder),
      m_store(options.downloadsFolder, [this] { return m_base; }),
      m_templateStore(m_state, options.downloadsFolder, [this] { return m_base; }), m_news(m_state),
      m_svgCatalog([this] { return m_base; })
{
    m_updates.install(m_routes);
    m_store.install(m_routes);
    m_templateStore.install(m_routes);
    m_genPattern.install(m_routes);
    m_layerPlan.install(m_routes);
    m_assistant.install(m_routes);
    m_fonts.install(m_routes);
    m_downloads.install(m_routes);
    m_accounts.setCatalogue([this] { return m_store.catalogue(); });
    m_accounts.install(m_routes);
    m_identity.install(m_routes);
    m_news.install(m_routes);
    m_svgCatalog.install(m_routes);
    m_support.install(m_routes);
    if (options.testControl) {
        m_control = std::make_unique<ServiceControl>(&m_identity, &m_state);
        m_control->install(m_routes);
    }
}

WebService::~WebService() = default;

bool WebService::start(QString* error)
{
    const QHostAddress address(m_options.address);
    if (address.isNull() || !address.isLoopback()) {
        *error = QStringLiteral("refusing to listen on %1: the stand-in answers on a loopback address only")
                     .arg(m_options.address);
        return false;
    }
    if (!m_state.open(error))
        return false;
    if (m_options.demoAccount && !m_accounts.seedDemoAccount()) {
        *error = QStringLiteral("cannot store the demo account");
        return false;
    }
    if (m_options.demoAccount && !m_options.stateFolder.isEmpty()) {
        const QString demo = m_options.stateFolder + QStringLiteral("/demo-downloads");
        if (!DemoUpdates::write(demo)) {
            *error = QStringLiteral("cannot write the demo updates");
            return false;
        }
        m_updates.setDemoFolder(demo);
    }
    const quint16 port = listen(address, m_options.port);
    if (port == 0) {
        *error = QStringLiteral("cannot listen on %1 port %2").arg(m_options.address).arg(m_options.port);
        return false;
    }
    m_base.setScheme(QStringLiteral("http"));
    m_base.setHost(address.toString());
    m_base.setPort(port);
    return true;
}

bool WebService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    ServiceCall call;
    call.method = methodName(request.method());
    call.path = request.url().path();
    call.rawPath = request.url().path(QUrl::FullyEncoded);
    call.query = request.query();
    call.body = request.body();
    call.headers = request.headers();

    const bool controlPath = call.path.startsWith(ServiceControl::Prefix);
    ServiceControl::Scripted scripted;
    bool isScripted = false;
    if (m_control && !controlPath) {
        m_control->count(call.path);
        isScripted = m_control->take(call.path, &scripted);
    }
    if (!isScripted || scripted.delayMs == 0) {
        ServiceReply reply;
        if (isScripted && scripted.status != 0)
            reply = {scripted.status, scripted.contentType, scripted.body, scripted.headers, false, false};
        else
            reply = answer(call);
        reply.noLength = isScripted && scripted.noLength;
        reply.cutShort = isScripted && scripted.cutShort;
        reply.declaredLength = isScripted ? scripted.declaredLength : 0;
        send(socket, call, reply);
        return true;
    }
    // A delayed reply: the client may give up and close meanwhile.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(scripted.delayMs, this, [this, guard, call, scripted] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            logLine(call, 0);
            return;
        }
        ServiceReply reply = scripted.status != 0 ? ServiceReply{scripted.status, scripted.contentType,
                                                                 scripted.body,   scripted.headers,
                                                                 false,           false}
                                                  : answer(call);
        reply.noLength = scripted.noLength;
        reply.cutShort = scripted.cutShort;
        reply.declaredLength = scripted.declaredLength;
        send(guard, call, reply);
    });
    return true;
}

void WebService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    handleRequest(request, socket);
}

ServiceReply WebService::answer(const ServiceCall& call)
{
    if (const ServiceHandler* handler = m_routes.find(call.method, call.path))
        return (*handler)(call);
    if (m_routes.hasPath(call.path)) {
        ServiceReply reply = ServiceReply::notFound();
        reply.status = 405;
        reply.body = "method not allowed";
        return reply;
    }
    return ServiceReply::notFound();
}

void WebService::send(QTcpSocket* socket, const ServiceCall& call, const ServiceReply& reply)
{
    logLine(call, reply.status);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // Without a length the body ends where the connection closes; a reply cut
    // short promises more than it sends before the close.
    if (reply.cutShort) {
        const qint64 declared =
            reply.declaredLength > reply.body.size() ? reply.declaredLength : 2 * qint64(reply.body.size()) + 64;
        head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
    } else if (!reply.noLength) {
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    head += "Cache-Control: no-store\r\n";
    for (const auto& header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    // One request per connection keeps delayed replies simple.
    head += "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}
