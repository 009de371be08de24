// The AI element finder against the stand-in of the web services, signed in
// as its demo account: what is sent, the plan and its masks, the texts of
// every failure, and where the account token may go.
#include "generators/AiLayers.h"

#include "LogCapture.h"
#include "WebServiceProcess.h"
#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "platform/webservice/LayerPlanRoutes.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QString StlPath = QStringLiteral("/genpattern_stl.php");
// The settings are only ever given the address with `StlPath`; the finder derives this one from it
// by changing the last part of the path, and requests are counted here.
const QString LayersPath = QStringLiteral("/genlayers.php");

QString base64Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Sets the first `inside` pixels row by row from the top left, so the share covered is exact:
// `maskImage(10, 10, 20)` fills the first two rows, 20 of 100. `inside` must not exceed `w * h`,
// or the writes run past the image.
QImage maskImage(int w, int h, int inside)
{
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int i = 0; i < inside; ++i)
        mask.scanLine(i / w)[i % w] = 255;
    return mask;
}

// Two dark discs on white.
QImage twoDiscs(int w = 200, int h = 100)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    // At the default 200 x 100 the discs are 50 pixels across, at x 20 and x 120, with a clear gap
    // between them. Other proportions stretch them into ellipses, which are still two separate
    // regions.
    painter.drawEllipse(QRectF(w * 0.1, h * 0.2, w * 0.25, h * 0.5));
    painter.drawEllipse(QRectF(w * 0.6, h * 0.2, w * 0.25, h * 0.5));
    return picture;
}

// Stops before the first element, as a press of "Stop" during the plan does.
class Stopper : public AiLayersProgress {
public:
    void setMaximum(int) override {}
    void setStep(int, const QString&) override { ++steps; }
    bool stopped() const override { return true; }
    void finish() override { finished = true; }
    int steps = 0;
    bool finished = false;
};

// Gives each test a freshly started service, cleared settings and a signed-in account. A failed
// assertion in `SetUp` skips the test's body, but `TearDown` still runs.
struct Finder : ::testing::Test {
    void SetUp() override
    {
        CredentialStore::usePrivateFileOnly(true);
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.clear();
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
        settings.setValue(QStringLiteral("genpattern/stl_endpoint"), service.url(StlPath).toString());
        settings.sync();
        // A credential file left by an earlier run is removed before the login, so that the token
        // read below comes from this service.
        QFile::remove(CredentialStore::privateFilePath());
        ASSERT_EQ(AccountManager::getInstance()->registerLogin(IdentityRoutes::DemoEmail, AccountRoutes::DemoPassword),
                  QString());
        token = AccountManager::getInstance()->assistantToken();
        ASSERT_FALSE(token.isEmpty());
    }
    void TearDown() override
    {
        // The account manager is a singleton and would otherwise carry this test's login and
        // service address into the next test.
        AccountManager::destroyInstance();
        TykSettings().clear();
        QFile::remove(CredentialStore::privateFilePath());
    }
    static QJsonObject reply(const QJsonObject& body)
    {
        return {{QStringLiteral("status"), 200}, {QStringLiteral("body"), body}};
    }
    static QJsonObject plan(const QJsonArray& elements)
    {
        return {{"ok", true}, {"session", "s1"}, {"elements", elements}};
    }
    // Counts the plan request and the concept requests together, as both go to the same path: a
    // plan with two elements makes three.
    int requests() { return service.count(LayersPath); }

    WebServiceProcess service;
    QString token;
};

} // namespace

TEST(AiLayersEndpoint, TheLastPathPartBecomesTheLayerService)
{
    struct Case {
        const char* setting;
        const char* endpoint;
    } cases[] = {
        {"https://ai.example/x/genpattern_stl.php", "https://ai.example/x/genlayers.php"},
        {"nopath", "nopath"},
        {"/only", "/only"},
    };
    // Only an address with a part before its last slash is changed. "nopath" has no slash and
    // "/only" has nothing before it, so both come back as they were set.
    for (const Case& c : cases) {
        TykSettings().setValue(QStringLiteral("genpattern/stl_endpoint"), QLatin1String(c.setting));
        EXPECT_EQ(AiLayers::endpoint(), QUrl(QLatin1String(c.endpoint))) << c.setting;
    }
    TykSettings().clear();
}

