/*
 * Drives the News popup against a web service process that each test starts for itself. SetUp
 * stores that service's address in the settings and installs a test account and a recorder for
 * opened links, so a popup built with a mode flag sends its request there and its outcome can be
 * checked as soon as the constructor returns. A popup built from a ready reply skips the request
 * and tests layout, links and refusal of bad data. The tests then read the service's record of the
 * last request, the keys the popup stored and the popup's own widgets. Settings, account and link
 * handlers are shared by the whole process, so TearDown undoes them after each test.
 */
#include "web/dialogs/News.h"

#include "WebServiceProcess.h"
#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "web/NetworkManager.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Signed in exactly when an address is set. It starts empty, so a test that needs the email in a
// request must assign the address first.
struct NewsAccount : AccountService {
    QString address;
    bool isSignedIn() const override { return !address.isEmpty(); }
    QString assistantToken() override { return {}; }
    QString customerId() const override { return {}; }
    QString email() const override { return address; }
};

// Records the addresses handed to the desktop instead of opening them.
class NewsLinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by the name given as a string in SetUp, so renaming it
    // breaks the recording without a compile error.
    void open(const QUrl& url) { opened << url; }
};

class NewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and skips the test body, so no test runs against a
        // service that did not start.
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        // Clearing first leaves the article and reaction keys unset, so no test sees what an
        // earlier one stored.
        settings.clear();
        settings.setValue(QLatin1String(News::BaseUrlKey), service.base().toString());
        settings.sync();
        AccountService::setInstance(&account);
        parent.resize(1000, 900);
        // The "file" scheme is caught as well as the web schemes: a local link that got through
        // would show up in the recorder and not open something on the machine.
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // The account is a member of this fixture, so the global pointer to it has to go before
        // the fixture is destroyed.
        AccountService::setInstance(nullptr);
        TykSettings().clear();
        // Deferred deletions are not carried out until an event loop or this call handles them.
        // Doing it here destroys closed popups while their parent widget still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the stand-in kept of the last request.
    QJsonObject lastRequest()
    {
        // The service keeps its state in a file, which is read afresh on each call. A file that
        // cannot be opened, text that is not JSON and a missing key all come back as an empty
        // object.
        QFile file(service.stateFolder() + QStringLiteral("/news.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("lastRequest"))
            .toObject();
    }

    // Builds a reply that the popup accepts without any request: status "OK" and a "News" map.
    // Tests vary the body and banner, or copy the result and replace single fields.
    static VariantMap article(const QString& body, const QString& banner = QString())
    {
        return {{QStringLiteral("Status"), QStringLiteral("OK")},
                {QStringLiteral("News"),
                 VariantMap{{QStringLiteral("id"), 20},
                            {QStringLiteral("body"), body},
                            {QStringLiteral("banner"), banner},
                            {QStringLiteral("link_name"), QStringLiteral("Read on")},
                            {QStringLiteral("link"), QStringLiteral("https://example.org/a")}}}};
    }

    WebServiceProcess service;
    NewsAccount account;
    NewsLinkRecorder recorder;
    QWidget parent;
};

TEST_F(NewsTest, CheckModeSendsTheLastIdShowModeNever)
{
    // The stored id drives check mode: 12 is sent as "last", the service answers with article 14,
    // and showing it replaces the stored 12. The next check therefore sends 14.
    News::_setKey(QLatin1String(News::articleKey), QStringLiteral("12"));
    // A QPointer, because a popup with nothing to show may already have deleted itself; it then
    // reads as null and does not dangle.
    QPointer<News> check = new News(false, &parent);
    EXPECT_EQ(lastRequest().value(QStringLiteral("last")).toString(), QStringLiteral("12"));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->shown()); // 12 is older than the stand-in's article
    EXPECT_EQ(News::_getKey(QLatin1String(News::articleKey)), QStringLiteral("14"));
    check->close();

    QPointer<News> seen = new News(false, &parent);
    EXPECT_EQ(lastRequest().value(QStringLiteral("last")).toString(), QStringLiteral("14"));
    EXPECT_TRUE(!seen || !seen->shown()) << "an article already seen is not shown again";

    // Show mode leaves "last" empty, so the service offers its article again although 14 is
    // already stored as seen.
    QPointer<News> show = new News(true, &parent);
    EXPECT_TRUE(lastRequest().value(QStringLiteral("last")).toString().isEmpty());
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->shown());
    EXPECT_FALSE(show->banner()->pixmap().isNull()) << "the stand-in's banner decodes";
    EXPECT_EQ(show->linkButton()->text(), QStringLiteral("See the contest"));
    show->close();
}

