// Reads what the template store sends: a listing reply through the listing
// parse, and a download (its manifest header and its body) through the
// install's checks, from arbitrary bytes.
#include "FuzzSupport.h"

#include "board/Board.h"
#include "board/ProjectFile.h"
#include "constraints/Constraint.h"
#include "templates/TemplateStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The first input byte modulo ReaderCount chooses between a listing reply and a download, and the
// rest is the reply itself. Both paths abort when a result breaks a rule the store's callers could
// lean on, while refused input simply returns. The constraints are cleared after each reader has
// run, so one input does not leave them to the next.
enum Reader { Listing, Download, ReaderCount };

void listing(const QByteArray& input)
{
    const TemplateStore::Listing l = TemplateStore::parseListing(input);
    // A listing that is not ok must carry no items at all, but an ok one may be empty.
    if (!l.ok && !l.items.isEmpty())
        std::abort();
    if (l.items.size() > TemplateStore::MaxItems)
        std::abort();
    for (const TemplateStore::Item& item : l.items) {
        // These two results are dropped: the calls run only to see that arbitrary item text does
        // not bring them down.
        TemplateStore::priceLine(item);
        TemplateStore::fetchable(QUrl(item.thumb));
        // An id of 0 and a title of exactly 200 UTF-16 units pass; -1 or 201 aborts.
        if (item.id < 0 || item.title.size() > 200)
            std::abort();
    }
}

void download(const QByteArray& input)
{
    const auto [manifest, body] = FuzzSupport::split(input);
    QString reason;
    const bool project = TemplateStore::isProject(body, &reason);
    // A body is installed only when it reads back as a project.
    if (!project && reason.isEmpty())
        std::abort();
    // Described even when the body was refused. With an empty manifest, as in the "html" seed,
    // name and category must still come out non-blank, and spaces alone count as blank.
    const TemplateInfo t = TemplateStore::describe(manifest, QStringLiteral("Store Title"));
    if (t.name.trimmed().isEmpty() || t.category.trimmed().isEmpty())
        std::abort();
    TemplateStore::refusal(403, body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // The static initialiser runs once, on the first input, so the limit is in place before any
    // body is read. The comma expression only gives the call a value to store.
    static const bool budget = (Board::limitGridBytes(Board::MinGridBytes), true);
    (void)budget;
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case Listing: listing(input); break;
    case Download: download(input); break;
    default: break;
    }
    Constraint::clearAll();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    const QJsonObject item{{QStringLiteral("id"), 7},         {QStringLiteral("title"), QStringLiteral("Wall Sign")},
                           {QStringLiteral("price"), "4.99"}, {QStringLiteral("owned"), true},
                           {QStringLiteral("licensed"), true}, {QStringLiteral("thumb"), "https://store.example/7.png"},
                           {QStringLiteral("draft"), false}};
    seeds.add(QStringLiteral("listing"), Listing,
              QJsonDocument(QJsonObject{{QStringLiteral("ok"), true},
                                        {QStringLiteral("released"), true},
                                        {QStringLiteral("templates"), QJsonArray{item}}})
                  .toJson(QJsonDocument::Compact));
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Seed"), false, false, false, false);
    QByteArray project;
    QString error;
    ProjectFile::toBytes(board, project, &error);
    const QByteArray manifest = QByteArray(R"({"name":"Wall Sign","category":"Sign","length":12,"width":8})").toBase64();
    // A manifest in base64 with a real project body, the pair an install expects; joined puts
    // together what split takes apart in download().
    seeds.add(QStringLiteral("download"), Download, FuzzSupport::joined(manifest, project));
    seeds.add(QStringLiteral("html"), Download, FuzzSupport::joined({}, "<html><body>proxy</body></html>"));
}
