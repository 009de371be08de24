#include "mainwindow/MainFormStartWizardHost.h"

#include "core/AccountService.h"
#include "mainwindow/MainFormShell.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "web/NetworkManager.h"
#include "widgets/StartWizard.h"

#include <QEvent>
#include <QUrl>

#include <utility>

namespace {

// Keeps the start screen (its parent) centred in the window it watches:
// each resize of the window places it before the window lays itself out.
class StartScreenCentring : public QObject {
public:
    explicit StartScreenCentring(StartWizard* screen) : QObject(screen), m_screen(screen) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            if (auto* window = qobject_cast<QWidget*>(watched)) {
                const QSize picture = m_screen->pictureSize();
                m_screen->setGeometry((window->width() - picture.width()) / 2,
                                      (window->height() - picture.height()) / 2, picture.width() + 10,
                                      picture.height() + 40);
            }
        }
        return false;
    }

private:
    StartWizard* m_screen;
};

} // namespace

MainFormStartWizardHost::MainFormStartWizardHost(MainFormShell& window, FileCommands commands)
    : m_window(window)
    , m_commands(std::move(commands))
{
}

void MainFormStartWizardHost::makeStartScreen()
{
    RibbonMainWindow* window = m_window.ribbon();
    m_startWizard = new StartWizard(this, window, "startWizard", Qt::FramelessWindowHint);
    window->installEventFilter(new StartScreenCentring(m_startWizard));
}

StartWizard* MainFormStartWizardHost::startWizard() const
{
    return m_startWizard;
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