TEST_F(NewsTest, TheReactionTravelsInTheBodyAndIsClearedOnlyAfterOk)
{
    // Without an address the account counts as signed out, and there would be no email for the
    // request body to carry.
    account.address = QStringLiteral("demo@hobbelstane.test");
    News::_setKey(QLatin1String(News::actionKey), QStringLiteral("C42"));
    const VariantMap body = News::requestBody(true);
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), account.address);
    EXPECT_EQ(body.value(QStringLiteral("action")).toString(), QStringLiteral("C42"));

    // A failure keeps the reaction for the next request.
    ASSERT_TRUE(
        service.script(QStringLiteral("/api.php/Article"),
                       {QJsonObject{{QStringLiteral("status"), 500},
                                    {QStringLiteral("body"),
                                     QJsonObject{{QStringLiteral("Status"), QStringLiteral("Down")}}}}}));
    // The single scripted reply is used up by this request. The popup below gets the service's
    // ordinary answer again, which is what lets one test cover failure first and success after it.
    QPointer<News> failed = new News(true, &parent);
    EXPECT_TRUE(!failed || !failed->shown());
    EXPECT_EQ(News::_getKey(QLatin1String(News::actionKey)), QStringLiteral("C42"));

    // Sends the reaction that the failed request left behind. Its removal is checked only after
    // this reply, since clearing it on sending would lose it whenever the service is down.
    QPointer<News> news = new News(true, &parent);
    const QJsonObject sent = lastRequest();
    EXPECT_EQ(sent.value(QStringLiteral("action")).toString(), QStringLiteral("C42"));
    // The service's record is asked whether an email came along, and the empty query shows that
    // neither email nor reaction was put in the URL.
    EXPECT_TRUE(sent.value(QStringLiteral("withEmail")).toBool());
    EXPECT_TRUE(sent.value(QStringLiteral("query")).toString().isEmpty()) << "nothing in the address";
    EXPECT_TRUE(News::_getKey(QLatin1String(News::actionKey)).isEmpty());
    if (news)
        news->close();
}

TEST_F(NewsTest, AnAddressThatMayNotCarryTheEmailIsNotAsked)
{
    // Replaces the address from SetUp with plain http on another host. The popup has to give up
    // before sending, so it is not shown and the service's request count stays where it was.
    TykSettings().setValue(QLatin1String(News::BaseUrlKey), QStringLiteral("http://news.example.org"));
    const int before = service.count(QStringLiteral("/api.php/Article"));
    QPointer<News> news = new News(true, &parent);
    EXPECT_TRUE(!news || !news->shown());
    EXPECT_EQ(service.count(QStringLiteral("/api.php/Article")), before);
}

TEST_F(NewsTest, SanitizingRemovesOnlyColours)
{
    // Each row names a piece that must survive and one that must be gone. Both are plain substring
    // checks on the output, so "color" in the font row rules out the attribute name as well as its
    // value.
    struct Case {
        const char* html;
        const char* kept;
        const char* gone;
    };
    // The rows cover double-quoted, single-quoted and unquoted attributes. "border-color:red;"
    // loses its colour part from the middle of the property name, leaving "border-", and the row
    // expecting "<td>" shows that the space before a removed attribute goes too.
    const Case cases[] = {
        {"<p style=\"color:red; font-weight:bold\">x</p>", "font-weight:bold", "color:red"},
        {"<p style=\"border-color:red;\">x</p>", "border-", "red"},
        {"<font color=red size=3>x</font>", "size=3", "color"},
        {"<td bgcolor=\"#fff\" align='left'>x</td>", "align='left'", "bgcolor"},
        {"<td bgcolor='#fff'>x</td>", "<td>", "#fff"},
        {"<p style=\"background: url(x); margin:0\">x</p>", "margin:0", "background"},
    };
    for (const Case& row : cases) {
        const QString out = News::_sanitizeHtml(QString::fromLatin1(row.html));
        EXPECT_TRUE(out.contains(QLatin1String(row.kept))) << row.html << " -> " << qPrintable(out);
        EXPECT_FALSE(out.contains(QLatin1String(row.gone))) << row.html << " -> " << qPrintable(out);
    }
}

