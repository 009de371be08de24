// The local stand-in of the maker's web services: an HTTP/1.1 server on the
// loopback interface that answers the account service, the identity provider,
// the web font service, the download site, the AI relief service, the update
// service, the news service, the pattern service's downloads, lookups and
// searches and, for tests, the control path. Each service adds its routes from its own file.
#pragma once

#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/AssistantRoutes.h"
#include "platform/webservice/DownloadRoutes.h"
#include "platform/webservice/FontRoutes.h"
#include "platform/webservice/GenPatternRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "platform/webservice/LayerPlanRoutes.h"
#include "platform/webservice/NewsRoutes.h"
#include "platform/webservice/SupportRoutes.h"
#include "platform/webservice/ServiceControl.h"
#include "platform/webservice/ServiceRoute.h"
#include "platform/webservice/ServiceState.h"
#include "platform/webservice/StoreRoutes.h"
#include "platform/webservice/SvgCatalogRoutes.h"
#include "platform/webservice/TemplateStoreRoutes.h"
#include "platform/webservice/UpdateRoutes.h"

#include <QAbstractHttpServer>
#include <QUrl>

#include <memory>

class WebService : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Options {
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 0; // 0: a free port
        QString stateFolder;
        bool demoAccount = false;
        bool testControl = false;
        QString fontFolder = QStringLiteral("/usr/share/fonts"); // served by the web font routes
        QString downloadsFolder; // archives of the download site; none when empty
    };

    explicit WebService(const Options& options, QObject* parent = nullptr);
    ~WebService() override;

    // Refuses any address but a loopback one; false with the reason.
    bool start(QString* error);
    // "http://127.0.0.1:PORT" once started.
    QUrl baseUrl() const { return m_base; }

    ServiceRoutes& routes() { return m_routes; }
    AccountRoutes& accounts() { return m_accounts; }
    IdentityRoutes& identity() { return m_identity; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    ServiceReply answer(const ServiceCall& call);
    void send(QTcpSocket* socket, const ServiceCall& call, const ServiceReply& reply);

    Options m_options;
    QUrl m_base;
    ServiceState m_state;
    ServiceRoutes m_routes;
    IdentityRoutes m_identity;
    AccountRoutes m_accounts;
    FontRoutes m_fonts;
    DownloadRoutes m_downloads;
    GenPatternRoutes m_genPattern;
    LayerPlanRoutes m_layerPlan;
    AssistantRoutes m_assistant;
    UpdateRoutes m_updates;
    StoreRoutes m_store;
    TemplateStoreRoutes m_templateStore;
    NewsRoutes m_news;
    SupportRoutes m_support;
    SvgCatalogRoutes m_svgCatalog;
    std::unique_ptr<ServiceControl> m_control;
};
