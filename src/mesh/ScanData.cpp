// Probe scans: the bytes from disk or card, the header checks, despiking,
// heights and the resample to board cells.
#include "mesh/ScanData.h"

#include "link/CardFileSources.h"
#include "machine/stream/ScanFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* CardPrefix = "HB:/";

// The card dialog's scan information, read by the scan reader.
class ScanDataReader : public ScanReader {
public:
    bool readHeader(const QString& path, Header& header) override
    {
        ScanData scan;
        if (!scan.read(path, false))
            return false;
        header.length = scan.length;
        header.width = scan.width;
        header.zResolution = int(scan.zUpi);
        header.rows = scan.rows;
        header.cols = scan.cols;
        return true;
    }
};

bool validInches(float inches)
{
    return std::isfinite(inches) && inches > 0;
}

// The bytes of a scan on disk: the header alone, or the whole file when it is
// no larger than its header's grid allows (a larger one is no scan of it).
QByteArray diskBytes(const QString& path, bool full)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(ScanFile::HEADER_SIZE);
    if (!full || header.isEmpty())
        return header;
    ScanFile scan(nullptr);
    if (!scan.open(header.constData(), int(header.size())))
        return {};
    const qint64 headerSize = scan.getVersion() == 0 ? ScanFile::OLD_HEADER_SIZE : ScanFile::HEADER_SIZE;
    const qint64 most = headerSize + 2 * qint64(scan.getRows()) * scan.getCols();
    if (file.size() > most) {
        qDebug("scan \"%s\": %lld bytes, more than its %d x %d samples take", qUtf8Printable(path),
               static_cast<long long>(file.size()), int(scan.getRows()), int(scan.getCols()));
        return {};
    }
    // Whole, as it is no larger than the grid (a read of `most` would
    // reserve that much first).
    file.seek(0);
    return file.readAll();
}

} // namespace

void ScanData::installReader()
{
    static ScanDataReader reader;
    ScanReader::setInstance(&reader);
}

void ScanData::_clear()
{
    *this = ScanData();
}

QString ScanData::_refusal() const
{
    if (rows <= 0 || cols <= 0)
        return QStringLiteral("no samples");
    if (qint64(rows) * cols > MaxSamples)
        return QStringLiteral("more than %1 samples").arg(MaxSamples);
    if (!(zUpi > 0))
        return QStringLiteral("no depth steps per inch");
    if (!validInches(length) || !validInches(width))
        return QStringLiteral("no size");
    const double across = std::trunc(double(width) * CellsPerInch),
                 along = std::trunc(double(length) * CellsPerInch);
    if (across < 1 || along < 1 || across * along > double(MaxCells))
        return QStringLiteral("a relief of %1 x %2 cells").arg(across).arg(along);
    return {};
}

bool ScanData::read(const QString& path, bool full)
{
    QByteArray bytes;
    if (path.startsWith(QLatin1String(CardPrefix))) {
        bytes = ScanReader::readCardFile(path, full ? 0 : ScanFile::HEADER_SIZE);
        qDebug("opened scanfile from Hobbelstane Flash Programmer: result = %s",
               bytes.isEmpty() ? "FAIL" : "OK");
    } else {
        bytes = diskBytes(path, full);
        qDebug("opened scanfile from disk: result = %s", bytes.isEmpty() ? "FAIL" : "OK");
    }
    // The scan reads over the bytes in memory, which outlive it.
    ScanFile scan(nullptr);
    if (bytes.isEmpty() || !scan.open(bytes.constData(), int(bytes.size()))) {
        qDebug("incomplete = %d", int(incomplete));
        _clear();
        return false;
    }
    length = scan.getLength();
    width = scan.getWidth();
    zUpi = scan.getZUpi();
    rows = scan.getRows();
    cols = scan.getCols();
    qDebug("length = %f, width = %f, zupi = %f, rows = %d, columns = %d", double(length), double(width),
           double(zUpi), rows, cols);
    if (!full) {
        incomplete = false;
        qDebug("incomplete = %d", int(incomplete));
        return true;
    }
    if (const QString why = _refusal(); !why.isEmpty()) {
        qDebug("scan refused: %s", qUtf8Printable(why));
        _clear();
        return false;
    }
    const int n = rows * cols;
    std::vector<unsigned short> grid(size_t(n), 0);
    if (scan.read(grid.data(), n) == n)
        incomplete = scan.isIncomplete();
    makePattern(grid.data(), rows, cols, scan.getVersion() == 0);
    qDebug("incomplete = %d", int(incomplete));
    return true;
}

void ScanData::makePattern(unsigned short* depths, int rowCount, int colCount, bool oldFormat)
{
    const qint64 n = qint64(rowCount) * colCount;
    if (rowCount <= 0 || colCount <= 0 || n > MaxSamples)
        return;
    const auto at = [depths, colCount](int r, int c) -> unsigned short& {
        return depths[qint64(r) * colCount + c];
    };
    if (oldFormat) {
        // Stored big-endian, the probe running back and forth.
        for (qint64 i = 0; i < n; ++i)
            depths[i] = static_cast<unsigned short>((depths[i] >> 8) | (depths[i] << 8));
        for (int r = 1; r < rowCount; r += 2)
            std::reverse(depths + qint64(r) * colCount, depths + qint64(r + 1) * colCount);
    }
    const int deepest = *std::max_element(depths, depths + n);

    if (rowCount >= 3) {
        // About a fiftieth of an inch in depth steps. Compared as ints: the
        // samples are unsigned and "neighbour - t" would wrap below 0.
        const int t = int(zUpi / 50 + 0.5);
        for (int r = 0; r < rowCount; ++r) {
            const int r1 = r == 0 ? 1 : r == rowCount - 1 ? r - 2 : r - 1;
            const int r2 = r == 0 ? 2 : r == rowCount - 1 ? r - 1 : r + 1;
            for (int c = 0; c < colCount; ++c) {
                const int s = at(r, c);
                if (s == 0)
                    continue;
                const int a = at(r1, c) ? at(r1, c) : deepest;
                const int b = at(r2, c) ? at(r2, c) : deepest;
                if (s < std::min(a, b) - t || s > std::max(a, b) + t)
                    at(r, c) = static_cast<unsigned short>((a + b) >> 1);
            }
        }
    }

    int maxp = 0, minp = 65535;
    for (qint64 i = 0; i < n; ++i)
        if (depths[i] != 0) {
            maxp = std::max<int>(maxp, depths[i]);
            minp = std::min<int>(minp, depths[i]);
        }
    const float scale = maxp > minp ? 1048575.0f / float(maxp - minp) : 1048575.0f;

    Pattern relief{QString()};
    relief.body = new Pattern::Data(colCount, rowCount, nullptr, true);
    if (!relief.body->grid)
        return;
    relief.body->depth = int(Pattern::FullScale);
    float* heights = relief.body->grid;
    for (qint64 i = 0; i < n; ++i)
        heights[i] = depths[i] == 0 ? 0.0f : float(1048576 - int(float(depths[i] - minp) * scale + 0.5f));
    const int across = int(double(width) * CellsPerInch), along = int(double(length) * CellsPerInch);
    pattern = across > 0 && along > 0 ? relief.scaleToSize(across, along) : relief;
    qDebug("scaled pattern size is (%d, %d)", across, along);
    // A scan without any reading has no range: its rise is 0, never negative.
    pattern.setRise(maxp > minp && zUpi > 0 ? float(maxp - minp) / zUpi : 0.0f);
    qDebug("maxp = %d, minp = %d, rise = %f", maxp, minp, pattern.body ? double(pattern.body->rise) : 0.0);
}
