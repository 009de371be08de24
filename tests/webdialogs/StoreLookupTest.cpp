// The pattern service's lookups against the stand-in: the addresses asked,
// the kind filter, what every failure gives, the downloaded item kinds and
// the result icons.
#include "DownloadFixture.h"

#include "core/Fio.h"
#include "patterns/Pattern.h"
#include "web/NetworkManager.h"
#include "web/dialogs/PatternQuorrel.h"
#include "web/dialogs/SearchReplyReader.h"
#include "web/dialogs/StoreItems.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <memory>

namespace {

using Q = PatternQuorrel;

class StoreLookup : public DownloadTest {
protected:
    void TearDown() override
    {
        // The override outlives a test because it is set through a static call. Resetting it here
        // also covers a test that an ASSERT ended early.
        Q::setTimeoutOverride(0);
        DownloadTest::TearDown();
    }
    // The stand-in's catalogue, replaced by these items.
    void catalogue(const QJsonArray& items)
    {
        serve("store/catalogue.json", QJsonDocument(QJsonObject{{"items", items}}).toJson());
    }
    // The encoded form is needed to compare escapes: the default form of toString() would show %20
    // as a plain space.
    static QString tail(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }
    static QJsonObject fileReply(const QByteArray& body, const QString& name)
    {
        // The body travels as Base64 because a JSON string cannot carry arbitrary bytes, such as
        // those of a saved pattern. The name in the header is what the download tests vary to
        // choose the item kind.
        return {{"status", 200},
                {"contentType", "application/octet-stream"},
                {"bodyBase64", QString::fromLatin1(body.toBase64())},
                {"headers", QJsonObject{{"Content-Disposition", "attachment; filename=\"" + name + "\""}}}};
    }
};

TEST_F(StoreLookup, AddressesCarryTheKeyAsOneSegment)
{
    // A key made of digits, such as 1234, is looked up by id; anything else, including 12a, by
    // title. The field list changes with it: the id lookup asks for the title and the title lookup
    // for the id. An unescaped slash in a/b would make two segments, so it has to arrive as %2F.
    // Patterns and libraries share one search address, while projects have their own.
    struct Case {
        QUrl url;
        QString ending;
    } cases[] = {
        {Q::lookupUrl("1234"), "/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/title/id/1234"},
        {Q::lookupUrl("Oak leaf"), "/thumbnail/id/title/Oak%20leaf"},
        {Q::lookupUrl("a/b"), "/thumbnail/id/title/a%2Fb"},
        {Q::lookupUrl("12a"), "/id/title/12a"},
        {Q::searchUrl("oak", Q::Project), "/api.php/Patterns/id/kind/title/filterproj/oak"},
        {Q::searchUrl("oak", Q::Pattern), "/api.php/Patterns/id/kind/title/oak"},
        {Q::searchUrl("oak", Q::Library), "/api.php/Patterns/id/kind/title/oak"},
        {Q::projectLinkUrl(2001), "/api.php/Store/link/id/2001"},
        {Q::patternLinkUrl(QUuid("{3f2a1c5e-7b44-4d0e-9a61-0c5e2b7d9a01}")),
         "/api.php/Store/link/fileId/%7B3f2a1c5e-7b44-4d0e-9a61-0c5e2b7d9a01%7D"},
        {Q::downloadUrl(77), "/api.php/Patterns/download/id/77"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(tail(c.url).endsWith(c.ending)) << qPrintable(tail(c.url));
    EXPECT_TRUE(tail(Q::lookupUrl("1234")).startsWith(service.base().toString()));
}

TEST_F(StoreLookup, SearchesKeepTheAskedKind)
{
    // All five titles contain "oak", so the differences between the searches below come from the
    // kind alone.
    catalogue({QJsonObject{{"id", 1}, {"kind", "Pattern"}, {"title", "Oak leaf"}},
               QJsonObject{{"id", 2}, {"kind", "Project"}, {"title", "Oak table"}},
               QJsonObject{{"id", 3}, {"title", "Oak shelf"}}, // no kind: a project
               QJsonObject{{"id", 4}, {"kind", "Library"}, {"title", "Oak collection"}},
               QJsonObject{{"id", 5}, {"kind", "Gadget"}, {"title", "Oak gadget"}}});
    const auto ids = [](const QList<Q::ResultsType>& results) {
        QList<int> out;
        for (const Q::ResultsType& r : results)
            out << r.id;
        return out;
    };
    EXPECT_EQ(ids(Q::searchPatterns("oak", Q::Pattern)), QList<int>{1});
    EXPECT_EQ(ids(Q::searchPatterns("oak", Q::Library)), QList<int>{4});
    // The pattern and library searches both asked this address, hence two requests. The reply
    // holds other kinds too, and the client drops what was not asked for.
    EXPECT_EQ(service.count("/api.php/Patterns/id/kind/title/oak"), 2);
    EXPECT_EQ(ids(Q::searchPatterns("oak", Q::Project)), (QList<int>{2, 3}));
    EXPECT_EQ(service.count("/api.php/Patterns/id/kind/title/filterproj/oak"), 1);
    // A kind text the client does not know counts as a project.
    const QVariantList list = {QVariantMap{{"id", 5}, {"kind", "Gadget"}}, QVariantMap{{"id", 6}, {"kind", "Pattern"}},
                               QVariant("not an object")};
    // Gadget passes as a project, the pattern is dropped, and the entry that is no object is
    // passed over without spoiling the rest, which leaves id 5.
    EXPECT_EQ(ids(Q::parseSearch({{"search", list}}, Q::Project)), QList<int>{5});

    const QList<Q::ResultsType> results = Q::searchPatterns("leaf", Q::Pattern);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].title, "Oak leaf");
    EXPECT_TRUE(tail(results[0].url).endsWith("/api.php/Patterns/download/id/1"));
    // The item has no thumbnail, so its icon is the plain black square.
    EXPECT_EQ(results[0].icon.pixmap(120, 120).toImage().pixelColor(60, 60), QColor(Qt::black));
}

// The search reads the parsed reply itself: values of another type than the
// catalogue's own still count as they always did (a text id by its number,
// anything outside 0 .. 2^31 - 1 as no id, no kind as a project).
TEST_F(StoreLookup, SearchResultsReadOddValuesAsTheMapDid)
{
    // 12.9 is cut to 12, not rounded to 13. 3.0e9 lies above 2147483647 and becomes 0, as do -1
    // and the text x7, while a true flag counts as 1.
    struct Case {
        QJsonValue id, kind;
        int wantId;
        Q::ItemEnum found;
    } cases[] = {
        {QJsonValue("7"), QJsonValue("Pattern"), 7, Q::Pattern},
        {QJsonValue(12.9), QJsonValue("Pattern"), 12, Q::Pattern},
        {QJsonValue(-1), QJsonValue("Pattern"), 0, Q::Pattern},
        {QJsonValue(3.0e9), QJsonValue("Pattern"), 0, Q::Pattern},
        {QJsonValue("x7"), QJsonValue("Pattern"), 0, Q::Pattern},
        {QJsonValue(true), QJsonValue("Library"), 1, Q::Library},
        {QJsonValue(9), QJsonValue(), 9, Q::Project},
    };
    // One catalogue, each case found by its own title.
    QJsonArray items;
    for (const Case& c : cases) {
        // items.size() is the row's index before it is appended, so the title "Case 3 oak" belongs
        // to cases[3]. The loop below relies on this.
        QJsonObject item{{"id", c.id}, {"title", QStringLiteral("Case %1 oak").arg(items.size())}};
        // A null kind in the table means that the member is left out altogether, not sent as null.
        if (!c.kind.isNull())
            item.insert("kind", c.kind);
        items.append(item);
    }
    catalogue(items);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Case& c = cases[i];
        const QString title = QStringLiteral("Case %1 oak").arg(i);
        const QList<Q::ResultsType> results = Q::searchPatterns(title, c.found);
        // The size must be checked with ASSERT, since the lines below read element 0.
        ASSERT_EQ(results.size(), 1) << qPrintable(title);
        EXPECT_EQ(results[0].id, c.wantId) << qPrintable(title);
        EXPECT_EQ(results[0].title, title);
        // The address is built from the id as read, so an id that is refused gives one ending in
        // /0.
        EXPECT_TRUE(tail(results[0].url).endsWith("/api.php/Patterns/download/id/" + QString::number(c.wantId)));
        // The map form of the same reply gives the same.
        const QList<Q::ResultsType> mapped =
            Q::parseSearch(QVariantMap{{"search", QVariantList{items[i].toObject().toVariantMap()}}}, c.found);
        ASSERT_EQ(mapped.size(), 1);
        EXPECT_EQ(mapped[0].id, c.wantId);
        EXPECT_EQ(mapped[0].url, results[0].url);
    }
    // A kind that is no text is read by its text, here a project (the stand-in's project
    // search would drop it itself).
    const QJsonObject numbered{{"search", QJsonArray{QJsonObject{{"id", 8}, {"kind", 3}, {"title", "Oak"}}}}};
    // The kind 3 matches no known kind text, so it falls to project like any other unknown kind
    // and is absent from the pattern results.
    ASSERT_EQ(Q::parseSearch(numbered, Q::Project).size(), 1);
    EXPECT_EQ(Q::parseSearch(numbered, Q::Project)[0].id, 8);
    EXPECT_TRUE(Q::parseSearch(numbered, Q::Pattern).isEmpty());
    // A "search" that is not a list: nothing.
    EXPECT_TRUE(Q::parseSearch(QVariantMap{{"search", "not a list"}}, Q::Pattern).isEmpty());
}