TEST_F(NewsTest, TheBodyHeightStopsAtTheRoomAndNeverFallsBelowSixty)
{
    // Two hundred paragraphs need far more height than the parent offers, so the limit decides the
    // body's height and not the text.
    QString longBody;
    for (int i = 0; i < 200; ++i)
        longBody += QStringLiteral("<p>Line %1 of a very long article about carving.</p>").arg(i);
    QPointer<News> tall = new News(&parent, article(longBody));
    ASSERT_TRUE(tall && tall->shown());
    // The limit depends on the screen the test runs on. With the parent 900 high and 1080
    // available, it is the smaller of 900 and 1026, so 900.
    const int limit =
        qMin(parent.height(), int(QGuiApplication::primaryScreen()->availableGeometry().height() * 0.95));
    // What remains for the body after the banner's 200 pixels, the button and a fixed 74. With a
    // limit of 900 and a button hint of 30, room is 596 and the body gets 580. Where room is
    // scarce, 96 takes its place and the body gets 80.
    const int room = limit - 200 - tall->linkButton()->sizeHint().height() - 74;
    EXPECT_EQ(tall->body()->height(), qMax(room, 96) - 16);
    EXPECT_LE(tall->height(), limit);
    tall->close();

    // A short article gets what its text needs at the popup's text width.
    QPointer<News> medium =
        new News(&parent, article(QStringLiteral("<h1>Contest</h1><p>Carve a sign.</p><p>Win bits.</p>")));
    ASSERT_TRUE(medium && medium->shown());
    // Strictly between the minimum of 60 and a value well below the limit, so the height must have
    // come from measuring the text. Exact pixels would depend on the fonts installed.
    EXPECT_GT(medium->body()->height(), 60);
    EXPECT_LT(medium->body()->height(), 200);
    medium->close();

    // One short word needs less than 60 pixels, so here the minimum applies.
    QPointer<News> small = new News(&parent, article(QStringLiteral("Hi")));
    ASSERT_TRUE(small && small->shown());
    EXPECT_EQ(small->body()->height(), 60);
    small->close();
}

