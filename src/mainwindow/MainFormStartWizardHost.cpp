#include "mainwindow/MainFormStartWizardHost.h"

#include "core/AccountService.h"
#include "mainwindow/MainFormShell.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "web/NetworkManager.h"

#include <QUrl>

#include <utility>

MainFormStartWizardHost::MainFormStartWizardHost(MainFormShell& window, FileCommands commands)
    : m_window(window)
    , m_commands(std::move(commands))
{
}

QWidget* MainFormStartWizardHost::hostWindow()
{
    return m_window.ribbon();
}

void MainFormStartWizardHost::fileNew()
{
    m_commands.newBoard();
}

void MainFormStartWizardHost::fileOpen()
{
    m_commands.open();
}

bool MainFormStartWizardHost::fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width,
                                       double height)
{
    return m_window.openFile(path, rememberFolder, asTemplate, width, height);
}

QString MainFormStartWizardHost::accountEmail() const
{
    const AccountService* account = AccountService::instance();
    return account ? account->email() : QString();
}

void MainFormStartWizardHost::sendReport(const QUrl& address, const QMap<QString, QVariant>& report)
{
    NetworkManager::instance()->post(address, report, 600, nullptr);
}