TEST(AiLayersReplies, MasksKeptNamedAndDropped)
{
    AiLayers::Planned bird{QStringLiteral("bird"), QStringLiteral("the bird"), LayerElement::Cut};
    QList<LayerElement> elements;
    int dropped = 0;
    // Three masks, the second a duplicate of the first.
    const QImage a = maskImage(10, 10, 20), c = maskImage(10, 10, 50);
    // The names are numbered by the masks kept, not by their place in the reply: the third mask
    // becomes "bird 2" with id 1, since the second was dropped. Covering 20 and 50 of 100 pixels,
    // both distinct masks stay under the limit tested below.
    AiLayers::readConcept({{"ok", true}, {"masks", QVariantList{base64Png(a), base64Png(a), base64Png(c)}}}, bird,
                          elements, &dropped);
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].name, QStringLiteral("bird 1"));
    EXPECT_EQ(elements[1].name, QStringLiteral("bird 2"));
    EXPECT_EQ(elements[1].id, 1);
    EXPECT_EQ(dropped, 1);

    // 55 of 100 inside is a piece, 56 is not; other sizes never duplicate.
    struct Case {
        QImage mask;
        bool kept;
    } cases[] = {{maskImage(10, 10, 55), true}, {maskImage(10, 10, 56), false}, {maskImage(20, 5, 20), true}};
    // Each list starts with "bird 1", a 10 x 10 mask with 20 pixels set, so a mask that is kept
    // makes two. The 20 x 5 mask also has its first 20 of 100 pixels set and differs only in its
    // shape, which is enough not to be a duplicate.
    for (const Case& m : cases) {
        QList<LayerElement> more{elements[0]};
        int lost = 0;
        AiLayers::readConcept({{"ok", true}, {"masks", QVariantList{base64Png(m.mask)}}}, bird, more, &lost);
        EXPECT_EQ(more.size(), m.kept ? 2 : 1);
        if (m.kept) {
            EXPECT_EQ(more[1].name, QStringLiteral("bird")) << "one mask: the plan's name";
        }
    }

    // A picture of the vector kind is no mask, nor is text that is no base64.
    int lost = 0;
    QList<LayerElement> none;
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='5' "
                           "height='5'/></svg>";
    // The SVG is well-formed base64, so it must be refused for what it decodes to, while the
    // second entry fails as text already. Both are counted as lost and neither stops the reading.
    AiLayers::readConcept({{"ok", true}, {"masks", QVariantList{QString::fromLatin1(svg.toBase64()), "@@@"}}}, bird,
                          none, &lost);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(lost, 2);
}

TEST(AiLayersReplies, AMaskIsHeldToItsLargestSideAsDecoded)
{
    // A GIF whose screen size passes the header check while its frame
    // decodes taller than a mask may be (a fuzzer's find).
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhYQQicmVnIiz8/ywAAAAAAAAAGmw=");
    // Either outcome passes, as the image decoder may refuse such a file or return a picture; what
    // must not come back is a mask with a side above the maximum.
    const QImage mask = AiLayers::decodeMask(gif);
    EXPECT_TRUE(mask.isNull() || (mask.width() <= AiLayers::MaxMaskSide && mask.height() <= AiLayers::MaxMaskSide));
}

TEST(AiLayersReplies, PlanRolesAndRefusals)
{
    QString session, message;
    QList<AiLayers::Planned> planned;
    // Roles are compared with their case: "engrave" is taken, while "Engrave" is not known and
    // falls back to `Cut` without failing the plan.
    ASSERT_TRUE(AiLayers::readPlan(
        QJsonObject{{"ok", true},
                    {"session", "s"},
                    {"elements", QJsonArray{QJsonObject{{"name", "a"}, {"prompt", "a"}, {"role", "Engrave"}},
                                            QJsonObject{{"name", "b"}, {"prompt", "b"}, {"role", "engrave"}}}}}
            .toVariantMap(),
        &session, &planned, &message));
    ASSERT_EQ(planned.size(), 2);
    EXPECT_EQ(planned[0].role, LayerElement::Cut);
    EXPECT_EQ(planned[1].role, LayerElement::Engrave);

    // A reply without a boolean `ok` counts as no answer at all, so the text "true" reads like an
    // empty reply. With `ok` false the server's own error is passed on, or a general text when it
    // sends none. With `ok` true, an empty plan is still a failure.
    struct Case {
        QJsonObject reply;
        const char* message;
    } cases[] = {
        {{}, "Could not reach the server."},
        {{{"ok", "true"}}, "Could not reach the server."},
        {{{"ok", false}, {"error", "Please sign in"}}, "Please sign in"},
        {{{"ok", false}}, "The server refused the request."},
        {{{"ok", true}, {"session", ""}, {"elements", QJsonArray{}}}, "The server found nothing in this design."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(AiLayers::readPlan(c.reply.toVariantMap(), &session, &planned, &message));
        EXPECT_EQ(message, QLatin1String(c.message));
    }
}

TEST_F(Finder, TheStandInFindsTheDiscs)
{
    QList<LayerElement> elements;
    QString message;
    // A null progress is allowed: the search then runs through without reporting or being stopped.
    ASSERT_TRUE(AiLayers::findElements(nullptr, twoDiscs(), elements, &message)) << qPrintable(message);
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].name, QStringLiteral("region 1"));
    EXPECT_EQ(elements[0].mask.size(), QSize(200, 100));
    EXPECT_EQ(elements[0].role, LayerElement::Cut);
    EXPECT_TRUE(message.isEmpty());
    // One request for the plan and one for the mask of each of the two discs.
    EXPECT_EQ(requests(), 3);
}

