#include "app/ProgramUpdatesAdapter.h"

#include "mainwindow/HelpController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/providers/ProgramUpdateProvider.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/DownloadProgress.h"
#include "web/dialogs/News.h"

#include <QHash>

namespace {

// Hands one download's reports to the window's listener; gone after the end.
class Forwarder : public DownloadProgress {
public:
    Forwarder(ProgramUpdateProvider::Listener* listener,
              QHash<ProgramUpdateProvider::Listener*, Forwarder*>* table)
        : m_listener(listener), m_table(table)
    {}
    void progress(int received, int expected) override { m_listener->progress(received, expected); }
    void complete(DownloadManager::DLTypeEnum, QString, QString file) override
    {
        ProgramUpdateProvider::Listener* listener = m_listener;
        m_table->remove(listener);
        delete this;
        listener->complete(file);
    }

private:
    ProgramUpdateProvider::Listener* m_listener;
    QHash<ProgramUpdateProvider::Listener*, Forwarder*>* m_table;
};

class DownloadUpdates : public ProgramUpdateProvider {
public:
    void showNewsCheck(QWidget* window) override { new News(false, window); }
    void autoUpdate() override { DownloadManager::getInstance()->autoUpdate(); }
    QStringList listedInstallers() override
    {
        return DownloadManager::getInstance()->getUpdateList(DownloadManager::Plankwise);
    }
    QStringList downloadedInstallers() override
    {
        return DownloadManager::getInstance()->getFileList(DownloadManager::Plankwise);
    }
    void downloadInstaller(const QString& version, Listener* listener) override
    {
        withdraw(listener);
        auto* forwarder = new Forwarder(listener, &m_forwarders);
        m_forwarders.insert(listener, forwarder);
        DownloadManager::getInstance()->downloadFile(DownloadManager::Plankwise, version, forwarder);
    }
    void withdraw(Listener* listener) override { delete m_forwarders.take(listener); }
    bool openInstaller(const QString& file) override
    {
        return DownloadManager::getInstance()->open(DownloadManager::Plankwise, file);
    }

private:
    QHash<Listener*, Forwarder*> m_forwarders;
};

} // namespace

namespace ProgramUpdatesAdapter {

void install(MainForm* form)
{
    static DownloadUpdates updates;
    ProgramUpdateProvider::setInstance(&updates);
    if (form)
        QObject::connect(DownloadManager::getInstance(), &DownloadManager::installUpdateRequested, &form->help(),
                         &HelpController::launchUpdate, Qt::UniqueConnection);
}

} // namespace ProgramUpdatesAdapter
