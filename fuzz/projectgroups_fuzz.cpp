// Reads a project group's "project.xml" record through the store's reader and
// getters, and an archive's file name through the rule that makes it a group
// name. A record is only read: its bytes stay as they were. A group name
// taken from an archive is always a plain name inside the projects folder.
#include "FuzzSupport.h"

#include "core/TykSettings.h"
#include "panels/ProjectTools.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The first input byte modulo ReaderCount picks the reader: 0 or 2 reaches RecordReader, 1 or 3
// ArchiveNameReader. ReaderCount must stay last, and a reader put in front of the others changes
// what existing inputs run.
enum Reader : unsigned char { RecordReader, ArchiveNameReader, ReaderCount };

const QString group = QStringLiteral("Fuzzed");

void record(const QByteArray& input)
{
    // The file below cannot be created until the group's folder exists.
    QDir().mkpath(ProjectTools::path(group));
    const QString path = ProjectTools::path(group, QLatin1String(ProjectTools::InfoFile));
    {
        // The block ends the file's life before the getters run, so the bytes are flushed and the
        // handle closed by then. A short write gives up, since the comparison at the end would
        // fail for no fault of the reader.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
            return;
    }
    QString title, keywords, description;
    float price = 0;
    QByteArray thumbnail;
    ProjectTools::info(group, title, price, keywords, description, thumbnail);
    (void)ProjectTools::getTitle(group);
    (void)ProjectTools::getOriginalTitle(group);
    (void)ProjectTools::getChecksum(group);
    (void)ProjectTools::getId(group);
    (void)ProjectTools::getThumbnail(group);
    // Reading the file back after all the getters shows whether one of them rewrote it; a file
    // that has gone missing aborts too.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != input)
        std::abort();
}

void archiveName(const QByteArray& input)
{
    const QString name = QString::fromUtf8(input);
    const QString made = ProjectTools::archiveGroup(name);
    // An empty result counts as a refusal; only a name that was actually made has to be plain.
    if (!made.isEmpty() && !ProjectTools::isPlainName(made))
        std::abort();
    // No such archive: the import does nothing, whatever the name says.
    const QString archive = QDir::tempPath() + QStringLiteral("/hb-no-such-folder/") + name;
    // The result may be any of the three named codes; a value outside them aborts.
    const int result = ProjectTools::import(archive, false);
    if (result != ProjectTools::Imported && result != ProjectTools::ImportFailed &&
        result != ProjectTools::GroupExists)
        std::abort();
}

QByteArray writtenRecord(const std::function<void()>& write)
{
    // Both record seeds share this one group, so the folder is emptied first and nothing of an
    // earlier record reaches the next.
    QDir(ProjectTools::path(QStringLiteral("Seed"))).removeRecursively();
    QDir().mkpath(ProjectTools::path(QStringLiteral("Seed")));
    write();
    QFile file(ProjectTools::path(QStringLiteral("Seed"), QLatin1String(ProjectTools::InfoFile)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    const QString seed = QStringLiteral("Seed");
    seeds.add("store", RecordReader, writtenRecord([&] {
                  ProjectTools::_createStoreInfo(seed, 42, QStringLiteral("Shelf"), QStringLiteral("abc"));
              }));
    seeds.add("updated", RecordReader, writtenRecord([&] {
                  ProjectTools::_createStoreInfo(seed, 7, QStringLiteral("Box & <Lid>"),
                                                 QStringLiteral("ff00"));
                  // The update works on the record created just before it, so the order of the two
                  // calls matters.
                  ProjectTools::update(seed, QStringLiteral("Box"), 12.5f, QStringLiteral("oak, lid"),
                                       QStringLiteral("<p>A box</p>"), QByteArray("\x89PNG\r\n\x1a\n", 8));
              }));
    seeds.add("name", ArchiveNameReader, QByteArray("Shelf.zip"));
    seeds.add("dotname", ArchiveNameReader, QByteArray(".zip"));
    seeds.add("pathname", ArchiveNameReader, QByteArray("../x.zip"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    // The selector byte is cut off here; the empty input has already returned, so size - 1 cannot
    // wrap around.
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case RecordReader: record(input); break;
    case ArchiveNameReader: archiveName(input); break;
    }
    return 0;
}
