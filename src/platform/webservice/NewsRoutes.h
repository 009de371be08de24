// The news service of the stand-in, "/api.php/Article": the current article
// (a banner picture, an HTML body and one action), nothing newer for a caller
// that saw it already, and the readers' reactions recorded by account.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QString>

class ServiceState;

class NewsRoutes {
public:
    static const QString Path;     // "/api.php/Article"
    static const QString Document; // "news": the recorded reactions and the last request
    static constexpr int CurrentId = 14;

    explicit NewsRoutes(ServiceState& state) : m_state(state) {}

    void install(ServiceRoutes& routes);

    // The banner picture (a PNG of wood stripes, drawn by a script of ours).
    static QByteArray bannerBase64();

private:
    ServiceReply request(const ServiceCall& call);

    ServiceState& m_state;
};
