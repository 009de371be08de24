// The maker's download site in the stand-in: "/downloads/NAME.zip" serves the
// archive NAME.zip from a folder (by default the one where the build packs the
// basic pattern library).
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QString>

class DownloadRoutes {
public:
    static const QString Prefix; // "/downloads/"

    explicit DownloadRoutes(QString folder) : m_folder(std::move(folder)) {}

    void install(ServiceRoutes& routes);

private:
    ServiceReply file(const ServiceCall& call) const;

    QString m_folder;
};