// A search reads its reply in one pass over the bytes wherever that gives what
// the parsed reply gives, and parses it where it may not: each reply read both
// ways, for every kind, gives the same results.
TEST_F(StoreLookup, SearchRepliesReadInOnePassAsParsed)
{
    // One item of each kind, with id 8 left without a kind so that it must come out as the
    // project.
    const QByteArray items = R"([{"id":7,"kind":"Pattern","title":"Oak"},{"id":8,"title":"Shelf"},)"
                             R"({"id":9,"kind":"Library","title":"Set"}])";
    // Inside the outer object these lists reach 71 and 61 levels. The one pass accepts 61 and
    // leaves 71 to the parser, so its depth limit lies between the two.
    const QByteArray deep = QByteArray(70, '[') + QByteArray(70, ']');
    const QByteArray shallow = QByteArray(60, '[') + QByteArray(60, ']');
    // `onePass` is what the reader must return: true if it read the whole reply itself, false if
    // it left the reply to the parser. False does not mean that there are no results: the row with
    // the text id "7" is left to the parser, which can still read it.
    struct Case {
        QByteArray body;
        bool onePass;
        const char* label;
    } cases[] = {
        {"{\"search\":" + items + "}", true, "compact"},
        {QJsonDocument::fromJson("{\"search\":" + items + "}").toJson(), true, "indented"},
        {"\t{\r\n \"search\" :\n" + items + " }\n", true, "blanks"},
        {R"({"m":{"a":[1,{"b":null}],"c":true},"search":[{"id":7,"kind":"Pattern","title":"Oak",)"
         R"("tags":["x",{"y":false}],"n":{}}],"z":"w"})",
         true, "other keys and values passed over"},
        {R"({"search":[1,"x",null,[{"id":3,"kind":"Pattern"}],{"id":4,"kind":"Pattern","title":"T"}]})", true,
         "entries that are no object"},
        {R"({"search":{"id":1,"kind":"Pattern"}})", true, "a search that is no list"},
        {R"({"search":"none"})", true, "a search that is a text"},
        {R"({"other":[{"id":1,"kind":"Pattern"}]})", true, "no search"},
        {R"({"search":[{"id":-1,"kind":"Pattern"},{"id":3000000000,"kind":"Pattern"},)"
         R"({"id":18446744073709551615,"kind":"Pattern"},{"id":2147483647,"kind":"Pattern"}]})",
         true, "ids out of range"},
        {R"({"search":[{"kind":"Pattern"},{"id":5,"kind":"Pattern","x":1,"x":2}]})", true,
         "no id or title, a repeated other key"},
        {R"({"search":[{"id":1,"kind":"Pattern","title":"Oak \"leaf\" \\ \/ \n \u00e9 \ud83c\udf33 \u0000."}]})",
         true, "escapes"},
        {"{\"search\":[{\"id\":1,\"kind\":\"Pattern\",\"title\":\"Bl\xC3\xA4tter \xF0\x9F\x8C\xB3\"}]}", true,
         "UTF-8 title"},
        {"{\"search\":[{\"id\":1,\"kind\":\"Pattern\",\"title\":\"\xEF\xBB\xBFOak\"}]}", true,
         "a title starting with a byte order mark"},
        {R"({"x":)" + shallow + R"(,"search":[{"id":1,"kind":"Pattern"}]})", true, "nested 61 deep"},
        // Left to the parsed reading.
        {R"({"x":)" + deep + R"(,"search":[{"id":1,"kind":"Pattern"}]})", false, "nested 71 deep"},
        {R"({"search":[{"id":"7","kind":"Pattern"}]})", false, "a text id"},
        {R"({"search":[{"id":true,"kind":"Library"}]})", false, "a flag id"},
        {R"({"search":[{"id":12.9,"kind":"Pattern"}]})", false, "a fraction id"},
        {R"({"search":[{"id":1e2,"kind":"Pattern"}]})", false, "an exponent id"},
        {R"({"search":[{"id":99999999999999999999,"kind":"Pattern"}]})", false, "an id past 64 bits"},
        {R"({"search":[{"id":1,"kind":"Pattern","price":2.5}]})", false, "a fraction elsewhere"},
        {R"({"search":[{"id":8,"kind":3,"title":"Oak"}]})", false, "a numeric kind"},
        {R"({"search":[{"id":8,"kind":"Project","title":null}]})", false, "a null title"},
        {R"({"search":[{"id":8,"kind":"Project","title":["a"]}]})", false, "a list title"},
        {R"({"search":[{"id":1,"id":2,"kind":"Pattern"}]})", false, "a repeated id"},
        {R"({"search":[],"search":[{"id":1,"kind":"Pattern"}]})", false, "a repeated search"},
        {R"({"search":[{"id":1,"kind":"Pattern","title":"\udc00"}]})", false, "half a surrogate pair"},
        {R"({"search":[{"id":1,"kind":"Pattern","title":"\ud800"}]})", false, "the other half"},
        {"{\"search\":[{\"id\":1,\"kind\":\"Pattern\",\"title\":\"\xFF\"}]}", false, "no UTF-8"},
        {"\xEF\xBB\xBF{\"search\":[]}", false, "a byte order mark"},
        {QByteArray("{\"search\":[]}\0{", 15), false, "a zero byte"},
        {R"([{"search":[]}])", false, "a list"},
        {R"({"search":[{"id":1,}]})", false, "a trailing comma"},
        {R"({"search":[{"id":1)", false, "cut short"},
        {R"({"search":[]} x)", false, "more after the object"},
        {"", false, "nothing"},
    };
    for (const Case& c : cases) {
        int items = 0;
        // Asking the reader directly shows which way was taken. The comparison below cannot show
        // that, because parseSearch() gives the same results either way.
        EXPECT_EQ(SearchReplyReader::read(c.body, [&](SearchReplyReader::Item&) { ++items; }), c.onePass)
            << c.label;
        // Each kind filters out different entries, so a difference hidden under one kind can show
        // under another.
        for (Q::ItemEnum kind : {Q::Pattern, Q::Project, Q::Library}) {
            // The argument type chooses the way: raw bytes may go through the one pass, while the
            // object from parseObject() has already been parsed.
            const QList<Q::ResultsType> read = Q::parseSearch(c.body, kind);
            const QList<Q::ResultsType> parsed = Q::parseSearch(NetworkManager::parseObject(c.body), kind);
            // Both lists are indexed together below, so a difference in size has to end the test
            // before one of them is read past its end.
            ASSERT_EQ(read.size(), parsed.size()) << c.label << " kind " << kind;
            for (qsizetype i = 0; i < read.size(); ++i) {
                EXPECT_EQ(read[i].id, parsed[i].id) << c.label;
                EXPECT_EQ(read[i].title, parsed[i].title) << c.label;
                // QString's comparison treats a null and an empty string as equal, so whether a
                // title was absent or just empty is compared separately.
                EXPECT_EQ(read[i].title.isNull(), parsed[i].title.isNull()) << c.label;
                EXPECT_EQ(read[i].url, parsed[i].url) << c.label;
                // Equal cache keys mean the same shared icon, not merely the same pixels. No row
                // carries a thumbnail, so both ways must hand out one common icon for items
                // without a picture.
                EXPECT_EQ(read[i].icon.cacheKey(), parsed[i].icon.cacheKey()) << c.label;
            }
        }
    }
    // The rows above are not all empty: the one pass found what the parse found.
    EXPECT_EQ(Q::parseSearch(cases[0].body, Q::Project).size(), 1);
    // Index 10 is the "escapes" row, so a row added above it means changing this number. value(0)
    // gives a default result for an empty list, so a miss fails the comparison instead of reading
    // past the end. The zero character is appended separately because fromUtf8() stops at a zero
    // byte in a C string, and the final dot shows that the title goes on after it.
    EXPECT_EQ(Q::parseSearch(cases[10].body, Q::Pattern).value(0).title,
              QString::fromUtf8("Oak \"leaf\" \\ / \n \u00e9 \U0001F333 ") + QChar(0) + '.');
}

