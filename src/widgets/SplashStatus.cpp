// Start-up checkpoints and their progress texts.
#include "widgets/SplashStatus.h"

#include "widgets/Splash.h"

#include <QCoreApplication>
#include <QMap>

namespace {

const QMap<int, QString>& texts()
{
    static const QMap<int, QString> map{
        {SplashCreatingMainWindow, QStringLiteral("Creating main window")},
        {SplashConvertingPatterns, QStringLiteral("Converting patterns...")},
        {SplashScanningPatterns, QStringLiteral("Scanning patterns...")},
        {SplashLoginError, QStringLiteral("Login error...")},
    };
    return map;
}

} // namespace

QString SplashStatus::checkpointText(SplashCheckpointEnum checkpoint)
{
    return texts().value(int(checkpoint), QStringLiteral("Loading..."));
}

void SplashStatus::updateCheckpoint(SplashCheckpointEnum checkpoint, unsigned char percent)
{
    Splash* splash = Splash::_pInstance;
    if (!splash)
        return;
    splash->setProgress(checkpointText(checkpoint), percent);
    if (checkpoint == SplashLoginError)
        splash->retryLogin();
}
