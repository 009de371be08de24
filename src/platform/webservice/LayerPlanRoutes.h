// The layer-planning service of the stand-in, "/genlayers.php": "plan" finds
// the dark connected regions of the sent picture (at most eight, in the
// order of their first pixel, each planned as "region N"); "concept" answers
// the PNG mask of the region its prompt names, at the picture's size. A token
// the stand-in did not issue is refused with "Please sign in".
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

class ServiceState;

class LayerPlanRoutes {
public:
    static const QString Path; // "/genlayers.php"
    static constexpr int MaxRegions = 8;
    // Pixels darker than this are a region's.
    static constexpr int DarkBelow = 128;

    explicit LayerPlanRoutes(ServiceState& state) : m_state(state) {}

    void install(ServiceRoutes& routes);

    // What the service answers, usable on their own: the dark regions of a
    // picture as masks, the plan of them, and one region's concept reply.
    static QList<QImage> darkRegions(const QImage& picture);
    static QJsonObject planReply(const QString& session, int regions);
    static QJsonObject conceptReply(const QImage& mask);

private:
    ServiceReply request(const ServiceCall& call);

    ServiceState& m_state;
    QHash<QString, QList<QImage>> m_sessions;
    unsigned m_serial = 0;
};
