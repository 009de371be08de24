// The control path of a stand-in started for tests: scripted replies per
// path (status, body, delay), request counts per path, and the revocation of
// a refresh token, and what a route kept of the last request it took (the
// documents "publish-received" and "writing-assist", never credentials).
// Absent unless the program is started with --test-control.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QHash>
#include <QList>

class IdentityRoutes;
class ServiceState;

class ServiceControl {
public:
    struct Scripted {
        int status = 0; // 0: the route's own reply, after the delay
        QByteArray contentType = "application/json";
        QByteArray body;
        int delayMs = 0;
        bool noLength = false;
        bool cutShort = false;
        qint64 declaredLength = 0;
        QList<QPair<QByteArray, QByteArray>> headers; // of a scripted status
    };

    explicit ServiceControl(IdentityRoutes* identity, ServiceState* state = nullptr)
        : m_identity(identity), m_state(state)
    {
    }

    void install(ServiceRoutes& routes);

    // Counts the request and hands out the next scripted reply of the path,
    // if one is waiting.
    bool take(const QString& path, Scripted* scripted);
    void count(const QString& path) { ++m_counts[path]; }

    static const QString Prefix; // "/control/"

private:
    ServiceReply script(const ServiceCall& call);
    ServiceReply counts(const ServiceCall& call) const;
    ServiceReply reset(const ServiceCall& call);
    ServiceReply revoke(const ServiceCall& call);
    ServiceReply kept(const ServiceCall& call) const;

    IdentityRoutes* m_identity;
    ServiceState* m_state;
    QHash<QString, QList<Scripted>> m_scripts;
    QHash<QString, int> m_counts;
};
