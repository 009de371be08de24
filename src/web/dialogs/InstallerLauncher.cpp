#include "web/dialogs/InstallerLauncher.h"

#include "core/TykSettings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

const char* const InstallerLauncher::DownloadPageKey = "update/downloadPage";

namespace {

class DesktopInstallerLauncher : public InstallerLauncher {
public:
    Outcome launch(const QString& installer) override
    {
#ifdef Q_OS_MACOS
        // The document-opening command mounts the disk image; no shell.
        return QProcess::startDetached(QStringLiteral("/usr/bin/open"), {installer}) ? Started : Failed;
#else
        // A macOS disk image cannot run here: the user gets the page where
        // this desktop's installer is offered.
        Q_UNUSED(installer);
        const QUrl page(TykSettings()
                            .value(QLatin1String(DownloadPageKey), QStringLiteral("https://www.hobbelstane.com/download"))
                            .toString());
        if (!page.isValid() || (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http")))
            return Failed;
        return QDesktopServices::openUrl(page) ? Handed : Failed;
#endif
    }
};

InstallerLauncher* s_launcher = nullptr;

} // namespace

InstallerLauncher* InstallerLauncher::instance()
{
    static DesktopInstallerLauncher desktop;
    return s_launcher ? s_launcher : &desktop;
}

void InstallerLauncher::setInstance(InstallerLauncher* launcher)
{
    s_launcher = launcher;
}
