/*
 * Detects a previous run that ended without a clean exit and prepares its logs for upload.
 * checkAndArm() takes a marker whose process is gone as a crash and then writes this process's own
 * marker, which markCleanExit() must remove or the next start reports a crash. gatherLogFiles()
 * copies the log tails into a temporary folder, uploadForm() joins them with the account fields,
 * and removeStagingFolder() deletes the folder once the copies are done with.
 */
#include "core/CrashReporter.h"

#include "core/Log.h"
#include "core/TykSettings.h"
#include "core/Version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// The staging folders this process made; only these are ever removed.
QSet<QString> s_staging;

QString ownExecutableName()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

// The last `limit` bytes of `from` into `to`; false when nothing was copied.
bool copyTail(const QString& from, const QString& to, qint64 limit)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly) || in.size() <= 0)
        return false;
    // A limit of 0 copies the whole file; with a limit of 300, a file of 1000 bytes is read from
    // offset 700.
    if (limit > 0 && in.size() > limit && !in.seek(in.size() - limit))
        return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    char block[65536];
    for (;;) {
        const qint64 n = in.read(block, sizeof block);
        if (n < 0) {
            // A partial copy is removed, so a file that gets listed was read to its end.
            out.remove();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(block, n) != n) {
            out.remove();
            return false;
        }
    }
    return true;
}

QString newestSystemCrashReport()
{
    const QDir reports(QDir::homePath() + QStringLiteral("/Library/Logs/DiagnosticReports"));
    const QFileInfoList found =
        reports.entryInfoList({QStringLiteral("Plankwise*.ips"), QStringLiteral("Plankwise*.crash"),
                               QStringLiteral("gui*.ips"), QStringLiteral("gui*.crash")},
                              QDir::Files, QDir::Time);
    // The list is sorted newest first, and it is empty where the folder does not exist.
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}

} // namespace

QString CrashReporter::markerPath()
{
    return TykSettings::libraryDir() + QStringLiteral("/running.lock");
}

long long CrashReporter::readMarkerNumber(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The marker holds the start time and the process number: "1700000000 4321" gives 4321.
    // Anything unreadable gives 0, which plankwiseAlive() takes as not running, so a damaged
    // marker counts as a crash.
    const QStringList fields = QString::fromLatin1(f.read(4096)).simplified().split(QLatin1Char(' '));
    if (fields.size() < 2)
        return 0;
    bool ok = false;
    const long long pid = fields[1].toLongLong(&ok);
    return ok ? pid : 0;
}

bool CrashReporter::plankwiseAlive(long long pid)
{
    // This process's own number does not count as another live run. A stale marker may carry it
    // after the system reuses numbers, and markCleanExit() relies on this to remove its own
    // marker.
    if (pid <= 0 || pid == (long long)::getpid())
        return false;
    char buf[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
    if (n <= 0)
        return false;
    // readlink() does not terminate the text; the size passed above leaves room for this byte.
    buf[n] = '\0';
    QString exe = QFile::decodeName(buf);
    // A program replaced on disk while it runs reads as "<path> (deleted)".
    exe.remove(QStringLiteral(" (deleted)"));
    // The names are compared because the number may by now belong to an unrelated program.
    return QFileInfo(exe).fileName() == ownExecutableName();
}

bool CrashReporter::checkAndArm(long long* livePid, bool takeOverWhenAlive)
{
    if (livePid)
        *livePid = 0;
    const QString marker = markerPath();
    bool crashed = false;
    if (QFileInfo::exists(marker)) {
        const long long pid = readMarkerNumber(marker);
        if (plankwiseAlive(pid)) {
            if (livePid)
                *livePid = pid;
            // Returning here leaves the marker to the live run that wrote it.
            if (!takeOverWhenAlive)
                return false;
        } else {
            crashed = true;
        }
    }
    QFile f(marker);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(QDateTime::currentSecsSinceEpoch()) + ' ' +
                QByteArray::number(qint64(::getpid())));
    return crashed;
}

void CrashReporter::markCleanExit()
{
    const QString marker = markerPath();
    // The marker may belong to another live run that this one did not take over from; removing it
    // would hide a later crash of that run.
    if (plankwiseAlive(readMarkerNumber(marker)))
        return;
    QFile::remove(marker);
}

QList<QString> CrashReporter::gatherLogFiles(const QString& project)
{
    QList<QString> copies;
    QTemporaryDir staging(QDir::tempPath() +
                          QStringLiteral("/hbcrash_%1_XXXXXX").arg(QDateTime::currentSecsSinceEpoch()));
    if (!staging.isValid())
        return copies;
    const QString dir = staging.path();
    const QString lib = TykSettings::libraryDir();
    const struct {
        QString from;
        const char* name;
    } logs[] = {
        {lib + QStringLiteral("/hblog_old.txt"), "hblog_crashed_run.txt"},
        {lib + QStringLiteral("/hblog.txt"), "hblog_this_run.txt"},
        {earlyLogPath(), "debug_4th.txt"},
        {newestSystemCrashReport(), "macos_crash_report.txt"},
    };
    // Logs that are missing or empty are left out without failing the rest.
    for (const auto& l : logs) {
        const QString to = dir + QLatin1Char('/') + QLatin1String(l.name);
        if (!l.from.isEmpty() && copyTail(l.from, to, LogTailBytes))
            copies << to;
    }
    if (!project.isEmpty()) {
        const QFileInfo fi(project);
        const QString to = dir + QLatin1Char('/') + fi.fileName();
        // A project above the size limit is skipped, not cut, and one whose name matches a log
        // copy does not replace that copy.
        if (fi.isFile() && fi.size() > 0 && fi.size() <= MaxProjectBytes && !QFileInfo::exists(to) &&
            copyTail(project, to, 0))
            copies << to;
    }
    if (copies.isEmpty())
        return copies; // the empty folder goes with `staging`
    // From here the folder outlives this function, and the caller has to pass the list to
    // removeStagingFolder() to get rid of it.
    staging.setAutoRemove(false);
    s_staging.insert(QFileInfo(dir).absoluteFilePath());
    return copies;
}

CrashUploadForm CrashReporter::uploadForm(const QString& customerId, const QString& token,
                                          const QList<QString>& files)
{
    CrashUploadForm form;
    form.fields << qMakePair(QStringLiteral("cid"), customerId) << qMakePair(QStringLiteral("token"), token)
                << qMakePair(QStringLiteral("description"),
                             QStringLiteral("Automatic crash report -- Plankwise %1 -- %2")
                                 .arg(QString::fromLatin1(Version::fullVersionOrEmpty()),
                                      QSysInfo::prettyProductName()));
    form.files = files;
    return form;
}

bool CrashReporter::removeStagingFolder(const QList<QString>& files)
{
    if (files.isEmpty())
        return false;
    const QString dir = QFileInfo(files.first()).absolutePath();
    // Removing the entry is also the test: a folder not made by this process, or one already
    // handed in, gives false and nothing is deleted.
    if (!s_staging.remove(dir))
        return false;
    return QDir(dir).removeRecursively();
}