TEST_F(Finder, LargePicturesAreSentScaled)
{
    // The longer side is brought down to 1400 and the other follows in proportion: 2800 x 1000 is
    // halved to 1400 x 500. A picture of exactly 1400 is sent at its own size.
    struct Case {
        QSize picture;
        QSize sent;
    } cases[] = {{{2800, 1000}, {1400, 500}}, {{1400, 1400}, {1400, 1400}}};
    for (const Case& c : cases) {
        QImage sent;
        sent.loadFromData(AiLayers::sentPicture(twoDiscs(c.picture.width(), c.picture.height())), "PNG");
        EXPECT_EQ(sent.size(), c.sent);
    }
    // The stand-in's masks come back at the size it was sent.
    QList<LayerElement> elements;
    ASSERT_TRUE(AiLayers::findElements(nullptr, twoDiscs(2800, 1000), elements, nullptr));
    // The masks are not scaled back up, so a caller has to map them onto its picture: here mask
    // pixel (700, 250) lies at (1400, 500) of the original.
    EXPECT_EQ(elements[0].mask.size(), QSize(1400, 500));
}

TEST_F(Finder, EmptyPromptsAskNothing)
{
    ASSERT_TRUE(service.script(LayersPath, {reply(plan({QJsonObject{{"name", "a"}, {"prompt", ""}}}))}));
    QList<LayerElement> elements;
    QString message;
    // The plan itself is valid, but its only element has nothing to ask for. It is passed over
    // without a request, and ending with no element at all makes the search fail.
    EXPECT_FALSE(AiLayers::findElements(nullptr, twoDiscs(), elements, &message));
    EXPECT_EQ(message, QStringLiteral("Nothing could be cut out of this design."));
    EXPECT_EQ(requests(), 1) << "no concept request";
}

TEST_F(Finder, StopDuringThePlan)
{
    Stopper stopper;
    QList<LayerElement> elements;
    QString message;
    // `Stopper` reports a stop from the very beginning, yet the plan is still requested once: the
    // stop takes effect before the first concept request. `finish` has to be called on this way
    // out too, or a progress display would stay open.
    EXPECT_FALSE(AiLayers::findElements(&stopper, twoDiscs(), elements, &message));
    EXPECT_EQ(message, QStringLiteral("Stopped before anything was found."));
    EXPECT_EQ(requests(), 1);
    EXPECT_TRUE(stopper.finished);
    // A null message changes nothing of the outcome.
    EXPECT_FALSE(AiLayers::findElements(&stopper, twoDiscs(), elements, nullptr));
}

TEST_F(Finder, FailuresAndRefusals)
{
    QList<LayerElement> elements;
    QString message;
    ASSERT_TRUE(service.script(LayersPath, {{{"status", 500}, {"body", QJsonObject{}}}}));
    // An HTTP error gives the same text as a server that does not answer, since the empty body
    // holds no `ok`.
    EXPECT_FALSE(AiLayers::findElements(nullptr, twoDiscs(), elements, &message));
    EXPECT_EQ(message, QStringLiteral("Could not reach the server."));

    // A token the stand-in never issued.
    AccountManager::getInstance()->forgetAssistantToken();
    TykSettings().setValue(QLatin1String(AccountManager::BaseUrlKey), QStringLiteral("http://127.0.0.1:9"));
    AccountManager::destroyInstance();
    EXPECT_FALSE(AiLayers::findElements(nullptr, twoDiscs(), elements, &message));
    EXPECT_EQ(message, QStringLiteral("Please sign in"));

    // The account is still signed out here, so this text also shows that the picture is checked
    // before the sign-in.
    EXPECT_FALSE(AiLayers::findElements(nullptr, QImage(), elements, &message));
    EXPECT_EQ(message, QStringLiteral("There is nothing loaded to look at yet."));
}

TEST_F(Finder, NoCredentialsToAPlainAddressElsewhere)
{
    LogCapture log;
    // Only the AI address changes; the account stays signed in, so there is a real token that
    // could be sent. Plain http to another host must be refused before any request, and the log
    // has to name that host.
    TykSettings().setValue(QStringLiteral("genpattern/stl_endpoint"),
                           QStringLiteral("http://elsewhere.example/genpattern_stl.php"));
    QList<LayerElement> elements;
    QString message;
    EXPECT_FALSE(AiLayers::findElements(nullptr, twoDiscs(), elements, &message));
    EXPECT_EQ(message, QStringLiteral("The AI service address is not secure."));
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("elsewhere.example")));
    // The check relies on `SetUp` having made sure that the token is not empty, because every line
    // contains an empty string.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(token));
}
