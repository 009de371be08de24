// What the program brings up to date by itself shortly after start: the
// older line's firmware, the offer of a newer installer, newer release
// notes fetched for later, and the running version's release notes shown
// once. Every request is silent: an unreachable service just finds nothing.
#include "web/dialogs/DownloadManager.h"

#include "core/TykSettings.h"
#include "core/Version.h"
#include "core/dialogs/TykMessageBox.h"

#include <QApplication>

const char* const DownloadManager::ReleaseNotesSeenKey = "plankwise/releaseNotesSeen";

void DownloadManager::autoUpdate()
{
    const QList<QString> running = extractVersion(QLatin1String(Version::fullVersionOrEmpty()));
    // The older line's firmware: the newest listed, wherever the service
    // lists it, and only when it is newer than the stored image.
    // A library that held none gets its first image quietly: nothing was
    // updated, and a user without a machine has nothing to do about it.
    QList<QString> latest;
    const QList<QString> stored = getDefault(MWM);
    if (latestAvailable(Firmware, 3, latest) && !isCurrent(MWM, stored, latest)) {
        const QString file = downloadFile(Firmware, listedName(Firmware, latest), nullptr);
        if (!file.isEmpty() && open(Firmware, file) && !stored.isEmpty())
            TykMessageBox::information(QApplication::focusWidget(), 87,
                                       formatVersion(latest, QLatin1Char('.')), QString());
    }
    QList<QString> newest;
    if (checkForUpdate(Plankwise, 6, newest, false) && vercmp(newest, running) == 1)
        _setUpdateAvailable(true);
    // Newer release notes lie in their folder for later reading.
    if (checkForUpdate(Readme, 6, newest, false) && vercmp(newest, running) == 1)
        downloadFile(Readme, getUpdateList(Readme).value(0), nullptr);
}

void DownloadManager::showReleaseNotesOnce()
{
    const QString running = QLatin1String(Version::fullVersionOrEmpty());
    if (TykSettings().value(QLatin1String(ReleaseNotesSeenKey)).toString() == running)
        return;
    QList<QString> unused;
    checkForUpdate(Readme, 6, unused, false);
    const QList<QString> wanted = running.split(QLatin1Char('.')).mid(0, 3);
    const QStringList listed = getUpdateList(Readme);
    QString match;
    for (const QString& text : listed) {
        // "6.000.00055,beta": the channel after the parts does not matter.
        if (text.section(QLatin1Char(','), 0, 0).split(QLatin1Char('.')).mid(0, 3) == wanted) {
            match = text;
            break;
        }
    }
    if (match.isEmpty()) {
        qDebug("release notes: no match for %s among %d listed", qPrintable(running), int(listed.size()));
        return;
    }
    const QString file = downloadFile(Readme, match, nullptr);
    if (file.isEmpty()) {
        qDebug("release notes: download failed for %s", qPrintable(match));
        return;
    }
    if (!open(Readme, file)) {
        qDebug("release notes: could not open %s", qPrintable(file));
        return;
    }
    TykSettings settings;
    settings.setValue(QLatin1String(ReleaseNotesSeenKey), running);
}