TEST_F(StoreLookup, LookupsByIdAndTitleFillTheRecord)
{
    // The picture is sent as Base64 text and must come back as the original PNG bytes, so the
    // record's `detail` is already decoded.
    const QByteArray picture = png(8, 4, Qt::red);
    catalogue({QJsonObject{{"id", 1234},
                           {"kind", "Pattern"},
                           {"title", "Oak leaf"},
                           {"price", 2.5},
                           {"checksum", "abc"},
                           {"keywords", "leaf"},
                           {"description", "A leaf"},
                           {"detail", QString::fromLatin1(picture.toBase64())}},
               QJsonObject{{"id", 9}, {"kind", "Pattern"}, {"title", "a/b"}}});
    // The digits take the id address. The call with "Oak leaf" further down takes the title
    // address and must reach the same item.
    const Q::InfoType byId = Q::getPatternInfo("1234");
    EXPECT_EQ(byId.id, 1234);
    EXPECT_EQ(byId.title, "Oak leaf");
    EXPECT_FLOAT_EQ(byId.price, 2.5f);
    EXPECT_EQ(byId.checksum, "abc");
    EXPECT_EQ(byId.keywords, "leaf");
    EXPECT_EQ(byId.description, "A leaf");
    EXPECT_EQ(byId.detail, picture);
    EXPECT_EQ(Q::getPatternInfo("Oak leaf").id, 1234);
    // The slash stays inside the one title segment.
    EXPECT_EQ(Q::getPatternInfo("a/b").id, 9);
}

