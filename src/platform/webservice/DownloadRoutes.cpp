#include "platform/webservice/DownloadRoutes.h"

#include <QFile>
#include <QRegularExpression>

const QString DownloadRoutes::Prefix = QStringLiteral("/downloads/");

void DownloadRoutes::install(ServiceRoutes& routes)
{
    routes.addPrefix("GET", Prefix, [this](const ServiceCall& call) { return file(call); });
}

ServiceReply DownloadRoutes::file(const ServiceCall& call) const
{
    // One plain file name of the folder: no separators, no hidden files.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]*\\.zip$"));
    const QString name = call.path.mid(Prefix.size());
    if (m_folder.isEmpty() || !safe.match(name).hasMatch())
        return ServiceReply::notFound();
    QFile archive(m_folder + QLatin1Char('/') + name);
    if (!archive.open(QIODevice::ReadOnly))
        return ServiceReply::notFound();
    ServiceReply reply;
    reply.contentType = "application/zip";
    reply.body = archive.readAll();
    return reply;
}
