// What every fuzz target shares: a quiet offscreen application for the readers
// that need fonts or images, the input as a record stream, and the seed corpus
// a target writes with the program's own writers.
#pragma once

#include "core/Fio.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace FuzzSupport {

// Creates, once, an application on the offscreen platform (a widget one, for
// the targets that read replies through dialogs), with a private home and
// data folders, whose messages are dropped (the readers log every refusal; printing them would slow the
// fuzzer down a hundredfold). A qFatal still aborts.
void application();

// application(), with every request sent to a proxy on a closed loopback
// port, for the targets whose readers send requests (a retry, a download a
// reply names): nothing reaches the network.
void offlineApplication();

// The input as bytes; the data is copied, so a reader may keep what it read.
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input opened as a record stream for reading.
class Stream {
public:
    explicit Stream(const QByteArray& input) : data(input), buffer(&data) { fio.open(buffer, Fio::Read); }
    Stream(const uint8_t* input, size_t size) : Stream(bytes(input, size)) {}
    Fio* operator->() { return &fio; }
    Fio* get() { return &fio; }

private:
    QByteArray data;
    QBuffer buffer;
    Fio fio;
};

// The input written to a scratch file (one per process, overwritten by each
// run) for the readers that open files by path; empty when it cannot be written.
QString file(const QByteArray& input, const QString& suffix);

// Splits the input into a header part and a detail part for the readers that
// take two streams: two bytes (big-endian) give the header's length.
std::pair<QByteArray, QByteArray> split(const QByteArray& input);
// The inverse of split, for seeds; empty for a header of 64 KiB or more.
QByteArray joined(const QByteArray& header, const QByteArray& detail);

// The parts of an input that carries several replies of one conversation,
// separated by "\n--\n": at most `most` of them, the last one possibly empty.
QList<QByteArray> parts(const QByteArray& input, qsizetype most);

// Whether a picture's header declares at most `cells` pixels. Picture
// readers are linear in the cells, and a few bytes may declare millions: the
// targets of such readers pass on only pictures within a budget of their
// own (every size below runs the same code). A picture whose size cannot be
// read from its header passes, and its reader refuses it itself.
bool pictureWithin(const QByteArray& bytes, qint64 cells);

// A picture as a file of the format would hold it, for seeds.
QByteArray encoded(const QImage& image, const char* format);

// The bytes a record writer produces; empty when the writer fails.
QByteArray written(const std::function<bool(Fio*)>& writer);

} // namespace FuzzSupport

// The seed corpus of a target. Targets that read several kinds of input choose
// the reader by their first byte; add() with a selector puts it in front.
class FuzzSeeds {
public:
    void add(const QString& name, const QByteArray& input);
    void add(const QString& name, unsigned char selector, const QByteArray& input);

    struct Seed {
        QString name;
        QByteArray input;
    };
    std::vector<Seed> seeds;
};

// A target may define its seeds with HB_FUZZ_SEEDS(seeds) { seeds.add(...); };
// a target without them starts from an empty corpus.
void hbFuzzSeeds(FuzzSeeds& seeds);
#define HB_FUZZ_SEEDS(seeds) void hbFuzzSeeds(FuzzSeeds& seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
