// The store page against the stand-in: the listing with prices and
// ownership, failures and time-outs, the pictures, and installing owned
// templates without taking another template's place or installing a page
// that is no project.
#include "StoreFixture.h"

#include "board/Board.h"

#include <QTemporaryDir>

using namespace PickerFixture;

namespace {

// Runs the store page on seeded and scripted listings and judges it by its rows, its status text,
// the requests counted and the files on disk. item() builds one listing row and downloadOf() one
// download reply, with projectBytes() as the genuine content. Scripts have to be in place before
// the action that sends the request, so a listing is scripted before the page is shown and a
// download before the double-click. Install adds the way from a listed row to that double-click.
// Its tests tell a finished install from a refused one by the user folder, the status and
// catalogueChanged.
QStringList entries(QListWidget* list)
{
    QStringList out;
    // A null list, which storeList gives while there is no store page, yields no entries.
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Leaves out the thumb key, which the picture test inserts itself. The store address ends in the
// id, so a page that was opened can be traced back to its row.
QJsonObject item(int id, const QString& title, const QString& price, bool owned, bool licensed = true)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("price"), price},
            {QStringLiteral("owned"), owned},
            {QStringLiteral("licensed"), licensed},
            {QStringLiteral("storeUrl"), QStringLiteral("https://store.example/t/%1").arg(id)}};
}

// A project file's bytes: a 10 x 6 in board.
QByteArray projectBytes()
{
    auto board = TemplateFixtures::plank(128, 10, 6);
    QByteArray bytes;
    QString error;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(ProjectFile::toBytes(*board, bytes, &error));
    return bytes;
}

// Base64 lets arbitrary bytes pass through the JSON script, and keeps the manifest to characters
// that a header may carry. An empty manifest still sends the header, with an empty value.
QJsonObject downloadOf(const QByteArray& body, const QByteArray& manifest, int status = 200)
{
    return {{QStringLiteral("status"), status},
            {QStringLiteral("bodyBase64"), QString::fromLatin1(body.toBase64())},
            {QStringLiteral("contentType"), QStringLiteral("application/octet-stream")},
            {QStringLiteral("headers"),
             QJsonObject{{QStringLiteral("X-HB-Template-Manifest"), QString::fromLatin1(manifest.toBase64())}}}};
}

TEST_F(StoreTest, TheSeededListingWithPricesOwnershipAndPictures)
{
    TemplatePickerDialog d(nullptr, QString(), {info("A", "Sign")}, QUALITY_GOOD);
    EXPECT_EQ(showStore(d), "6 template(s) on Mallowyard. Double-click one to install it if you own it, or to buy it "
                            "on the store.");
    QListWidget* list = storeList(d);
    // Rows keep the order of the listing, and ownership takes the place of the price: an owned
    // template shows no amount at all.
    EXPECT_EQ(entries(list), QStringList({"House Number\nOwned - double-click to install",
                                          "Ripple Plaque\nOwned - double-click to install",
                                          "Heritage Crest\nOwned - double-click to install", "Garden Gate\n$9.99",
                                          "Welcome Mat\nFree", "Spring Wreath\nOwned - double-click to install"}));
    EXPECT_EQ(list->item(5)->toolTip(), "Not released yet — visible to you only.");
    EXPECT_TRUE(list->item(0)->toolTip().isEmpty());
    // The stand-in's pictures replaced the placeholder, each on its row.
    const QImage first = list->item(0)->icon().pixmap(192, 144).toImage();
    const QImage second = list->item(1)->icon().pixmap(192, 144).toImage();
    // Two rows with the same image would mean that the placeholder was still there or that one
    // picture landed on both.
    EXPECT_NE(first, second);
    // The middle of the 192 x 144 icon; a pixel that is not fully transparent there shows that
    // something was drawn.
    EXPECT_NE(first.pixelColor(96, 72).alpha(), 0);
    // The token went in a header, never into a request line.
    EXPECT_FALSE(service.standardError().contains(account.token.toUtf8()));

    // Shown again: not asked again.
    backToTemplates(d);
    showStore(d);
    EXPECT_EQ(service.count(QStringLiteral("/wp-json/hobbelstane/v1/templates")), 1);
}