TEST_F(NewsTest, ASmallParentPutsThePopupAtZeroEight)
{
    QWidget tiny;
    tiny.resize(300, 200);
    // The 200 pixel banner and the body of at least 60 are already taller than this parent, so
    // centring would give a negative y. The position is held at 8 from the top and 0 from the
    // left.
    QPointer<News> news = new News(&tiny, article(QStringLiteral("Hi")));
    ASSERT_TRUE(news && news->shown());
    EXPECT_EQ(news->pos(), QPoint(0, 8));
    news->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The popup stays centred over its window (and the start screen centred in
// it) when the window changes size.
TEST_F(NewsTest, ThePopupFollowsItsWindowsSize)
{
    QWidget window;
    window.resize(1000, 900);
    // The window has to be visible, because Qt holds back resize events for a hidden widget until
    // it is shown.
    window.show();
    QPointer<News> news = new News(&window, article(QStringLiteral("Hi")));
    ASSERT_TRUE(news && news->shown());
    // Works from the current sizes at each call, so it stays right if the popup changes its own
    // height after a resize.
    const auto centred = [&] {
        return QPoint((window.width() - news->width()) / 2, (window.height() - news->height()) / 2);
    };
    EXPECT_EQ(news->pos(), centred());
    // One larger window, one smaller and one too small for the popup. In the last the centred
    // position turns negative, and the lower bounds 0 and 8 take over.
    for (const QSize size : {QSize(1600, 1100), QSize(700, 500), QSize(300, 200)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        const QPoint want = centred();
        EXPECT_EQ(news->pos(), QPoint(qMax(want.x(), 0), qMax(want.y(), 8)))
            << size.width() << "x" << size.height();
    }
    news->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(NewsTest, OnlyHttpsLinksLeaveThePopup)
{
    VariantMap reply = article(QStringLiteral("<a href=\"file:///etc/passwd\">local</a>"));
    QPointer<News> news = new News(&parent, reply);
    ASSERT_TRUE(news && news->shown());
    // Emitting the signal runs the popup's handler as a click would, without having to find the
    // link's place in the laid-out text.
    emit news->body()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit news->body()->anchorClicked(QUrl(QStringLiteral("http://example.org/")));
    EXPECT_TRUE(recorder.opened.isEmpty());
    emit news->body()->anchorClicked(QUrl(QStringLiteral("https://example.org/b")));
    EXPECT_EQ(recorder.opened.size(), 1);

    // The action button: a "file:" link records the reaction and opens nothing.
    VariantMap local = reply;
    // toMap returns a copy, so the changed map has to be put back under "News" or the new link
    // would never reach the popup.
    VariantMap body = local.value(QStringLiteral("News")).toMap();
    body.insert(QStringLiteral("link"), QStringLiteral("file:///home"));
    local.insert(QStringLiteral("News"), body);
    news->close();
    news = new News(&parent, local);
    ASSERT_TRUE(news && news->shown());
    news->linkButton()->click();
    // Still the one https page from above: the button opened nothing. The reaction is recorded all
    // the same, with a leading C where the close button's starts with X.
    EXPECT_EQ(recorder.opened.size(), 1);
    EXPECT_TRUE(News::_getKey(QLatin1String(News::actionKey)).startsWith(QLatin1Char('C')));
}

TEST_F(NewsTest, TheBodyLoadsNoResource)
{
    // An image is how an article could make the text view fetch something by itself, with no
    // click. Asking for the resource directly must give an invalid value, even for a local file.
    QPointer<News> news = new News(&parent, article(QStringLiteral("<img src=\"file:///etc/hostname\">")));
    ASSERT_TRUE(news && news->shown());
    EXPECT_FALSE(
        news->body()
            ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
            .isValid());
    news->close();
}

TEST_F(NewsTest, ABadArticleShowsNothingAndKeepsTheStoredId)
{
    News::_setKey(QLatin1String(News::articleKey), QStringLiteral("9"));
    // An empty reply, one with status "ok" and no article, and one whose "News" is text instead of
    // a map. None may be shown, and none may replace the stored 9, or a broken reply would count
    // as an article seen.
    const VariantMap cases[] = {
        {},
        {{QStringLiteral("Status"), QStringLiteral("ok")}},
        {{QStringLiteral("Status"), QStringLiteral("OK")}, {QStringLiteral("News"), QStringLiteral("text")}},
    };
    for (const VariantMap& reply : cases) {
        QPointer<News> news = new News(&parent, reply);
        EXPECT_TRUE(!news || !news->shown());
    }
    EXPECT_EQ(News::_getKey(QLatin1String(News::articleKey)), QStringLiteral("9"));

    // A banner that is no picture leaves the black band of 200 pixels.
    QPointer<News> news =
        new News(&parent, article(QStringLiteral("Hi"), QStringLiteral("bm90IGFuIGltYWdl")));
    ASSERT_TRUE(news && news->shown());
    EXPECT_TRUE(news->banner()->pixmap().isNull());
    // The band keeps its height without a picture, which the height calculation for the body
    // relies on when it takes off 200.
    EXPECT_EQ(news->banner()->height(), 200);
    news->close();
}

TEST_F(NewsTest, TheCloseButtonRecordsTheSeconds)
{
    QPointer<News> news = new News(&parent, article(QStringLiteral("Hi")));
    ASSERT_TRUE(news && news->shown());
    // The reaction is X followed by the seconds the popup was open. Closed straight after it
    // appears, that is 0.
    news->closeButton()->click();
    EXPECT_EQ(News::_getKey(QLatin1String(News::actionKey)), QStringLiteral("X0"));
}

} // namespace

#include "NewsTest.moc"
