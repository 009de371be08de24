// Keeping the stored firmware current: the stored image's version, and the
// download and install of a newer one before a card write.
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/FirmwareFetch.h"

#include "link/FlashUtil.h"
#include "web/NetworkManager.h"

#include <QObject>

#include <memory>

FirmwareFetch::FirmwareFetch(QWidget* parent)
    : m_dialog(QObject::tr("Downloading machine firmware..."), QObject::tr("Cancel"), 0, 100, parent)
{
    m_dialog.setWindowTitle(QStringLiteral("Hobbelstane"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself on reaching its maximum, before complete()
    // has reported the stored file.
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setValue(0);
    // Cancel ends the wait at once: a stalled download reports no progress
    // that could notice it.
    QObject::connect(&m_dialog, &QProgressDialog::canceled, &m_loop, &QEventLoop::quit);
}

void FirmwareFetch::progress(int received, int expected)
{
    // Until the size is known the bar stays at 0 of 100. Afterwards the value is capped: 1200
    // bytes received of 1000 announced shows 1000.
    if (expected > 0) {
        m_dialog.setMaximum(expected);
        m_dialog.setValue(qMin(received, expected));
    }
    if (m_dialog.wasCanceled())
        m_loop.quit();
}

void FirmwareFetch::complete(DownloadManager::DLTypeEnum, QString, QString file)
{
    m_file = file;
    // Set for a failed download too, which arrives with an empty `file`. It means the wait is
    // over, not that it succeeded.
    m_completed = true;
    m_loop.quit();
}

void FirmwareFetch::wait()
{
    // The download may have ended before this call. Quitting a loop that is not yet running has no
    // effect, so exec() would then wait for a signal already gone.
    if (m_completed || m_dialog.wasCanceled())
        return;
    m_dialog.show();
    m_loop.exec();
}

namespace {

const char* const KindNames[3] = {"MWM", "TVF", "TBF"};

QString firmwareFileName(DownloadManager::FWTypeEnum kind)
{
    switch (kind) {
    case DownloadManager::TVF: return FlashUtil::FW_FILE;
    case DownloadManager::TBF: return FlashUtil::FW_FILE_TARVISH2;
    default: return QString();
    }
}

QString pointed(const QList<QString>& version)
{
    return version.isEmpty() ? QStringLiteral("nothing")
                             : DownloadManager::formatVersion(version, QLatin1Char('.'));
}

} // namespace

QList<QString> DownloadManager::getDefault(FWTypeEnum kind)
{
    int major = 0, minor = 0, build = 0, revision = 0;
    FlashUtil flash;
    if (!flash.getFirmwareVersion(path(kind).toUtf8().constData(), &major, &minor, &build, &revision, false,
                                  firmwareFileName(kind)))
        return {};
    // Parts are zero-padded: 6, 12 and 345 give "6.012.00345", while MWM stops at "6.012". An
    // unreadable image gives an empty list, which isCurrent() treats as outdated.
    QString text = QStringLiteral("%1.%2").arg(major).arg(minor, 3, 10, QLatin1Char('0'));
    if (kind != MWM)
        text += QStringLiteral(".%1").arg(build, 5, 10, QLatin1Char('0'));
    return text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

bool DownloadManager::isCurrent(FWTypeEnum kind, const QList<QString>& stored, const QList<QString>& latest)
{
    if (stored.isEmpty())
        return false;
    // A stored MWM version has two parts, so the listed one is cut to match; a third part could
    // otherwise make the stored image seem old after each install.
    const QList<QString> compared = kind == MWM ? latest.mid(0, 2) : latest;
    return vercmp(compared, stored) <= 0;
}

QString DownloadManager::listedName(DLTypeEnum kind, const QList<QString>& version) const
{
    // The part count must agree as well, so a shorter version that compares equal is not taken for
    // the wanted one.
    for (const QString& text : m_listed.value(kind))
        if (vercmp(extractVersion(text), version) == 0 && extractVersion(text).size() == version.size())
            return text;
    return QString();
}

void DownloadManager::abortUnwatched(DLTypeEnum kind, const QString& name)
{
    const auto it = m_pending.constFind(downloadUrl(kind, name));
    // Others may be watching the same download, so it is stopped only when no observer is left.
    if (it != m_pending.constEnd() && it->observers.isEmpty())
        abortDownload(kind, name);
}

bool DownloadManager::ensureLatestFirmware(int major, FWTypeEnum kind, QWidget* parent)
{
    QList<QString> latest;
    if (!latestAvailable(Firmware, major, latest)) {
        qDebug("ensureLatestFirmware: server lists no firmware for major %d", major);
        return false;
    }
    const QList<QString> stored = getDefault(kind);
    if (isCurrent(kind, stored, latest))
        return true;
    qDebug("ensureLatestFirmware: store %s has %s -- server has %s", KindNames[kind],
           qPrintable(pointed(stored)), qPrintable(pointed(latest)));
    // The newest listed, wherever the service put it in its list: the first
    // one may be older than what is stored.
    const QString name = listedName(Firmware, latest);
    QString file;
    if (parent) {
        auto fetch = std::make_unique<FirmwareFetch>(parent);
        downloadFile(Firmware, name, fetch.get());
        fetch->wait();
        fetch->dialog().hide();
        const bool done = fetch->completed();
        file = done ? fetch->file() : QString();
        // The results are copied out first, then the observer is destroyed, which withdraws it
        // from the manager. Only after that can abortUnwatched() find a cancelled download without
        // observers.
        fetch.reset();
        if (!done)
            abortUnwatched(Firmware, name);
    } else {
        file = downloadFile(Firmware, name, nullptr);
    }
    // Success is judged by reading the stored image again, not by open() alone: an installed file
    // that is still older than the listed version gives false.
    if (!file.isEmpty() && open(Firmware, file))
        return isCurrent(kind, getDefault(kind), latest);
    qDebug("ensureLatestFirmware: could not install %s", qPrintable(name));
    return false;
}
