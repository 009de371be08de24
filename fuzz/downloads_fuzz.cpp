// Reads what the update and pattern services send the download manager: check replies (the version list and
// the "files" sizes and digests beside it), version texts, and the "Content-Disposition" file names that
// decide where a download is stored. A bad reply lists nothing; a bad name stores nothing, and nothing ever
// leaves its folder.
#include "FuzzSupport.h"

#include "core/TykSettings.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadManager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

enum Reader : unsigned char { CheckReader, VersionReader, NameReader, ReaderCount };

constexpr qint64 kCap = 1 << 20;

void check(const QByteArray& input)
{
    const VariantMap reply = NetworkManager::decodeBody(input, {}, "application/json", {}, kCap);
    QStringList versions;
    QHash<QString, DownloadManager::FileCheck> files;
    const bool ok = DownloadManager::parseCheckReply(reply, &versions, &files);
    if (!ok && (!versions.isEmpty() || !files.isEmpty()))
        std::abort(); // a refused reply lists nothing
    for (const QString& text : versions)
        if (DownloadManager::extractVersion(text).isEmpty() || versions.count(text) != 1)
            std::abort();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        if (!versions.contains(it.key()) || it->size < 0 || it->size > DownloadManager::InstallerCap ||
            it->sha256.size() != 32)
            std::abort();
}

void version(const QByteArray& input)
{
    const QString text = QString::fromUtf8(input);
    const QList<QString> parts = DownloadManager::extractVersion(text);
    if (parts.isEmpty())
        return;
    if (parts.size() < 2 || parts.size() > 4)
        std::abort();
    const QString formatted = DownloadManager::formatVersion(parts, QLatin1Char('.'));
    // Written and read back, a version is the same version.
    if (DownloadManager::vercmp(parts, parts) != 0 ||
        DownloadManager::vercmp(DownloadManager::extractVersion(formatted), parts) != 0)
        std::abort();
}

void name(const QByteArray& disposition)
{
    const VariantMap reply =
        NetworkManager::decodeBody("pattern bytes", {}, "application/zip", disposition, kCap);
    const QString safe = DownloadManager::safeFileName(reply.value(QStringLiteral("filename")).toString());
    if (!safe.isEmpty() && (safe.contains(QLatin1Char('/')) || safe.contains(QLatin1Char('\\')) ||
                            safe.startsWith(QLatin1Char('.')) || safe.toUtf8().size() > 255))
        std::abort();
    DownloadManager* manager = DownloadManager::getInstance();
    const QString folder = manager->path(DownloadManager::Project);
    const QString stored = manager->_storeFile(DownloadManager::Pattern, reply);
    // A bad name stores nothing; a plain one may still fail to write (a name
    // near the file system's limit leaves no room for the temporary's).
    if (!stored.isEmpty() && stored != safe)
        std::abort();
    const QDir download(TykSettings::downloadDir());
    for (const QFileInfo& entry : download.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.fileName() != QLatin1String("update.txt"))
            std::abort(); // nothing lands beside the kind folders
    if (!stored.isEmpty()) {
        const QFileInfo file(folder + QLatin1Char('/') + stored);
        if (!file.isFile() || file.canonicalPath() != QFileInfo(folder).canonicalFilePath())
            std::abort();
        QFile::remove(file.filePath());
    }
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    const QString digest(64, QLatin1Char('a'));
    seeds.add(
        QStringLiteral("check"), CheckReader,
        json({{"status", "OK"},
              {"version", QJsonArray{"6.013.00200", "6.012.00100,beta", "6.013.00200", "none"}},
              {"files", QJsonObject{{"6.013.00200", QJsonObject{{"size", 1234}, {"sha256", digest}}},
                                    {"6.012.00100,beta", QJsonObject{{"size", -1}, {"sha256", "00"}}}}}}));
    seeds.add(QStringLiteral("check-refused"), CheckReader,
              json({{"status", "ERROR"}, {"version", QJsonArray{"6.0"}}}));
    seeds.add(QStringLiteral("version-installer"), VersionReader, "Plankwise_6_012_00123.dmg");
    seeds.add(QStringLiteral("version-channel"), VersionReader, "6.012,beta");
    seeds.add(QStringLiteral("version-firmware"), VersionReader, "Firmware_3_105_00042.pkg");
    seeds.add(QStringLiteral("name-plain"), NameReader, "attachment; filename=\"Rosette.mpn\"");
    seeds.add(QStringLiteral("name-climb"), NameReader, "attachment; filename=\"../../x\"");
    seeds.add(QStringLiteral("name-hidden"), NameReader, "attachment; filename=\".hidden\"");
    seeds.add(QStringLiteral("name-absolute"), NameReader, "attachment; filename=\"/abs\"");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzSupport::application();
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case CheckReader: check(rest); break;
    case VersionReader: version(rest); break;
    case NameReader: name(rest); break;
    }
    return 0;
}
