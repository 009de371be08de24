// Reads probe scans into reliefs: any bytes as a scan file on disk, read whole
// into its relief and for its header alone, as the scan download and the card
// dialog's scan information read them.
#include "FuzzSupport.h"

#include "link/CardFileSources.h"
#include "machine/stream/ScanFile.h"
#include "mesh/ScanData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A scan as the machine's writer makes it (the current layout).
QByteArray written(float length, float width, unsigned short zUpi, int rows, int cols, bool shortOne)
{
    QTemporaryDir dir;
    ScanFile scan(QFile::encodeName(dir.path()).constData());
    if (!scan.create(length, width, zUpi, static_cast<unsigned short>(rows),
                     static_cast<unsigned short>(cols)))
        return {};
    std::vector<unsigned short> samples(size_t(rows) * size_t(cols));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned short>(i % 7 == 3 ? 0 : 900 + (i * 37) % 300);
    const int count = shortOne ? int(samples.size()) / 2 : int(samples.size());
    scan.write(samples.data(), count);
    scan.close();
    QFile file(dir.filePath(QString::fromLatin1(ScanFile::NAME)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The older layout by hand: length, width and zUpi as 24-bit numbers with 8
// fraction bits, rows and cols, all big-endian, then big-endian samples with
// every odd row reversed.
QByteArray olderLayout()
{
    QByteArray out;
    const auto put = [&out](quint32 value, int bytes) {
        for (int k = bytes - 1; k >= 0; --k)
            out.append(char((value >> (8 * k)) & 0xff));
    };
    put(quint32(0.25 * 256), 3);
    put(quint32(0.125 * 256), 3);
    put(1000 * 256, 3);
    put(4, 2);
    put(3, 2);
    for (int i = 0; i < 12; ++i)
        put(quint32(800 + i * 5), 2);
    return out;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("scan"), written(0.25f, 0.125f, 1000, 8, 6, false));
    seeds.add(QStringLiteral("short-scan"), written(0.5f, 0.25f, 500, 10, 5, true));
    seeds.add(QStringLiteral("older-layout"), olderLayout());
}

namespace {

// The most samples and relief cells a scan's header may ask for here: both
// are set aside and walked whole, and a header of a few bytes may ask for
// the reader's own bounds (ScanData::MaxSamples and MaxCells, 33 million
// each, seconds under the sanitizers); every size below runs the same code.
constexpr double kCellBudget = double(qint64(1) << 16);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".tvs"));
    if (path.isEmpty())
        return 0;
    ScanData header;
    header.read(path, false);
    const double cells = std::trunc(double(header.width) * ScanData::CellsPerInch) *
                         std::trunc(double(header.length) * ScanData::CellsPerInch);
    if (!(cells > kCellBudget) && double(header.rows) * header.cols <= kCellBudget) {
        ScanData whole;
        whole.read(path, true);
    }
    ScanData::installReader();
    ScanReader::Header info;
    ScanReader::instance()->readHeader(path, info);
    return 0;
}