TEST_F(StoreLookup, EveryFailureGivesTheEmptyRecord)
{
    // The item does exist in the catalogue, so a lookup that got past its scripted failure would
    // show up as id 1.
    catalogue({QJsonObject{{"id", 1}, {"kind", "Pattern"}, {"title", "Oak leaf"}}});
    const QString path = "/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/id/title/Oak leaf";
    // The short limit makes the delayed reply in the second row count as timed out. TearDown()
    // puts it back.
    Q::setTimeoutOverride(1);
    // The refused and the cut-short replies carry a well-formed body with id 1. An id of 0
    // therefore shows that the status and the broken transfer were respected, even though the body
    // could be read.
    struct Case {
        const char* label;
        QList<QJsonObject> script;
    } cases[] = {
        {"refused", {QJsonObject{{"status", 403}, {"body", "{\"search\":[{\"id\":1}]}"}}}},
        {"timed out", {QJsonObject{{"status", 0}, {"delay", 2500}}}},
        {"cut short", {QJsonObject{{"status", 200}, {"body", "{\"search\":[{\"id\":1}]}"}, {"cutShort", true}}}},
        {"not JSON", {QJsonObject{{"status", 200}, {"contentType", "text/html"}, {"body", "<html>"}}}},
    };
    for (const Case& c : cases) {
        // Each row queues one reply, and the single lookup after it uses that reply up, so the
        // rows do not run into each other.
        ASSERT_TRUE(script(path, c.script)) << c.label;
        const Q::InfoType info = Q::getPatternInfo("Oak leaf");
        EXPECT_EQ(info.id, 0) << c.label;
        EXPECT_TRUE(info.title.isEmpty() && info.checksum.isEmpty() && info.detail.isEmpty()) << c.label;
        EXPECT_EQ(info.price, 0.0f) << c.label;
    }
    // Here the service answers properly and finds nothing. The caller gets the same empty record
    // as after a failure and cannot tell the two apart by it.
    const Q::InfoType none = Q::getPatternInfo("Nothing like it");
    EXPECT_EQ(none.id, 0);
    EXPECT_TRUE(none.title.isEmpty());
    EXPECT_TRUE(Q::searchPatterns("Nothing like it", Q::Pattern).isEmpty());
}

