/*
 * Answers the memory-card dialog's questions through three replaceable objects.
 * ScanReader::instance() and FirmwareStore::instance() return the installed object when there is
 * one and otherwise a default made on first use, which works from files or the card. The
 * program-info reader has no default, so its instance() may be null.
 */
#include "link/CardFileSources.h"

#include "core/TykSettings.h"
#include "link/FlashUtil.h"
#include "machine/stream/ScanFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Null means that nothing is installed. An installed object is not deleted here, so its owner must
// pass nullptr to setInstance() before destroying it.
ProgramInfoReader* s_programInfo = nullptr;
ScanReader* s_scanReader = nullptr;
FirmwareStore* s_firmwareStore = nullptr;

class ScanFileReader : public ScanReader {
public:
    bool readHeader(const QString& path, Header& header) override
    {
        // Only the first HEADER_SIZE bytes are fetched and handed to the scan parser. `header` is
        // filled after the last check, so a failed call leaves it as it was.
        QByteArray bytes;
        if (FlashUtil::isFlashPath(path)) {
            bytes = readCardFile(path, ScanFile::HEADER_SIZE);
        } else {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            bytes = file.read(ScanFile::HEADER_SIZE);
        }
        if (bytes.isEmpty())
            return false;
        ScanFile scan(nullptr);
        if (!scan.open(bytes.constData(), int(bytes.size())))
            return false;
        header.length = scan.getLength();
        header.width = scan.getWidth();
        header.zResolution = scan.getZUpi();
        header.rows = scan.getRows();
        header.cols = scan.getCols();
        return true;
    }
};

} // namespace

QByteArray ScanReader::readCardFile(const QString& path, int count)
{
    FlashUtil flash;
    // The name is what follows the last slash: "HB:/a.tvs" gives "a.tvs". Without a slash
    // lastIndexOf() gives -1, mid() starts at 0 and the whole path is used.
    return flash.read(FlashUtil::getFlashDevice(), path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), count);
}

namespace {

const char* folderOf(FirmwareStore::Kind kind)
{
    switch (kind) {
    case FirmwareStore::OlderLine:
        return "kt";
    case FirmwareStore::NewerLine:
        return "tarvish";
    case FirmwareStore::NewerLine2:
        return "tarvish2";
    }
    return "kt";
}

} // namespace

ProgramInfoReader* ProgramInfoReader::instance()
{
    return s_programInfo;
}

void ProgramInfoReader::setInstance(ProgramInfoReader* reader)
{
    s_programInfo = reader;
}

ScanReader* ScanReader::instance()
{
    static ScanFileReader fallback;
    return s_scanReader ? s_scanReader : &fallback;
}

void ScanReader::setInstance(ScanReader* reader)
{
    s_scanReader = reader;
}

FirmwareStore* FirmwareStore::instance()
{
    if (s_firmwareStore)
        return s_firmwareStore;
    // The download folder is asked for once, when the default store is made; a later change of
    // that setting does not move the store.
    static std::unique_ptr<FolderFirmwareStore> fallback;
    if (!fallback)
        fallback = std::make_unique<FolderFirmwareStore>(TykSettings::downloadDir() + QStringLiteral("/firmware"));
    return fallback.get();
}

void FirmwareStore::setInstance(FirmwareStore* store)
{
    s_firmwareStore = store;
}

FolderFirmwareStore::FolderFirmwareStore(const QString& folder)
    : root(folder)
{
}

QString FolderFirmwareStore::path(Kind kind, const QString& name)
{
    const QString folder = root + QLatin1Char('/') + QLatin1String(folderOf(kind));
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

QStringList FolderFirmwareStore::defaultVersion(Kind kind)
{
    const QString source = kind == OlderLine ? path(kind, FlashUtil::MWM_FILE) : path(kind, QString());
    if (!QFileInfo::exists(source))
        return {};
    FlashUtil flash;
    int major = 0, minor = 0, build = 0, revision = 0;
    const QString file = kind == NewerLine2 ? FlashUtil::FW_FILE_TARVISH2
                         : kind == NewerLine ? FlashUtil::FW_FILE
                                             : QString();
    if (!flash.getFirmwareVersion(source.toUtf8().constData(), &major, &minor, &build, &revision, false, file))
        return {};
    QStringList version{QString::number(major), QString::number(minor)};
    // An older image 2.5 gives {"2", "5"}, a newer one 2.5.7 gives {"2", "5", "7"}; the revision
    // is read but dropped.
    if (kind != OlderLine)
        version << QString::number(build);
    return version;
}

bool FolderFirmwareStore::ensureLatestFirmware(int item, Kind kind, QWidget*)
{
    qDebug("firmware of item %d kept as stored in %s", item, qPrintable(path(kind, QString())));
    return !defaultVersion(kind).isEmpty();
}
