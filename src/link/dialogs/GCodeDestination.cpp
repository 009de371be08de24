/*
 * Picks the folder a save dialog opens in by trying candidates in turn, and keeps the last chosen
 * folder in the settings.
 */
#include "link/dialogs/GCodeDestination.h"

#include "core/TykSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolderKey = QStringLiteral("/compile/gcodeFolder");

bool usable(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString work = QDir::cleanPath(TykSettings::libraryDir() + QStringLiteral("/gcode"));
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The added slash limits the test to the folder and what lies below it: "gcode/a" is refused,
    // a sibling "gcode2" passes.
    return clean != work && !clean.startsWith(work + QLatin1Char('/'));
}

} // namespace

QString GCodeDestination::proposedPath(const QString& boardFile, const QString& name)
{
    QString folder = TykSettings().value(kFolderKey).toString();
    if (!usable(folder))
        folder = boardFile.isEmpty() ? QString() : QFileInfo(boardFile).absolutePath();
    // The board file's folder needs the same test, since it may be gone or lie inside the work
    // folder.
    if (!usable(folder)) {
        folder = TykSettings::projectsDir();
        QDir().mkpath(folder);
    }
    if (!usable(folder))
        folder = QDir::homePath();
    return folder + QLatin1Char('/') + name;
}

void GCodeDestination::remember(const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    TykSettings().setValue(kFolderKey, QFileInfo(chosenFile).absolutePath());
}
