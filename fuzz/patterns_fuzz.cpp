// Reads relief patterns: pattern records in one stream or as header and detail, .ptn files, the drag payload, and the exchange stream with and without a key.
#include "FuzzSupport.h"

#include "patterns/Pattern.h"
#include "patterns/PatternDrag.h"
#include "patterns/SelectArea.h"

#include <QDataStream>
#include <QFont>

#include <cmath>
#include <vector>

namespace {

// The first byte modulo ReaderCount picks the reader, so 9 gives FileReader, and reordering these
// values changes what a saved input means. Readers that yield a pattern pass it to use(), which
// works through its cells; the selection reader only loads. No result is compared with an expected
// one, so a run fails only when reading or using the data crashes or trips a sanitizer. The seeds
// come mostly from the matching save and toPtr writers, which gives the readers well-formed input
// to start from.
enum Reader : unsigned char {
    RecordReader,
    HeaderDetailReader,
    FileReader,
    DragReader,
    ExchangeReader,
    KeyedExchangeReader,
    SelectionReader,
    ReaderCount
};

// Shared by the keyed reader and the keyed seeds; if the two differed, those seeds would no longer
// match the key they are read with.
const QString exchangeKey = QStringLiteral("8362951047");

// What a caller does with a pattern it read: every stored cell is looked at.
void use(const Pattern& pattern)
{
    // A refused or empty record can leave a pattern without a body, and the steps below
    // dereference it.
    if (!pattern.body)
        return;
    pattern.md5Sum();
    Pattern copy(pattern, true);
    copy.body->ensureFullRes();
    copy.boundsRect();
}

void readExchange(const QByteArray& input, const QString& key)
{
    QDataStream stream(input);
    // The unique_ptr takes ownership of the returned pattern, and null means the stream gave none.
    std::unique_ptr<Pattern> pattern(Pattern::fromPtr(stream, QStringLiteral("hand-off"), key));
    if (pattern)
        use(*pattern);
}

QByteArray record(const Pattern& pattern, int version)
{
    // With no second Fio the whole record goes into one stream, which is the form RecordReader,
    // FileReader and DragReader take.
    return FuzzSupport::written([&](Fio* fio) { return pattern.save(fio, nullptr, version); });
}

QByteArray exchange(const Pattern& pattern, const QString& key, bool legacy)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    pattern.toPtr(stream, key, legacy);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case RecordReader: {
        FuzzSupport::Stream fio(rest);
        use(Pattern::load(fio.get()));
        break;
    }
    case HeaderDetailReader: {
        const auto [header, detail] = FuzzSupport::split(rest);
        FuzzSupport::Stream headerFio(header);
        FuzzSupport::Stream detailFio(detail);
        Pattern pattern;
        // Both parts load into the same pattern, header first; the detail is not read at all when
        // the header is refused.
        if (pattern.loadHeader(headerFio.get()) && pattern.loadDetail(detailFio.get()))
            use(pattern);
        break;
    }
    case FileReader:
        // An empty path means the scratch file could not be made, so the input is skipped. The
        // name is read on its own first, and its outcome does not decide whether the full load is
        // tried.
        if (const QString path = FuzzSupport::file(rest, QStringLiteral(".ptn")); !path.isEmpty()) {
            QString name;
            Pattern::readNameOnly(path, &name);
            Pattern pattern;
            if (pattern.load(path, true))
                use(pattern);
        }
        break;
    case DragReader: {
        QMimeData payload;
        payload.setData(QString::fromLatin1(PatternDrag::mimeType()), rest);
        Pattern pattern;
        if (PatternDrag::decode(&payload, &pattern))
            use(pattern);
        break;
    }
    case ExchangeReader:
        readExchange(rest, QString());
        break;
    case KeyedExchangeReader:
        readExchange(rest, exchangeKey);
        break;
    case SelectionReader: {
        FuzzSupport::Stream fio(rest);
        SelectArea area;
        area.load(fio.get());
        break;
    }
    }
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    std::vector<float> cells(7 * 5);
    // Gives 35 uneven heights from -20 up to below 280, some of them negative: cell 0 is -20, cell
    // 8 is 296 - 20 = 276, and cell 9 wraps to 33 - 20 = 13.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = float(std::fmod(i * 37.0, 300.0)) - 20.0f;
    Pattern plain(QStringLiteral("rose"), 7, 5, cells.data(), 0, 0, 0, 0, 0);
    plain.setRise(0.25f);
    for (int version : {9, 10, 11})
        seeds.add(QStringLiteral("record-v%1").arg(version), RecordReader, record(plain, version));
    Pattern reduced = Pattern::makeReduced(QStringLiteral("reduced"), 7, 5, cells.data(), 1, 300);
    seeds.add("record-reduced", RecordReader, record(reduced, 0));
    Pattern profiled = Pattern::makeProfiled(QStringLiteral("profiled"), 7, 5, cells.data(), 1,
                                             {0.0f, 0.5f, 1.0f}, 1, 6, 300);
    seeds.add("record-profiled", RecordReader, record(profiled, 0));
    const Pattern text(QStringLiteral("motto"), QStringLiteral("Ab"), nullptr, {}, QFont(QStringLiteral("DejaVu Sans"), 12),
                       0, 0, Pattern::Raster, false);
    // The seed is added only if the text produced a body, as use() would pass over one without.
    if (text.body)
        seeds.add("record-text", RecordReader, record(text, 0));

    QByteArray header, detail;
    {
        // The inner scope destroys both writers, and then their buffers, before the two byte
        // arrays are joined below.
        QBuffer headerBuffer(&header), detailBuffer(&detail);
        Fio headerFio(headerBuffer, Fio::Write), detailFio(detailBuffer, Fio::Write);
        plain.save(&headerFio, &detailFio);
    }
    seeds.add("header-detail", HeaderDetailReader, FuzzSupport::joined(header, detail));
    seeds.add("file", FileReader, record(plain, 0));
    seeds.add("drag", DragReader, record(plain, 0));
    // Makes four seeds: each stream form, v1 when legacy is true and v2 otherwise, once without a
    // key and once with it.
    for (bool legacy : {false, true}) {
        seeds.add(legacy ? "exchange-v1" : "exchange-v2", ExchangeReader, exchange(plain, QString(), legacy));
        seeds.add(legacy ? "exchange-keyed-v1" : "exchange-keyed-v2", KeyedExchangeReader,
                  exchange(plain, exchangeKey, legacy));
    }
    seeds.add("selection", SelectionReader, QByteArray(1, '\0'));
}
