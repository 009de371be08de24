// Reads pattern service "/search.php" replies through the SVG catalogue's
// parse (with the reply's own bytes standing in for every thumbnail fetched)
// and user SVG ids through the rule that makes them paths. A bad reply gives
// empty or partial results and never a "my:" id; an id never names a path
// outside "My SVGs".
#include "FuzzSupport.h"

#include "panels/SvgCatalog.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The first input byte modulo ReaderCount picks one of three readers, and the bytes after it are
// that reader's whole input: a first byte of 4 gives 4 % 3 = 1, ThumbReader. A reader returns
// quietly when its rules hold, whatever the bytes, and aborts when one is broken. ReaderCount must
// stay last, and reordering the others changes what existing inputs mean.
enum Reader : unsigned char { ReplyReader, ThumbReader, IdReader, ReaderCount };

void reply(const QByteArray& input)
{
    // Bytes that are not a JSON object end up as an empty map, and both parses still run on it, so
    // the page count below must be at least 1 even then.
    const QVariantMap map = QJsonDocument::fromJson(input).toVariant().toMap();
    for (const SvgCatalog::Collection& c : SvgCatalog::parseCollections(map))
        (void)c.count;
    const SvgCatalog::Page page = SvgCatalog::parsePage(map, 16, [&input](const QUrl&) { return input; });
    if (page.pages < 1)
        std::abort();
    for (const SvgCatalog::Item& item : page.items) {
        // The "my:" prefix marks the ids that id() below turns into file paths, so a reply must
        // not be able to plant one; the "page" seed tries with "my:x.svg".
        if (item.id.isEmpty() || item.id.startsWith(QLatin1String("my:")))
            std::abort();
        if (!item.thumb.isNull() && (item.thumb.width() > SvgCatalog::MaxThumbSide ||
                                     item.thumb.height() > SvgCatalog::MaxThumbSide))
            std::abort();
    }
}

void thumb(const QByteArray& input)
{
    // Undecodable bytes may give a null pixmap. Its size is 0 x 0, so it passes the limits and
    // goes on to the tinting, which must keep that size too.
    const QPixmap pixmap = SvgCatalog::thumbFromBytes(input, 24);
    if (pixmap.width() > SvgCatalog::MaxThumbSide || pixmap.height() > SvgCatalog::MaxThumbSide)
        std::abort();
    const QPixmap tinted = SvgCatalog::tintMonochrome(pixmap, QColor(20, 30, 40));
    if (tinted.size() != pixmap.size())
        std::abort();
}

void id(const QByteArray& input)
{
    const QString path = SvgCatalog::userFilePath(QString::fromUtf8(input));
    if (path.isEmpty())
        return;
    // The trailing slash matters: without it a sibling folder whose name merely starts the same
    // would pass the prefix test.
    const QString dir = SvgCatalog::userDir() + QLatin1Char('/');
    const QString name = path.mid(dir.size());
    // Any ".." in the name aborts, even inside a longer name. The last test compares resolved
    // folders, with cleanPath dropping the trailing slash that absolutePath does not have.
    if (!path.startsWith(dir) || name.isEmpty() || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name == QLatin1String(".") || name.contains(QLatin1String("..")) ||
        QFileInfo(path).absolutePath() != QDir::cleanPath(QFileInfo(dir).absoluteFilePath()))
        std::abort();
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    seeds.add("collections", ReplyReader, QByteArray(R"({"collections":[{"name":"All","count":3},{"name":"Birds"}]})"));
    seeds.add("page", ReplyReader,
              QByteArray(R"({"query":{"pages":3,"size":64},"search":[{"id":"a1","name":"Oak","thumb":"iVBORw0KGgo="},)"
                         R"({"id":"my:x.svg","name":"Planted"},{"id":"b2","name":"Ash","thumburl":"http://127.0.0.1/t"}]})"));
    seeds.add("svg", ThumbReader,
              QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><rect width=\"2\" height=\"2\"/></svg>"));
    seeds.add("user", IdReader, QByteArray("my:Rose Garden.svg"));
    seeds.add("up", IdReader, QByteArray("my:../x.svg"));
    seeds.add("dots", IdReader, QByteArray("my:.."));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // Without this, data[0] would read past the input and size - 1 would wrap round. A single byte
    // is enough: its reader runs on empty input.
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case ReplyReader: reply(input); break;
    case ThumbReader: thumb(input); break;
    case IdReader: id(input); break;
    }
    return 0;
}
