// Reads newer-line machine data: command streams record by record (with their operation data), raster patterns in both encodings, and probe scan files.
#include "machine/stream/CmdOp.h"
#include "machine/stream/DataAccessor.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/OpRaster.h"
#include "machine/stream/Pattern.h"
#include "machine/stream/ProjectFile.h"
#include "machine/stream/ScanFile.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The first input byte modulo ReaderCount picks the reader and the remaining bytes are its data,
// so a first byte of 6 gives 6 % 4 = 2, RawPattern. ReaderCount has to stay last, and reordering
// the entries changes what stored inputs exercise.
enum Reader : unsigned char { StreamReader, OriginalPattern, RawPattern, ScanReader, ReaderCount };

// Serves pattern data from memory and keeps its own copy of the bytes, with pos as the shared
// cursor for seeking and reading.
struct Bytes : DataAccessor {
    QByteArray bytes;
    int pos = 0;
    explicit Bytes(QByteArray b) : bytes(std::move(b)) {}
    int dataOffset() const override { return pos; }
    int setDataOffset(int o) override { return pos = o; }
    int readData(unsigned char* b, int n) override
    {
        // Short data gives a short read: a request for 10 bytes with 3 left returns 3, and a
        // negative request returns 0.
        n = std::max(0, std::min(n, int(bytes.size()) - pos));
        std::memcpy(b, bytes.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
    int writeData(const unsigned char*, int) override { return 0; }
};

// Takes its input by value because FioMem is handed a writable pointer. A true result from init or
// getNextCmd ends the reading.
void readStream(QByteArray input)
{
    HB2::FioMem mem(input.data(), int(input.size()));
    ProjectFile::checkStream(&mem);
    ProjectFile file;
    if (file.init(&mem, 0, false))
        return;
    Cmd* record = nullptr;
    std::vector<char> buffer(4096);
    while (!file.getNextCmd(record) && record->type() != StreamFormat::KIND_END) {
        if (record->type() != StreamFormat::KIND_OP)
            continue;
        Op* op = static_cast<CmdOp*>(record)->op();
        if (op->type() == OP_GCODE) {
            auto* g = static_cast<OpGCode*>(op);
            // The length comes from the stream, so it is capped while still unsigned: 0xFFFFFFFF
            // becomes 4096 instead of a negative int.
            const int n = int(std::min<uint32_t>(g->length(), uint32_t(buffer.size())));
            g->data(&file, buffer.data(), n);
        } else if (op->type() == OP_RASTER) {
            auto* r = static_cast<OpRaster*>(op);
            // Types above 7 are folded onto 7 before the cast; create may still give null, which
            // skips the record.
            auto pattern = HB2::Pattern::create(RasterPatternEnum(std::min(r->patternType(), 7u)));
            if (!pattern)
                continue;
            // A stored resolution of zero would divide by zero below, so 1 stands in.
            const float upi = r->upi() ? float(r->upi()) : 1.0f;
            const auto size = r->sizeUPI();
            if (pattern->init(&file, r->dataPpi(), {0, size.x / upi, size.y / upi, size.z / upi}))
                continue;
            if (pattern->initMem(nullptr))
                continue;
            for (float x = 0; x < 8; x += 0.25f) {
                HB2::Point<float> p(0, x, 0.5f, 0);
                pattern->getZ(p);
            }
        }
    }
}

void readPattern(RasterPatternEnum kind, const QByteArray& input)
{
    if (input.size() < 6)
        return;
    // The grid parameters come from the first bytes, the encoded data after.
    const auto* b = reinterpret_cast<const unsigned char*>(input.constData());
    // The modulo keeps the grid small while still allowing zero: densities run from 0 to 63, and
    // sizes from 0 to 7.75 in quarter steps, so a byte of 37 gives 5 / 4 = 1.25.
    const HB2::Point<short> ppi(0, short(b[0] % 64), short(b[1] % 64), short(b[2]));
    const HB2::Point<float> size(0, float(b[3] % 32) / 4, float(b[4] % 32) / 4, float(b[5]));
    Bytes in(input.mid(6));
    auto pattern = HB2::Pattern::create(kind);
    if (pattern->init(&in, ppi, size))
        return;
    pattern->initMem(nullptr);
    // Sampling from -1 to 9.875 passes both ends of the widest pattern, 7.75, so lookups outside
    // the grid run too.
    for (float x = -1; x < 10; x += 0.125f) {
        HB2::Point<float> p(0, x, float(x) / 3, 0);
        pattern->getZ(p);
        pattern->getMinY();
        pattern->getMaxY();
    }
}

void readScan(const QByteArray& input)
{
    if (input.isEmpty())
        return;
    ScanFile scan(nullptr);
    if (!scan.open(input.constData(), int(input.size())))
        return;
    scan.isIncomplete();
    // At least one cell, so a scan reporting no columns still gets a real buffer.
    std::vector<unsigned short> row(std::max<int>(scan.getCols(), 1));
    while (scan.read(row.data(), int(row.size())) > 0) {
    }
    scan.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % ReaderCount) {
    case StreamReader:
        readStream(rest);
        break;
    case OriginalPattern:
        readPattern(PATTERN_ORIGINAL, rest);
        break;
    case RawPattern:
        readPattern(PATTERN_RAW, rest);
        break;
    case ScanReader:
        readScan(rest);
        break;
    }
    return 0;
}
