// Reads the catalogue id of a dropped SVG (drag data any program can send).
#include "FuzzSupport.h"
#include "editor/DropImport.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QString id = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QString name = userSvgFileName(id);
    // A name that is taken must stay a plain name inside the folder.
    if (!name.isEmpty() &&
        (!isUserSvgId(id) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
         name.contains(QLatin1String("..")) || QDir::isAbsolutePath(name)))
        std::abort();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QByteArray text = readUserSvg(folder, id, 4096);
    if (!text.isEmpty() && (name.isEmpty() || !looksLikeSvg(text) || text.size() > 4096))
        std::abort();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("user"), QByteArray("my:star.svg"));
    seeds.add(QStringLiteral("catalogue"), QByteArray("12345"));
    seeds.add(QStringLiteral("climb"), QByteArray("my:../x.svg"));
    seeds.add(QStringLiteral("absolute"), QByteArray("my:/etc/passwd"));
}