TEST_F(StoreLookup, StorePagesOfPatternsAndProjects)
{
    // The project is found by its id and the pattern by its fileId, the UUID written with braces.
    // Both give back the item's own `link`.
    catalogue({QJsonObject{{"id", 2001}, {"kind", "Project"}, {"title", "Birdhouse"}, {"link", "https://store.test/p/2001"}},
               QJsonObject{{"id", 1001},
                           {"kind", "Pattern"},
                           {"title", "Oak leaf"},
                           {"fileId", "{3f2a1c5e-7b44-4d0e-9a61-0c5e2b7d9a01}"},
                           {"link", "https://store.test/leaf"}}});
    EXPECT_EQ(Q::findProjectInStore(2001), QUrl("https://store.test/p/2001"));
    EXPECT_EQ(Q::findPatternInStore(QUuid("{3f2a1c5e-7b44-4d0e-9a61-0c5e2b7d9a01}")), QUrl("https://store.test/leaf"));
    // Something the store does not know gives an empty address, so callers have to test for that
    // before they open the page.
    EXPECT_TRUE(Q::findProjectInStore(4).isEmpty());
    EXPECT_TRUE(Q::findPatternInStore(QUuid::createUuid()).isEmpty());
    EXPECT_EQ(Q::storeRecord("2001").value("title").toString(), "Birdhouse");
    EXPECT_TRUE(Q::storeRecord("9999").isEmpty());
}

