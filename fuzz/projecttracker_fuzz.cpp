// Reads the resume tracker file kept beside a program on the memory card: the largest restart offset among
// its last 20 bytes (decimal digits, each ended by a zero byte).
#include "FuzzSupport.h"

#include "machine/firmware/ProjectTracker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>

namespace {

// The tracker's names are at most 64 characters: the program is named
// relative to the scratch folder, which becomes the working folder.
QByteArray programIn(const QString& trackerPath)
{
    QDir::setCurrent(QFileInfo(trackerPath).absolutePath());
    QByteArray name = QFile::encodeName(QFileInfo(trackerPath).fileName());
    name.back() = 'p';
    return name;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    // Offsets as a run records them, through the tracker's own writer.
    for (const auto& offsets :
         {QList<unsigned>{16}, QList<unsigned>{512, 4096, 70000, 1234567}, QList<unsigned>{}}) {
        const QString path = FuzzSupport::file({}, QStringLiteral(".tvr"));
        QFile::remove(path);
        const QByteArray program = programIn(path);
        {
            ProjectTracker tracker;
            tracker.init(program.constData());
            for (unsigned offset : offsets)
                tracker.setOffset(offset);
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        seeds.add(QStringLiteral("offsets-%1").arg(offsets.size()),
                  file.readAll() + QByteArray(offsets.isEmpty() ? "0" : ""));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".tvr"));
    if (path.isEmpty())
        return 0;
    ProjectTracker::getOffset(programIn(path).constData());
    return 0;
}
