// Reads zip archives (downloaded libraries and packages): lists the entries and unpacks them all or nothing into a scratch folder.
#include "FuzzSupport.h"

#include "core/Unzip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdlib>

namespace {

struct Entry {
    const char* name;
    QByteArray data;
    int method;
};

QByteArray archive(const QList<Entry>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/seed.zip");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return QByteArray();
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, entry.name, &info, nullptr, 0, nullptr, 0, nullptr, entry.method,
                            entry.method ? 6 : 0);
        zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stored entries whose directory states `stated` bytes each over the few they
// hold: an archive past the unpacked-size cap by its directory alone.
QByteArray statedArchive(int count, uLong stated)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/seed.zip");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return QByteArray();
    for (int i = 0; i < count; ++i) {
        zip_fileinfo info{};
        const QByteArray name = "big" + QByteArray::number(i) + ".ptn";
        zipOpenNewFileInZip2(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1);
        zipWriteInFileInZip(zip, "tiny", 4);
        zipCloseFileInZipRaw(zip, stated, 0);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("library"),
              archive({{"01_Basic/", {}, 0},
                       {"01_Basic/Dome.ptn", QByteArray(2000, 'd'), Z_DEFLATED},
                       {"01_Basic/Stars/Star.ptn", "star", 0},
                       {"01_Basic/empty.txt", {}, 0}}));
    seeds.add(QStringLiteral("climbs"), archive({{"a.txt", "a", 0}, {"../b.txt", "b", 0}}));
    seeds.add(QStringLiteral("one"), archive({{"x", QByteArray(70000, 'x'), Z_DEFLATED}}));
    // Past the caps: 6 GiB stated, and an entry stating less than it inflates to.
    seeds.add(QStringLiteral("overcap"), statedArchive(2, 3ul << 30));
    seeds.add(QStringLiteral("understated"), statedArchive(1, 2));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    static QTemporaryDir scratch;
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".zip"));
    if (path.isEmpty())
        return 0;
    const QString target = scratch.path() + QStringLiteral("/target");
    QDir().mkpath(target);
    Unzip unzip(path);
    if (unzip.init()) {
        unzip.contents();
        const bool ok = unzip.extractAll(target);
        // A failed archive leaves the target as it was: empty.
        if (!ok && !QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            std::abort();
    }
    QDir(target).removeRecursively();
    return 0;
}
