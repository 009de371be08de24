// The pattern exchange stream: a plain data stream of a small header and the
// height cells, optionally scrambled with a keystream, for the hand-off to the
// sculpting program and for .ptr files.
#include "patterns/PatternExchange.h"

#include "core/Lfsr64.h"
#include "patterns/Pattern.h"
#include "patterns/PatternAlloc.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QtDebug>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Cells decoded per read, so that the buffer grows with what really arrives.
constexpr long long chunkCells = 1 << 16;

// The keystream of a key text; an empty text scrambles nothing. A text that is
// not a decimal number still runs the keystream of its (zero) value, but every
// cell is taken as 0.
class Scrambler {
public:
    explicit Scrambler(const QString& key)
    {
        if (key.isEmpty())
            return;
        bool ok = false;
        const qulonglong seed = key.toULongLong(&ok, 10);
        valid = ok;
        lfsr.emplace(seed);
    }
    unsigned char apply(unsigned char byte) { return lfsr ? lfsr->cryptByte(byte) : byte; }

    bool valid = true;

private:
    std::optional<Lfsr64> lfsr;
};

// The low 16 bits of a truncated value; values no integer holds travel as 0.
quint16 cut16(double v)
{
    const double t = std::trunc(v);
    if (!(t > -9.0e18 && t < 9.0e18))
        return 0;
    return static_cast<quint16>(static_cast<long long>(t) & 0xFFFF);
}

void encodeRow(const float* cells, int w, int version, double factor, Scrambler& scrambler, char* out)
{
    for (int x = 0; x < w; ++x) {
        const float v = scrambler.valid ? cells[x] : 0.0f;
        if (version == 1) {
            const quint16 q = cut16(double(v) * factor);
            *out++ = char(scrambler.apply(static_cast<unsigned char>(q >> 8)));
            *out++ = char(scrambler.apply(static_cast<unsigned char>(q & 0xFF)));
        } else {
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
            for (int b = 0; b < 4; ++b)
                *out++ = char(scrambler.apply(static_cast<unsigned char>(bits >> (8 * b))));
        }
    }
}

} // namespace

void Pattern::toPtr(QDataStream& stream, const QString& scrambleKey, bool legacy) const
{
    qDebug(legacy ? "using legacy version" : "using new floating point version");
    const qint32 version = legacy ? 1 : 2;
    if (!body) {
        stream << version << qint32(0) << qint32(0) << qint32(0);
        return;
    }
    body->ensureFullRes();
    const int w = body->width();
    const int h = body->height();
    const double riseUnits = std::trunc(double(body->rise) * 128 + 0.5);
    const qint32 rise = riseUnits > -2147483648.0 && riseUnits < 2147483648.0 ? qint32(riseUnits) : 0;
    stream << version << qint32(w) << qint32(h) << rise;
    if (w <= 0 || h <= 0)
        return;
    const double factor = body->depth > 16384 ? 1.0 / 64 : 1.0;
    Scrambler scrambler(scrambleKey);
    const int bytesPerCell = version == 1 ? 2 : 4;
    std::vector<float> line(static_cast<size_t>(w));
    std::vector<char> bytes(static_cast<size_t>(w) * bytesPerCell);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const bool inGrid = body->grid && x < body->gridWidth && y < body->gridHeight;
            line[size_t(x)] = inGrid ? body->grid[x + static_cast<size_t>(y) * body->gridWidth] : 0.0f;
        }
        encodeRow(line.data(), w, version, factor, scrambler, bytes.data());
        stream.writeRawData(bytes.data(), int(bytes.size()));
    }
}

Pattern* Pattern::fromPtr(QDataStream& stream, const QString& patternName, const QString& scrambleKey)
{
    qint32 version = 0, w = 0, h = 0, rise = 0;
    stream >> version >> w >> h >> rise;
    if (stream.status() != QDataStream::Ok) {
        qWarning("Pattern::fromPtr: the stream ends inside its header");
        return nullptr;
    }
    // An empty grid has both sides 0; one side 0 and the other not is no grid
    // at all, and a grid of 2^31 cells or more is past what a pattern indexes.
    const long long cells = static_cast<long long>(w) * h;
    if (quint32(version) > 2 || w < 0 || h < 0 || (w == 0) != (h == 0) || tooManyPatternCells(w, h)) {
        qWarning("Pattern::fromPtr: version %d with %d x %d cells is no exchange stream", version, w, h);
        return nullptr;
    }
    const int bytesPerCell = version == 1 ? 2 : 4;
    // A stream that cannot hold the cells its header promises is refused
    // before anything is allocated for them.
    QIODevice* device = stream.device();
    if (device && !device->isSequential() && device->bytesAvailable() < cells * bytesPerCell) {
        qWarning("Pattern::fromPtr: %d x %d cells promised, %lld bytes present", w, h,
                 static_cast<long long>(device->bytesAvailable()));
        return nullptr;
    }
    Scrambler scrambler(scrambleKey);
    std::vector<float> values;
    values.reserve(static_cast<size_t>(std::min(cells, chunkCells)));
    std::vector<unsigned char> bytes;
    while (static_cast<long long>(values.size()) < cells) {
        const long long n = std::min(chunkCells, cells - static_cast<long long>(values.size()));
        bytes.resize(static_cast<size_t>(n * bytesPerCell));
        if (stream.readRawData(reinterpret_cast<char*>(bytes.data()), int(bytes.size())) !=
            int(bytes.size())) {
            qWarning("Pattern::fromPtr: the stream ends after %lld of %lld cells",
                     static_cast<long long>(values.size()), cells);
            return nullptr;
        }
        for (unsigned char& b : bytes)
            b = scrambler.apply(b);
        for (long long c = 0; c < n; ++c) {
            const unsigned char* p = bytes.data() + c * bytesPerCell;
            float v;
            if (version == 1)
                v = float(quint16(p[0] << 8 | p[1]));
            else
                v = std::bit_cast<float>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                         std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
            values.push_back(scrambler.valid ? v : 0.0f);
        }
    }
    // The stream runs from the last row up.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(values.begin() + static_cast<long long>(y) * w,
                         values.begin() + static_cast<long long>(y + 1) * w,
                         values.begin() + static_cast<long long>(h - 1 - y) * w);
    auto* pattern = new Pattern(patternName, w, h, values.empty() ? nullptr : values.data(), 0, 0, 0, w, 0);
    if (pattern->body)
        pattern->body->rise = float(rise) / 128.0f;
    *pattern = pattern->trim();
    return pattern;
}

void toPtr(QDataStream& stream, int width, int height, const short* values, int riseUnits)
{
    stream << qint32(1) << qint32(width) << qint32(height) << qint32(riseUnits);
    if (width <= 0 || height <= 0 || !values)
        return;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            stream << qint16(values[x + static_cast<size_t>(y) * width]);
}

void savePtr(QString path, int width, int height, short* values, int riseUnits)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream stream(&file);
    toPtr(stream, width, height, values, riseUnits);
}
