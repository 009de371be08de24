// Reads web replies as the HTTP client decodes them: gzip bodies (within a small reply cap), and whole
// replies from their Content-Encoding, Content-Type and Content-Disposition headers and body (JSON objects,
// files, compressed bodies).
#include "FuzzSupport.h"
#include "support/Gzip.h"

#include "web/NetworkManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>


namespace {

enum Reader : unsigned char { GunzipReader, ReplyReader, ReaderCount };

// A cap of 1 MiB: a few bytes of gzip inflate to the whole default cap
// (64 MiB), a second per input under the sanitizers, through the same code.
constexpr qint64 kCap = 1 << 20;

// The header part: encoding, type and disposition, one a line.
void decode(const QByteArray& input)
{
    const auto [headers, body] = FuzzSupport::split(input);
    const QList<QByteArray> lines = headers.split('\n');
    NetworkManager::decodeBody(body, lines.value(0), lines.value(1), lines.value(2), kCap);
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    // A reply as the web services write one: a JSON object.
    QJsonObject reply{{QStringLiteral("title"), QStringLiteral("Oak leaf")},
                      {QStringLiteral("tags"), QJsonArray{QStringLiteral("leaf"), QStringLiteral("oak")}},
                      {QStringLiteral("size"), QJsonObject{{QStringLiteral("w"), 3}}}};
    const QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    seeds.add(QStringLiteral("gzip"), GunzipReader, gzipBytes(json));
    seeds.add(QStringLiteral("json"), ReplyReader, FuzzSupport::joined("\napplication/json\n", json));
    seeds.add(QStringLiteral("json-gzip"), ReplyReader,
              FuzzSupport::joined("gzip\napplication/json\n", gzipBytes(json)));
    seeds.add(
        QStringLiteral("file"), ReplyReader,
        FuzzSupport::joined("\napplication/zip\nattachment; filename=\"Oak Leaf.zip\"", "PK\x03\x04rest"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case GunzipReader: NetworkManager::gunzip(rest, nullptr, kCap); break;
    case ReplyReader: decode(rest); break;
    }
    return 0;
}
