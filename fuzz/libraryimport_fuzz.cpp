// Reads a file the user imports into the library (a pattern file chosen from anywhere).
#include "FuzzSupport.h"
#include "library/LibraryImport.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The scratch file lies on the memory file system where there is one.
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".ptn"));
    if (path.isEmpty())
        return 0;
    std::unique_ptr<Pattern> pattern(LibraryImport::loadPatternFile(path));
    // An imported pattern always has a picture to show in the library.
    if (pattern && (!pattern->thumbnail(false, true) || pattern->thumbnail(false, true)->isNull()))
        std::abort();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    QTemporaryDir dir;
    std::vector<float> v(8 * 8);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 1.0f + float(i % 5);
    Pattern pattern(QStringLiteral("Seed"), 8, 8, v.data(), 0, 0, 0, 0, 0);
    const QString path = dir.filePath(QStringLiteral("seed.ptn"));
    if (pattern.save(path)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            seeds.add(QStringLiteral("pattern"), file.readAll());
    }
    seeds.add(QStringLiteral("noise"), QByteArray::fromHex("5a17c3009e4f11aa"));
}
