// Reads AI line drawings from arbitrary bytes: a drawing's text (first byte
// even: loaded, thinned at a small spacing, written again) or a re-trace
// reply (odd: its "svg" decoded and merged onto a fixed drawing, as the
// line-art dialog merges it).
#include "FuzzSupport.h"

#include "importers/LineArtDrawing.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int ReaderCount = 2;
// The most a reply's drawing may hold once decoded, as in the dialog.
constexpr qint64 MaxTraceBytes = qint64(32) * 1024 * 1024;

const char* const Fixed = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 1024\">\n"
                          "<path d=\"M 100 36 L 450 36\" fill=\"none\" stroke=\"black\"/>\n"
                          "<path d=\"M 50 38 L 380 38\" fill=\"none\" stroke=\"black\"/>\n"
                          "<path d=\"M 50 500 L 1000 500 L 990 502\" fill=\"none\" stroke=\"black\"/>\n</svg>\n";

// Thinning gives ascending indices of the drawing's strokes, and what build
// writes of them reads again.
void check(const LineArtDrawing& d, const QList<int>& kept)
{
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept[i] < 0 || kept[i] >= d.strokes.size() || (i > 0 && kept[i] <= kept[i - 1]))
            std::abort();
    LineArtDrawing again;
    again.loadFromText(d.build(kept));
}

void thin(const LineArtDrawing& d)
{
    check(d, d.keep(4.95));
    check(d, d.keep(2.5, QRectF(0, 0, 512, 512), {0}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    if (data[0] % ReaderCount == 0) {
        LineArtDrawing d;
        if (d.loadFromText(QString::fromUtf8(input)))
            thin(d);
        return 0;
    }
    const QJsonObject reply = QJsonDocument::fromJson(input).object();
    const QByteArray encoded = reply.value(QStringLiteral("svg")).toString().toLatin1();
    if (encoded.size() / 4 * 3 > MaxTraceBytes + 3)
        return 0;
    const QByteArray svg = QByteArray::fromBase64(encoded);
    if (svg.isEmpty() || svg.size() > MaxTraceBytes)
        return 0;
    LineArtDrawing drawing;
    if (!drawing.loadFromText(QString::fromLatin1(Fixed)))
        std::abort();
    LineArtDrawing finer;
    int first = -1;
    if (finer.loadFromText(QString::fromUtf8(svg)) && drawing.appendFrom(finer, &first)) {
        if (first != 3)
            std::abort();
        thin(drawing);
    }
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    // Drawings as build writes them.
    LineArtDrawing d;
    d.loadFromText(QString::fromLatin1(Fixed));
    seeds.add(QStringLiteral("drawing"), 0, d.build({0, 1, 2}).toUtf8());
    seeds.add(QStringLiteral("drawing-thinned"), 0, d.build(d.keep(4.95)).toUtf8());
    seeds.add(QStringLiteral("numbers"), 0,
              "<svg viewBox='0 0 64 32'><path d=\"M.5-1.5e1,+2 3. L 7e 1.5.5 1e999\"/><path d=\"M 0 0 L 9 9\"/>"
              "<path d=\"M1 1 L2 2\"></path><path id=\"a\" d=\"M 5 5 L 6 6\" d=\"M 7 7 L 8 8\"/></svg>");
    // Replies as the stand-in's script gives them: the area's outline, one of
    // another size, and an empty one.
    auto reply = [](const QByteArray& svg) {
        return QJsonDocument(QJsonObject{{QStringLiteral("svg"), QString::fromLatin1(svg.toBase64())}}).toJson();
    };
    seeds.add(QStringLiteral("reply"), 1,
              reply("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 1024\"><path d=\"M 0 0 L 512 0 L "
                    "512 512 L 0 512 Z M 0 0 L 512 512\" fill=\"none\" stroke=\"black\"/></svg>\n"));
    seeds.add(QStringLiteral("reply-larger"), 1,
              reply("<svg viewBox=\"0 0 1024.6 1024\"><path d=\"M 0 0 L 5 5\"/></svg>"));
    seeds.add(QStringLiteral("reply-empty"), 1, "{\"svg\": \"\"}");
}
