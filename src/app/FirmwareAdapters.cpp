#include "app/FirmwareAdapters.h"

#include "app/FirmwareServer.h"
#include "link/CardFileSources.h"
#include "web/dialogs/DownloadManager.h"

namespace {

DownloadManager::FWTypeEnum fwType(FirmwareStore::Kind kind)
{
    return DownloadManager::FWTypeEnum(kind);
}

class DownloadFirmwareStore : public FirmwareStore {
public:
    QStringList defaultVersion(Kind kind) override
    {
        return DownloadManager::getInstance()->getDefault(fwType(kind));
    }
    QString path(Kind kind, const QString& name) override
    {
        return DownloadManager::getInstance()->path(fwType(kind), name);
    }
    bool ensureLatestFirmware(int item, Kind kind, QWidget* parent) override
    {
        return DownloadManager::getInstance()->ensureLatestFirmware(item, fwType(kind), parent);
    }
};

class DownloadFirmwareServer : public FirmwareServer {
public:
    QStringList latestAvailable(int major, int downloadType) override
    {
        QList<QString> latest;
        if (downloadType < DownloadManager::Firmware || downloadType > DownloadManager::Readme ||
            !DownloadManager::getInstance()->latestAvailable(DownloadManager::DLTypeEnum(downloadType), major,
                                                             latest))
            return {};
        return latest;
    }
};

} // namespace

namespace FirmwareAdapters {

void install()
{
    static DownloadFirmwareStore store;
    static DownloadFirmwareServer server;
    FirmwareStore::setInstance(&store);
    FirmwareServer::setInstance(&server);
}

} // namespace FirmwareAdapters
