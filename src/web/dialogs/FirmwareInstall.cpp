// Firmware downloads stored as the machines' firmware: an older-line image
// ("firmware.mwm") or a package of the newer line's images ("main.tvf",
// "main.tbf"). Nothing is stored unless the download is the file the update
// service listed, the package reader accepts the whole package and every
// image passes the machine link's image checks; an image takes its place by
// a rename, so a failed copy leaves the stored firmware as it was.
#include "web/dialogs/DownloadManager.h"

#include "core/FileCopy.h"
#include "link/FlashUtil.h"
#include "link/FolderCopy.h"
#include "link/Packager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace {

// Whether a staged or downloaded file is an image of its line.
bool imageValid(const QString& folder, const QString& fileName, bool olderLine)
{
    FlashUtil card;
    int major = 0, minor = 0, build = 0, revision = 0;
    if (olderLine) {
        // An older-line path ends in "mwm": size, marker and checksum.
        const QString file = folder + QLatin1Char('/') + fileName;
        if (!file.endsWith(QLatin1String("mwm"), Qt::CaseInsensitive))
            return false;
        return card.getFirmwareVersion(file.toUtf8().constData(), &major, &minor, &build, &revision, false);
    }
    return card.getFirmwareVersion(folder.toUtf8().constData(), &major, &minor, &build, &revision, false, fileName);
}

bool regularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

QString DownloadManager::_unpackFirmware(const QString& stagingFolder, QString& name)
{
    const QString download = path(Firmware, name);
    if (!download.endsWith(QLatin1String(".pkg")))
        return QString();
    Packager packager(download);
    if (packager.unpackage(stagingFolder)) {
        qDebug("Packager error: %s -- %s", packager.error() ? "true" : "false",
               qPrintable(packager.errorText().trimmed()));
        return QString();
    }
    return stagingFolder;
}

bool DownloadManager::_replaceFirmware(FWTypeEnum kind, const QString& from,
                                       const QList<QPair<QString, QString>>& files)
{
    const QString folder = path(kind);
    if (QFileInfo(folder).isSymLink() || !QDir().mkpath(folder))
        return false;
    // Every file first goes in beside its target under a temporary name.
    QStringList temps;
    const auto dropTemps = [&temps] {
        for (const QString& temp : std::as_const(temps))
            QFile::remove(temp);
    };
    for (const auto& [source, target] : files) {
        const QString temp = folder + QStringLiteral("/.") + target + QStringLiteral(".part");
        QFile::remove(temp);
        const QString failure = fileCopy(from + QLatin1Char('/') + source, temp);
        if (!failure.isEmpty()) {
            qDebug("Failed to install firmware image %s -> %s", qPrintable(from + QLatin1Char('/') + source),
                   qPrintable(folder + QLatin1Char('/') + target));
            dropTemps();
            return false;
        }
        temps << temp;
    }
    QSet<QString> kept;
    for (int i = 0; i < files.size(); ++i) {
        const QString target = folder + QLatin1Char('/') + files[i].second;
        if (std::rename(QFile::encodeName(temps[i]).constData(), QFile::encodeName(target).constData()) != 0) {
            qDebug("Failed to install firmware image %s -> %s", qPrintable(temps[i]), qPrintable(target));
            temps = temps.mid(i);
            dropTemps();
            return false;
        }
        kept.insert(files[i].second);
    }
    // The new images are in place: what else the folder held goes.
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (kept.contains(entry.fileName()))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            clearDir(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
    return true;
}

bool DownloadManager::_storeFirmwareImage(const QString& folder, FWTypeEnum kind, const QString& fileName)
{
    if (!regularFile(folder + QLatin1Char('/') + fileName))
        return false;
    return _replaceFirmware(kind, folder, {{fileName, fileName}});
}

bool DownloadManager::_openFirmware(const QString& name, const QString& download)
{
    static const QRegularExpression pattern(QStringLiteral("\\w+_(\\d)_(\\d{3})(_(\\d{5}))?\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    const bool newerLine = match.captured(1).toInt() >= 4;
    const bool package = match.captured(5).compare(QLatin1String("pkg"), Qt::CaseInsensitive) == 0;
    // The bytes the update service listed, and no other.
    if (!_stillAsListed(Firmware, name)) {
        qWarning("DownloadManager: firmware \"%s\" is not the file the update service listed -- not stored",
                 qPrintable(name));
        return false;
    }
    const QString downloads = QFileInfo(download).absolutePath();
    if (!package) {
        if (!imageValid(downloads, name, !newerLine)) {
            qWarning("DownloadManager: firmware \"%s\" fails its image checks -- not stored", qPrintable(name));
            return false;
        }
        if (!newerLine)
            return _replaceFirmware(MWM, downloads, {{name, FlashUtil::MWM_FILE}});
        // A lone newer-line image is the one that is read: "main.tvf".
        if (!_replaceFirmware(TVF, downloads, {{name, FlashUtil::FW_FILE}}))
            return false;
        del(Firmware, name);
        return true;
    }

    const QString staging = stagingFolder();
    clearDir(staging);
    QDir().mkpath(staging);
    QString unpackName = name;
    const bool unpacked = !_unpackFirmware(staging, unpackName).isEmpty();
    bool stored = false;
    if (unpacked) {
        const QStringList staged =
            QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (newerLine) {
            const bool tvf = regularFile(staging + QLatin1Char('/') + FlashUtil::FW_FILE);
            const bool tbf = regularFile(staging + QLatin1Char('/') + FlashUtil::FW_FILE_TARVISH2);
            // Every image is checked before any is stored.
            const bool valid = (tvf || tbf) && (!tvf || imageValid(staging, FlashUtil::FW_FILE, false)) &&
                               (!tbf || imageValid(staging, FlashUtil::FW_FILE_TARVISH2, false));
            if (!valid) {
                qWarning("DownloadManager: firmware package \"%s\" holds no valid image -- not stored",
                         qPrintable(name));
            } else if (tvf && tbf) {
                const bool first = _storeFirmwareImage(staging, TVF, FlashUtil::FW_FILE);
                const bool second = _storeFirmwareImage(staging, TBF, FlashUtil::FW_FILE_TARVISH2);
                stored = first && second;
            } else {
                // One model's image: its folder takes every top-level file of the package.
                QList<QPair<QString, QString>> files;
                bool plain = true;
                for (const QString& entry : staged) {
                    if (!regularFile(staging + QLatin1Char('/') + entry))
                        plain = false;
                    files.append({entry, entry});
                }
                if (!plain)
                    qWarning("DownloadManager: firmware package \"%s\" holds folders -- not stored", qPrintable(name));
                else
                    stored = _replaceFirmware(tbf ? TBF : TVF, staging, files);
            }
        } else if (staged == QStringList{FlashUtil::MWM_FILE} && imageValid(staging, FlashUtil::MWM_FILE, true)) {
            // An older-line package is the one image the machine reads.
            stored = _replaceFirmware(MWM, staging, {{FlashUtil::MWM_FILE, FlashUtil::MWM_FILE}});
        } else {
            qWarning("DownloadManager: older-line firmware package \"%s\" is not one valid \"%s\" -- not stored",
                     qPrintable(name), qPrintable(FlashUtil::MWM_FILE));
        }
    }
    clearDir(staging);
    return stored;
}
