// The store's replies as the program reads them: listing items and their
// price lines, the addresses it may fetch, downloads that are no project,
// the manifest header and free file names.
#include "TemplateFixtures.h"

#include "templates/TemplateStore.h"

#include "board/ProjectFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TemplateFixtures;

namespace {

// Ownership wins over the price: "4.99" gives "$4.99" until owned is true, then the install line
// with no amount. Zero, negative and non-numeric prices all read as "Free", while an empty price
// gives an empty line.
TEST(TemplateStore, PriceLines)
{
    struct Case {
        const char* price;
        bool owned;
        const char* line;
    };
    const Case cases[] = {{"4.99", false, "$4.99"}, {"0", false, "Free"},   {"n/a", false, "Free"},
                          {"", false, ""},          {"4.99", true, "Owned - double-click to install"},
                          {"-3", false, "Free"}};
    for (const Case& c : cases) {
        TemplateStore::Item item;
        item.price = QString::fromLatin1(c.price);
        item.owned = c.owned;
        EXPECT_EQ(TemplateStore::priceLine(item), QString::fromLatin1(c.line)) << c.price << c.owned;
    }
}

// Five array entries become four items: the bare number 5 is dropped, while objects with a
// missing, negative or too large id keep their place with id 0. Code that uses an item therefore
// has to treat 0 as "no id".
TEST(TemplateStore, Listings)
{
    const TemplateStore::Listing good = TemplateStore::parseListing(
        R"({"ok":true,"released":false,"templates":[{"id":7,"title":"Wall Sign","price":"4.99","owned":true,
            "licensed":true,"storeUrl":"https://s/7","thumb":"https://s/7.png","draft":true},
            {"title":"No Id"}, 5, {"id":-4}, {"id":1e20}]})");
    ASSERT_TRUE(good.ok);
    EXPECT_FALSE(good.released);
    // Stops the test on a wrong count, because the checks below index up to items[3].
    ASSERT_EQ(good.items.size(), 4);
    EXPECT_EQ(good.items[0].id, 7);
    EXPECT_EQ(good.items[0].title, "Wall Sign");
    EXPECT_TRUE(good.items[0].owned && good.items[0].licensed && good.items[0].draft);
    EXPECT_EQ(good.items[1].id, 0);
    EXPECT_EQ(good.items[2].id, 0);
    EXPECT_EQ(good.items[3].id, 0);
    // A reply counts when it is an object whose ok is the boolean true: the text "true" is
    // refused, and so is ok false even with a filled templates list.
    for (const char* bad : {"", "<html>", "[]", R"({"ok":false,"templates":[{"id":1}]})", R"({"ok":"true"})"})
        EXPECT_FALSE(TemplateStore::parseListing(bad).ok) << bad;
}

TEST(TemplateStore, FetchableAddresses)
{
    // The upper-case scheme passes because QUrl turns schemes into lower case while parsing.
    for (const char* ok : {"http://127.0.0.1:9/a.png", "https://store.example/t.png", "HTTPS://store.example/x"})
        EXPECT_TRUE(TemplateStore::fetchable(QUrl(QString::fromLatin1(ok)))) << ok;
    for (const char* no : {"file:///etc/passwd", "qrc:/Mallowyard", "data:image/png;base64,AAAA", "", "https:///x",
                           "ftp://store.example/x", "relative/path.png"})
        EXPECT_FALSE(TemplateStore::fetchable(QUrl(QString::fromLatin1(no)))) << no;
}

TEST(TemplateStore, OnlyAProjectIsInstalled)
{
    auto board = plank(128, 10, 6);
    // Real project bytes are the starting point, so the damaged samples below differ from an
    // accepted file just in their cut or their first four bytes.
    QByteArray project;
    QString error;
    ASSERT_TRUE(ProjectFile::toBytes(*board, project, &error));
    QString reason;
    EXPECT_TRUE(TemplateStore::isProject(project, &reason));
    // The samples cover a web page, an empty reply, cuts after 6 and 60 bytes, and a full-length
    // project whose first four bytes are replaced.
    for (const QByteArray& bad : {QByteArray("<html>proxy</html>"), QByteArray(), project.left(6), project.left(60),
                                  QByteArray("TYKT") + project.mid(4)}) {
        // Cleared on each pass, so that the text left by the sample before cannot satisfy the
        // check.
        reason.clear();
        EXPECT_FALSE(TemplateStore::isProject(bad, &reason));
        EXPECT_EQ(reason, "the store sent no project");
    }
    // The error text in a JSON reply is preferred. An empty or non-JSON body falls back to the
    // status number, 0 included.
    EXPECT_EQ(TemplateStore::refusal(403, R"({"error":"Not owned"})"), "Not owned");
    EXPECT_EQ(TemplateStore::refusal(500, ""), "the store answered 500");
    EXPECT_EQ(TemplateStore::refusal(0, "<html>"), "the store answered 0");
}

// The header carries the manifest JSON as base64. The title passed beside it is a fallback: "Wall
// Sign" from the manifest wins over "Title".
TEST(TemplateStore, ManifestHeader)
{
    TemplateInfo t;
    t.name = QStringLiteral("Wall Sign");
    t.category = QStringLiteral("Signs");
    t.length = 24;
    t.width = 12;
    const TemplateInfo described = TemplateStore::describe(TemplateCatalog::manifestJson(t).toBase64(), "Title");
    EXPECT_EQ(described.name, "Wall Sign");
    EXPECT_EQ(described.category, "Signs");
    EXPECT_EQ(described.length, 24);
    // Nothing usable: the title and "Other".
    for (const QByteArray& header : {QByteArray(), QByteArray("!!!not base64"), QByteArray("e30=") /* {} */})
    {
        const TemplateInfo d = TemplateStore::describe(header, QStringLiteral("Title"));
        EXPECT_EQ(d.name, "Title");
        EXPECT_EQ(d.category, "Other");
    }
}

// A name counts as taken when a project, manifest or picture with the same base name exists, so an
// installed template never picks up another one's side files.
TEST(TemplateStore, FreeNamesLeaveOtherTemplatesAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(TemplateStore::freeProjectPath(folder, "wall-sign"), folder + "/wall-sign.tvn");
    for (const char* other : {"wall-sign.jpg", "wall-sign.png", "wall-sign.json", "wall-sign.tvn"}) {
        // A folder of its own for each file, so that this one file alone pushes the name on to
        // "(2)".
        QTemporaryDir one;
        ASSERT_TRUE(write(one.filePath(QString::fromLatin1(other)), "x"));
        EXPECT_EQ(TemplateStore::freeProjectPath(one.path(), "wall-sign"), one.path() + "/wall-sign (2).tvn") << other;
    }
    ASSERT_TRUE(write(folder + "/wall-sign.tvn", "x"));
    // A lone picture is enough to block number 2, which makes 3 the next free number.
    ASSERT_TRUE(write(folder + "/wall-sign (2).png", "x"));
    EXPECT_EQ(TemplateStore::freeProjectPath(folder, "wall-sign"), folder + "/wall-sign (3).tvn");
    // With 3 to 999 filled as well, the search gives up and returns an empty path, which a caller
    // has to check before writing.
    for (int n = 3; n <= 999; ++n)
        ASSERT_TRUE(write(folder + QStringLiteral("/wall-sign (%1).tvn").arg(n), "x"));
    EXPECT_TRUE(TemplateStore::freeProjectPath(folder, "wall-sign").isEmpty());
}

} // namespace