TEST_F(StoreTest, SignedOutTheListingCarriesNoCredentials)
{
    // Removes the account altogether, which is not the same as clearing its token: there is no
    // service object left to ask. Done before the dialog is built.
    AccountService::setInstance(nullptr);
    TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
    showStore(d);
    // The stand-in names nothing owned and shows no draft without a customer.
    EXPECT_EQ(entries(storeList(d)),
              QStringList({"House Number\n$4.99", "Ripple Plaque\nFree", "Heritage Crest\n$12.00",
                           "Garden Gate\n$9.99", "Welcome Mat\nFree"}));
}

TEST_F(StoreTest, EmptyFailedAndSilentListings)
{
    struct Case {
        const char* label;
        // One reply for each request expected, so the cases that ask twice carry two.
        QList<QJsonObject> replies;
        const char* status;
        // 1 when the first listing counted as an answer and is kept, 2 when it counted as a
        // failure and the next showing asks again.
        int requestsAfterTwoShowings;
    };
    // An empty or staged listing is still a valid answer. A false ok, a status of 500 and a page
    // that is not JSON are all treated alike, as a store that could not be reached.
    const Case cases[] = {
        {"nothing for sale", {listingOf({})},
         "No templates are for sale on Mallowyard yet.\n\nUse Add… to install one you have already downloaded.", 1},
        {"ok false", {listingOf({}, false), listingOf({}, false)},
         "Mallowyard could not be reached. It will try again the next time this tab is opened.", 2},
        {"server error", {{{QStringLiteral("status"), 500}, {QStringLiteral("body"), QStringLiteral("oops")}},
                          {{QStringLiteral("status"), 500}}},
         "Mallowyard could not be reached. It will try again the next time this tab is opened.", 2},
        {"not JSON", {{{QStringLiteral("status"), 200}, {QStringLiteral("body"), QStringLiteral("<html>proxy</html>")}}, listingOf({})},
         "Mallowyard could not be reached. It will try again the next time this tab is opened.", 2},
        {"staged", {listingOf({item(7, "Draft Sign", "3", false)}, true, false)},
         "1 template(s) staged on Mallowyard. They are not on sale yet and customers cannot see them.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One service runs through the whole loop, so the request counts of one case would
        // otherwise add to those of the next.
        WebServiceProcess::send("POST", service.url(QStringLiteral("/control/reset")));
        ASSERT_TRUE(scriptListing(c.replies));
        TemplatePickerDialog d(nullptr, QString(), {info("A", "Sign")}, QUALITY_GOOD);
        EXPECT_EQ(showStore(d), QString::fromUtf8(c.status));
        backToTemplates(d);
        // The status is not compared this time; the second showing matters only for the count that
        // follows.
        showStore(d);
        EXPECT_EQ(service.count(QStringLiteral("/wp-json/hobbelstane/v1/templates")), c.requestsAfterTwoShowings);
    }

    // A listing slower than the limit: did not answer, asked again later.
    TemplatePickerDialog::setStoreLimits(300, 300, 300);
    ASSERT_TRUE(scriptListing({{{QStringLiteral("delay"), 3000}}}));
    TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
    EXPECT_EQ(showStore(d), "Mallowyard did not answer. Check your connection; it will try again the next time this "
                            "tab is opened.");
}

TEST_F(StoreTest, PicturesGoToTheirRowsAndOnlyFromTheWeb)
{
    // The one genuine picture in this test, given to row B alone.
    const QString picture = service.url(QStringLiteral("/wp-json/hobbelstane/v1/template-thumb/101.png")).toString();
    QJsonObject a = item(1, "A", "1", false), b = item(2, "B", "1", false), c = item(3, "C", "1", false),
                e = item(4, "E", "1", false);
    // The four rows carry an empty address, a real picture, a local file and an oversized picture,
    // so only the second may end up with an icon other than the placeholder.
    a.insert(QStringLiteral("thumb"), QString());
    b.insert(QStringLiteral("thumb"), picture);
    c.insert(QStringLiteral("thumb"), QStringLiteral("file:///etc/passwd"));
    // Its script announces 9 << 20 = 9437184 bytes against a cap of 8388608, while the body is a
    // single character: the announced length has to decide, not what arrives.
    e.insert(QStringLiteral("thumb"), service.url(QStringLiteral("/big.png")).toString());
    ASSERT_TRUE(scriptListing({listingOf({a, b, c, e})}));
    // A picture that announces more than the 8 MiB cap is dropped unread.
    ASSERT_TRUE(service.script(QStringLiteral("/big.png"),
                               {{{QStringLiteral("status"), 200},
                                 {QStringLiteral("body"), QStringLiteral("x")},
                                 {QStringLiteral("cutShort"), true},
                                 {QStringLiteral("length"), double(qint64(9) << 20)}}}));
    TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
    showStore(d);
    QListWidget* list = storeList(d);
    // Fatal, because item() gives null past the end and the lines below would follow that pointer.
    ASSERT_EQ(list->count(), 4);
    // Drawn from an empty TemplateInfo with the dialog's own palette and at the same size, so the
    // images can be compared pixel by pixel.
    const QImage placeholder =
        TemplateGalleryDialog::iconFor(TemplateInfo(), d.palette()).pixmap(192, 144).toImage();
    EXPECT_EQ(list->item(0)->icon().pixmap(192, 144).toImage(), placeholder);
    EXPECT_NE(list->item(1)->icon().pixmap(192, 144).toImage(), placeholder);
    EXPECT_EQ(list->item(2)->icon().pixmap(192, 144).toImage(), placeholder);
    EXPECT_EQ(list->item(3)->icon().pixmap(192, 144).toImage(), placeholder);
}

// Serves the tests that go on from a listing to an install; each works with a single row, which
// activate() takes as row 0.
class Install : public StoreTest {
protected:
    // The picker on its store page with one listed item.
    void list(TemplatePickerDialog& d, const QJsonObject& entry)
    {
        // The helper returns void because the fatal assertions need it; when one fails, only the
        // helper is left and the calling test goes on.
        ASSERT_TRUE(scriptListing({listingOf({entry})}));
        showStore(d);
        ASSERT_EQ(storeList(d)->count(), 1);
    }
    // Sends the double-click signal directly. The install, with its download, runs inside that
    // call, so the status returned is the final one and the tests look at files straight away.
    QString activate(TemplatePickerDialog& d)
    {
        QListWidget* store = storeList(d);
        emit store->itemDoubleClicked(store->item(0));
        return status(d) ? status(d)->text() : QString();
    }
    // Zero means that the install was stopped before anything was requested.
    int downloads() { return service.count(QStringLiteral("/wp-json/hobbelstane/v1/template-download")); }
};

TEST_F(Install, WhatCannotBeInstalled)
{
    // Lives through all four blocks, so that a web page opened by any of them is recorded and no
    // browser starts.
    OpenedPages opened;
    {
        TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
        // An id of 0 is not usable even though the row says owned: the double-click does nothing
        // and asks nothing.
        list(d, item(0, "No Id", "1", true));
        activate(d);
        EXPECT_EQ(downloads(), 0);
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
    {
        TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
        // Not owned, so the double-click leads to the store's page for this row and the status
        // explains how to come back.
        list(d, item(5, "Gate", "9.99", false));
        EXPECT_EQ(activate(d), "\"Gate\" is open on Mallowyard. After you get it, click Check Mallowyard and "
                               "double-click it here to install it.");
        EXPECT_EQ(opened.pages, QList<QUrl>({QUrl(QStringLiteral("https://store.example/t/5"))}));
    }
    {
        TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
        // Owned but not licensed: the user gets an explanation, and no download is tried.
        list(d, item(6, "Crest", "12", true, false));
        activate(d);
        // Exactly one, which also shows that the two blocks before this one raised no prompt.
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked.last().title, "Install Template");
        EXPECT_TRUE(prompts.asked.last().text.startsWith("\"Crest\" was published by an older Plankwise"));
    }
    {
        TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
        list(d, item(7, "Mine", "1", true));
        // Cleared only after the listing was fetched, so the row still says owned and the sign-in
        // check at install time is what stops it. This block comes last because the account stays
        // signed out afterwards.
        account.token.clear();
        activate(d);
        EXPECT_EQ(prompts.asked.last().text,
                  "Please sign in to your Hobbelstane account to install templates you own.");
    }
    EXPECT_EQ(downloads(), 0);
}

TEST_F(Install, RefusedOrNoProject)
{
    struct Case {
        // Also the reason expected at the end of the status text, so changing it changes the
        // check.
        const char* label;
        QJsonObject reply;
    };
    // The service's own error text is shown when there is one, otherwise the status number. The
    // last two replies have status 200 and still fail, one being a web page and the other the
    // first 40 bytes of a real project.
    const Case cases[] = {
        {"Not owned", {{QStringLiteral("status"), 403},
                       {QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("Not owned")}}}}},
        {"the store answered 500", {{QStringLiteral("status"), 500}, {QStringLiteral("body"), QString()}}},
        {"the store sent no project", downloadOf("<html><body>Sign in to the proxy</body></html>", {})},
        {"the store sent no project", downloadOf(projectBytes().left(40), {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.value(QStringLiteral("status")).toInt());
        TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
        // The title holds quotes and "%2" to show that it is not treated as a pattern. In the
        // expected text arg() fills the lowest marker, %1, with the reason, and "%2" stays as it
        // is.
        list(d, item(8, "Wall \"%2\" Sign", "1", true));
        ASSERT_TRUE(scriptDownload({c.reply}));
        EXPECT_EQ(activate(d), QStringLiteral("\"Wall \"%2\" Sign\" could not be installed: %1")
                                   .arg(QString::fromUtf8(c.label)));
        EXPECT_FALSE(d.catalogueChanged);
        // Folders count as well, so a refused install may not even leave an empty category folder
        // behind.
        EXPECT_TRUE(QDir(TemplateCatalog::userDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(Install, NamesTakeNoOtherTemplatesPlace)
{
    struct Case {
        const char* label;
        QByteArray manifest;
        QStringList before; // files already in the user folder
        // Relative to the user folder, and written in the cleaned form that folders and files get.
        const char* installed;
        // The category as the manifest spells it; it may differ from the folder, as with "../x",
        // which is stored under "x".
        const char* category;
    };
    TemplateInfo wall;
    wall.name = QStringLiteral("Wall Sign");
    wall.category = QStringLiteral("Sign");
    // Has a name but no category, which leads to the folder "other" and the category "Other".
    TemplateInfo loose;
    loose.name = QStringLiteral("Loose");
    TemplateInfo climbing;
    climbing.name = QStringLiteral("Up");
    // Taken literally, this would lead out of the user folder; the expected path drops the
    // climbing part and stays inside it.
    climbing.category = QStringLiteral("../x");
    TemplateInfo nested = climbing;
    // The slash turns into a dash, so the result is the single folder "a-b" and not one folder
    // within another.
    nested.category = QStringLiteral("a/b");
    // In the first two cases either a project or a lone manifest is enough to make the name count
    // as taken. Without a manifest the name comes from the listing, so "Store Title" becomes
    // "store-title".
    const Case cases[] = {
        {"beside its project", TemplateCatalog::manifestJson(wall), {"sign/wall-sign.tvn"}, "sign/wall-sign (2).tvn",
         "Sign"},
        {"beside a lone manifest", TemplateCatalog::manifestJson(wall), {"sign/wall-sign.json"},
         "sign/wall-sign (2).tvn", "Sign"},
        {"no category", TemplateCatalog::manifestJson(loose), {}, "other/loose.tvn", "Other"},
        {"a climbing category", TemplateCatalog::manifestJson(climbing), {}, "x/up.tvn", "../x"},
        {"a nested category", TemplateCatalog::manifestJson(nested), {}, "a-b/up.tvn", "a/b"},
        {"no manifest", QByteArray(), {}, "other/store-title.tvn", "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The first two cases both expect "wall-sign (2)", which the second would find already
        // taken if the first one's files were still there.
        QDir(TemplateCatalog::userDir()).removeRecursively();
        for (const QString& f : c.before)
            ASSERT_TRUE(TemplateFixtures::write(TemplateCatalog::userDir() + QLatin1Char('/') + f, "kept"));
        TemplatePickerDialog d(nullptr, QString(), {}, QUALITY_GOOD);
        list(d, item(9, "Store Title", "1", true));
        ASSERT_TRUE(scriptDownload({downloadOf(projectBytes(), c.manifest)}));
        activate(d);
        const QString path = TemplateCatalog::userDir() + QLatin1Char('/') + QLatin1String(c.installed);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        for (const QString& f : c.before)
            EXPECT_EQ(TemplateFixtures::bytes(TemplateCatalog::userDir() + QLatin1Char('/') + f), "kept");
        // Set by a finished install only; the refused ones above leave it false.
        EXPECT_TRUE(d.catalogueChanged);
        // The new template is the chosen card.
        EXPECT_EQ(d.chosen().projectPath, path);
        EXPECT_EQ(d.chosen().category, QString::fromUtf8(c.category));
        // A picture has to lie beside the project under the same base name. completeBaseName()
        // removes only the last suffix, so "wall-sign (2).tvn" goes with "wall-sign (2).png".
        EXPECT_TRUE(QFile::exists(QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() +
                                  QStringLiteral(".png")));
    }
}

} // namespace
