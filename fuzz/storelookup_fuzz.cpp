// Reads the pattern service's replies as the store lookups do: search lists, pattern lookups, store page links
// and downloaded items (pattern files, projects, collections), each decoded first as the HTTP client decodes it.
// A search list read in one pass must give what the parsed reply gives: any difference stops the run.
#include "FuzzSupport.h"

#include "patterns/Pattern.h"
#include "web/NetworkManager.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The input's first byte modulo ReaderCount picks the reader, so 7 gives 7 % 5 = 2, Lookup.
// ReaderCount has to stay last, and reordering the others changes what saved inputs exercise.
enum Reader : unsigned char { PatternSearch, ProjectSearch, Lookup, Link, Download, ReaderCount };

// The replies of one MiB at most: every cap runs the same code.
constexpr qint64 kCap = 1 << 20;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Runs the two parseSearch overloads on one body, the raw bytes against the parsed object, and
// aborts unless they agree on length, order and the compared fields.
void sameBothWays(const QByteArray& body, PatternQuorrel::ItemEnum kind)
{
    const QList<PatternQuorrel::ResultsType> read = PatternQuorrel::parseSearch(body, kind);
    // An empty body stands for an empty object here and does not go through parseObject.
    const QList<PatternQuorrel::ResultsType> parsed =
        PatternQuorrel::parseSearch(body.isEmpty() ? QJsonObject() : NetworkManager::parseObject(body), kind);
    // Comparing the sizes first keeps parsed[i] in range, as the loop does not start when they
    // differ.
    bool same = read.size() == parsed.size();
    // QString's == treats null and empty as equal, so isNull is compared separately to catch a
    // title that is missing on one side and empty on the other.
    for (qsizetype i = 0; same && i < read.size(); ++i)
        same = read[i].id == parsed[i].id && read[i].title == parsed[i].title &&
               read[i].title.isNull() == parsed[i].title.isNull() && read[i].url == parsed[i].url;
    if (!same)
        std::abort();
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    // One item of either kind and one with no kind, so that both searches have entries to tell
    // apart.
    const QJsonArray found = {QJsonObject{{"id", 1001}, {"kind", "Pattern"}, {"title", "Oak leaf"}},
                              QJsonObject{{"id", 2001}, {"kind", "Project"}, {"title", "Birdhouse"}},
                              QJsonObject{{"id", 3}, {"title", "No kind"}}};
    const QByteArray search = json({{"search", found}});
    // The header text splits at its newlines into an empty line, the content type and another
    // empty line, the three values the entry point hands to decodeBody.
    seeds.add("patterns", PatternSearch, FuzzSupport::joined("\napplication/json\n", search));
    seeds.add("projects", ProjectSearch, FuzzSupport::joined("\napplication/json\n", search));
    seeds.add("indented", PatternSearch,
              FuzzSupport::joined("\napplication/json\n", QJsonDocument(QJsonObject{{"search", found}}).toJson()));
    // Raw string literals keep the backslashes, so the JSON escapes reach the parsers undecoded.
    // The body mixes a nested array ahead of the list, a string id, a surrogate pair, a negative
    // id, an escaped quote, a bare number and a fractional id.
    seeds.add("odd", PatternSearch,
              FuzzSupport::joined("\napplication/json\n",
                                  QByteArray(R"({"x":[[{"a":1}]],"search":[{"id":"7","kind":"Pattern","title":"\u00e9\ud83c\udf33"},)"
                                             R"({"id":-1,"kind":"Pattern","title":"a\"b"},3,{"id":1.5}]})")));
    seeds.add("lookup", Lookup,
              FuzzSupport::joined("\napplication/json\n",
                                  json({{"search", QJsonArray{QJsonObject{{"id", 1001},
                                                                          {"checksum", "abc"},
                                                                          {"title", "Oak leaf"},
                                                                          {"price", 2.99},
                                                                          {"keywords", "leaf"},
                                                                          {"description", "A leaf"},
                                                                          {"detail", "iVBORw0KGgo="}}}}})));
    seeds.add("link", Link, FuzzSupport::joined("\napplication/json\n", json({{"link", "https://store.test/p/1"}})));
    // Twelve heights for the 4 by 3 pattern below; the count has to follow those dimensions.
    std::vector<float> heights(12, 0.5f);
    Pattern pattern("Oak leaf", 4, 3, heights.data(), 0, 0, 0, 0, 0);
    QTemporaryDir dir;
    // Stays empty if saving or reopening fails, which leaves the seed with its headers and no
    // body.
    QByteArray ptn;
    if (pattern.save(dir.filePath("leaf.ptn"))) {
        QFile file(dir.filePath("leaf.ptn"));
        if (file.open(QIODevice::ReadOnly))
            ptn = file.readAll();
    }
    seeds.add("pattern", Download,
              FuzzSupport::joined("\napplication/hobbelstane pattern\nattachment; filename=\"Oak leaf.ptn\"", ptn));
    seeds.add("project", Download,
              FuzzSupport::joined("\napplication/zip\nattachment; filename=\"Birdhouse.zip\"", "PK\x03\x04"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // An empty input has no reader byte, and size - 1 would wrap round to a huge length.
    if (size == 0)
        return 0;
    const auto [headers, body] = FuzzSupport::split(FuzzSupport::bytes(data + 1, size - 1));
    // Input may hold fewer than three header lines; value() then returns an empty array where
    // indexing would be out of range.
    const QList<QByteArray> lines = headers.split('\n');
    const Reader reader = Reader(data[0] % ReaderCount);
    // A search reads the JSON body itself; the other lookups read the map form.
    QByteArray json;
    const bool search = reader == PatternSearch || reader == ProjectSearch;
    // The last argument is null except for searches, so json is filled for sameBothWays alone
    // while the other readers use the returned map.
    const QMap<QString, QVariant> reply = NetworkManager::decodeBody(body, lines.value(0), lines.value(1),
                                                                     lines.value(2), kCap, search ? &json : nullptr);
    switch (reader) {
    case PatternSearch: sameBothWays(json, PatternQuorrel::Pattern); break;
    case ProjectSearch: sameBothWays(json, PatternQuorrel::Project); break;
    case Lookup: PatternQuorrel::makeIcon(PatternQuorrel::parseInfo(reply).detail); break;
    case Link: PatternQuorrel::parseLink(reply); break;
    // Takes ownership of the returned item and deletes it at the end of the statement; a null
    // result is harmless.
    case Download: std::unique_ptr<CollectionItem>(PatternQuorrel::itemFromReply(reply)); break;
    // Cannot be reached, since the modulo yields 0 to 4; it is listed so that the switch names
    // every enumerator.
    case ReaderCount: break;
    }
    return 0;
}