TEST_F(StoreLookup, TheSeededCatalogueAnswersWithoutAFile)
{
    QFile::remove(files.filePath("store/catalogue.json"));
    EXPECT_FALSE(Q::searchPatterns("", Q::Pattern).isEmpty());
    EXPECT_FALSE(Q::searchPatterns("", Q::Project).isEmpty());
    EXPECT_FALSE(Q::searchPatterns("", Q::Library).isEmpty());
    const Q::InfoType leaf = Q::getPatternInfo("Oak leaf");
    EXPECT_EQ(leaf.id, 1001);
    // The seeded detail has to decode as a real picture, not just be present.
    EXPECT_FALSE(QImage::fromData(leaf.detail).isNull());
}

TEST_F(StoreLookup, DownloadedItemsByFileName)
{
    // Twelve heights fill the 4 by 3 pattern. The vector lives to the end of the test, longer than
    // the pattern that was given its data.
    std::vector<float> heights(12, 0.5f);
    Pattern pattern("Oak leaf", 4, 3, heights.data(), 0, 0, 0, 0, 0);
    const QString written = files.filePath("leaf.ptn");
    // The bytes come from a real save, so the damaged row below is exactly the first half of a
    // file that reads well when whole.
    ASSERT_TRUE(pattern.save(written));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ptn = file.readAll();
    const QString path = "/api.php/Patterns/download/id/5";
    // The file name's ending decides the kind. A pattern must also be readable, so half a file
    // gives no item, while the project and the collection are made without a look at their
    // contents: "no zip at all" still gives a project. The ending is compared whole, so mpn5 does
    // not pass as mpn.
    struct Case {
        const char* label;
        QJsonObject reply;
        const char* kind; // null: no item
    } cases[] = {
        {"a pattern", fileReply(ptn, "Oak leaf.ptn"), "Pattern"},
        {"a damaged pattern", fileReply(ptn.left(ptn.size() / 2), "Oak leaf.ptn"), nullptr},
        {"a project, not read", fileReply("no zip at all", "Birdhouse.zip"), "Project"},
        {"a collection", fileReply("whatever", "3001.mpn"), "Library"},
        {"mpn5 is not mpn", fileReply("whatever", "3001.mpn5"), nullptr},
        {"anything else", fileReply("whatever", "notes.txt"), nullptr},
        {"an error", QJsonObject{{"status", 500}}, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(script(path, {c.reply})) << c.label;
        // The caller owns the returned item, and the unique_ptr frees it in every row, including
        // those that leave the loop body early.
        std::unique_ptr<CollectionItem> item(Q::downloadItem(Q::downloadUrl(5)));
        if (!c.kind) {
            EXPECT_EQ(item, nullptr) << c.label;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.label;
        EXPECT_TRUE(item->itemIsA(c.kind)) << c.label;
        // Only the first row yields a Pattern, and its name is the file name without the ending.
        // It must not count as being in the library merely because it was downloaded. The other
        // kinds have no thumbnail to show.
        if (auto* p = dynamic_cast<Pattern*>(item.get())) {
            EXPECT_EQ(p->name, "Oak leaf");
            EXPECT_EQ(p->width(), 4);
            EXPECT_FALSE(p->inLibrary);
        } else {
            EXPECT_TRUE(item->itemThumb().isNull()) << c.label;
        }
    }
}

TEST_F(StoreLookup, IconsAreCentredOnBlack)
{
    const QImage empty = Q::makeIcon(QByteArray()).pixmap(120, 120).toImage();
    EXPECT_EQ(empty.size(), QSize(120, 120));
    const QImage junk = Q::makeIcon("not a picture").pixmap(120, 120).toImage();
    // No data and data that is no picture both give a full black square, tested at two opposite
    // corners and the middle.
    for (const QImage& image : {empty, junk})
        for (const QPoint p : {QPoint(0, 0), QPoint(60, 60), QPoint(119, 119)})
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::black));

    // The 240 by 120 picture is scaled to 120 by 60 to fit the width. (120 - 60) / 2 leaves 30
    // black rows above and below, so red runs from row 30 to row 89, and rows 29 and 90 are the
    // nearest black ones.
    const QImage wide = Q::makeIcon(png(240, 120, Qt::red)).pixmap(120, 120).toImage();
    EXPECT_EQ(wide.pixelColor(60, 29), QColor(Qt::black));
    EXPECT_EQ(wide.pixelColor(60, 30), QColor(Qt::red));
    EXPECT_EQ(wide.pixelColor(0, 60), QColor(Qt::red));
    EXPECT_EQ(wide.pixelColor(119, 89), QColor(Qt::red));
    EXPECT_EQ(wide.pixelColor(60, 90), QColor(Qt::black));
}

} // namespace
