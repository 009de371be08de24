// The AI relief service of the stand-in as the program's requests meet it:
// the balance, pictures, tasks that finish after a poll, model downloads,
// refusals of unknown tokens and missing credits, and a reply cut short.
#include "SignedInService.h"

#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/GenPatternRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class GenPatternTest : public SignedInService {
protected:
    // An AI request with the demo account's token.
    QJsonObject ask(QJsonObject body)
    {
        // The body is a copy, so a caller can send the same object repeatedly, as the polling loop
        // does. Token and computer id are added at each call, so a test that changes the token
        // member affects its next request.
        body.insert(QStringLiteral("version"), QStringLiteral("6.000.00055"));
        return post(GenPatternRoutes::Path, signedBody(body));
    }
    double balance() { return ask({{QStringLiteral("op"), QStringLiteral("balance")}})[QStringLiteral("balance")].toDouble(); }
};

TEST_F(GenPatternTest, BalanceOfTheDemoAccountAndOfAnUnknownToken)
{
    const QJsonObject reply = ask({{QStringLiteral("op"), QStringLiteral("balance")}});
    EXPECT_EQ(reply[QStringLiteral("type")].toString(), QStringLiteral("balance"));
    EXPECT_GT(reply[QStringLiteral("uid")].toInt(), 0);
    EXPECT_DOUBLE_EQ(reply[QStringLiteral("balance")].toDouble(), GenPatternRoutes::DemoBalance);
    EXPECT_DOUBLE_EQ(reply[QStringLiteral("cost_3d")].toDouble(), GenPatternRoutes::Cost3d);
    const QUrl buy(reply[QStringLiteral("buy_url")].toString());
    // The link to buy credits must lead back to the service on this computer and open there.
    EXPECT_EQ(buy.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(WebServiceProcess::send("GET", buy).status, 200);

    // Replaces the token from SetUp(); the requests below pick it up through signedBody().
    token = QStringLiteral("not-a-token");
    // The whole reply is compared: an unknown token gets uid 0 and nothing else, neither balance
    // nor error. Operations that cost credits answer with an error asking to sign in instead.
    EXPECT_EQ(ask({{QStringLiteral("op"), QStringLiteral("balance")}}), (QJsonObject{{QStringLiteral("uid"), 0}}));
    const QJsonObject refused = ask({{QStringLiteral("op"), QStringLiteral("image")}, {QStringLiteral("subject"), QStringLiteral("a rose")}});
    EXPECT_TRUE(refused[QStringLiteral("error")].toString().contains(QLatin1String("sign in"), Qt::CaseInsensitive));
}

TEST_F(GenPatternTest, PicturesAndTheirChangesAreCharged)
{
    const QJsonObject picture = ask({{QStringLiteral("op"), QStringLiteral("image")},
                                     {QStringLiteral("subject"), QStringLiteral("a rose")},
                                     {QStringLiteral("style"), QStringLiteral("realistic")},
                                     {QStringLiteral("shape"), QStringLiteral("square")}});
    EXPECT_EQ(picture[QStringLiteral("type")].toString(), QStringLiteral("image"));
    const QByteArray png = QByteArray::fromBase64(picture[QStringLiteral("image_b64")].toString().toLatin1());
    // These eight bytes open every PNG file, so the check shows that the decoded text is a picture
    // and not a message.
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    // The handle stands for the picture in later requests; an edit sends it back instead of the
    // picture itself.
    const QString handle = picture[QStringLiteral("image_url")].toString();
    EXPECT_FALSE(handle.isEmpty());
    EXPECT_DOUBLE_EQ(picture[QStringLiteral("balance")].toDouble(), GenPatternRoutes::DemoBalance - GenPatternRoutes::CostImage);

    const QJsonObject changed = ask({{QStringLiteral("op"), QStringLiteral("edit")},
                                     {QStringLiteral("image_url"), handle},
                                     {QStringLiteral("instruction"), QStringLiteral("more petals")}});
    EXPECT_EQ(changed[QStringLiteral("type")].toString(), QStringLiteral("image"));
    // An edit gives its result a new handle, so the handle of the earlier picture is not reused.
    EXPECT_NE(changed[QStringLiteral("image_url")].toString(), handle);
    const QJsonObject unknown = ask({{QStringLiteral("op"), QStringLiteral("edit")},
                                     {QStringLiteral("image_url"), QStringLiteral("img-none")},
                                     {QStringLiteral("instruction"), QStringLiteral("more petals")}});
    EXPECT_TRUE(unknown.contains(QStringLiteral("error")));
    // One picture and one edit are charged. The edit with the unknown handle failed and must not
    // appear in the balance.
    EXPECT_DOUBLE_EQ(balance(), GenPatternRoutes::DemoBalance - GenPatternRoutes::CostImage - GenPatternRoutes::CostRefine);
}

TEST_F(GenPatternTest, TasksFinishAfterAPollAndTheirModelsDownload)
{
    // One kind of task. The reply gives the task id under idKey and the poll sends it back under
    // pollKey; for "hitem3d" the two names differ, for the portrait model they are the same. The
    // magic bytes are what the downloaded file has to begin with: a 3mf file is a zip package,
    // hence "PK".
    struct Case {
        const char* model;
        const char* format;
        const char* idKey;
        const char* pollKey;
        const char* type;
        QByteArray magic;
    };
    const Case cases[] = {
        {"hitem3d", "", "hitem_task", "hi3d_task", "stl", "hb-webservice relief"},
        {"hitem3d", "3mf", "hitem_task", "hi3d_task", "3mf", "PK\x03\x04"},
        {"hitem3d_portrait", "3mf", "replicate_pred", "replicate_pred", "3mf", "PK\x03\x04"},
    };
    for (const Case& c : cases) {
        QJsonObject request{{QStringLiteral("subject"), QStringLiteral("an owl")}, {QStringLiteral("model"), QLatin1String(c.model)}};
        // An empty format means that the key is not sent at all; the service then delivers stl.
        if (*c.format)
            request.insert(QStringLiteral("hitem_format"), QLatin1String(c.format));
        const QJsonObject pending = ask(request);
        EXPECT_EQ(pending[QStringLiteral("type")].toString(), QStringLiteral("pending")) << c.model;
        const QString id = pending[QLatin1String(c.idKey)].toString();
        ASSERT_FALSE(id.isEmpty()) << c.model;
        QJsonObject poll{{QStringLiteral("model"), QLatin1String(c.model)}, {QLatin1String(c.pollKey), id}};
        QJsonObject reply;
        // Runs PendingPolls + 1 times: that many polls may still be answered with "pending", and
        // the one after them must bring the result. Only the last reply is kept.
        for (int k = 0; k <= GenPatternRoutes::PendingPolls; ++k)
            reply = ask(poll);
        EXPECT_EQ(reply[QStringLiteral("type")].toString(), QLatin1String(c.type)) << c.model;
        const QUrl url(reply[QStringLiteral("stl_url")].toString());
        EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
        // The model is fetched with a plain GET, without token or computer id, so the address in
        // the reply is all that is needed.
        const WebServiceProcess::Reply model = WebServiceProcess::send("GET", url);
        EXPECT_EQ(model.status, 200) << c.model;
        EXPECT_TRUE(model.body.startsWith(c.magic)) << c.model;
    }
    // Three tasks cost three times the price of a model; polls and downloads are free.
    EXPECT_DOUBLE_EQ(balance(), GenPatternRoutes::DemoBalance - 3 * GenPatternRoutes::Cost3d);
    // A task that was never handed out has no model.
    EXPECT_EQ(WebServiceProcess::send("GET", service.url(GenPatternRoutes::ModelPrefix + "task-9-00.stl")).status, 404);
}

TEST_F(GenPatternTest, LineArtRetraceAndRegenerate)
{
    // Line art starts as a task like the models and is polled under "replicate_pred". Because
    // want_source is set, the finished reply holds the source picture next to the drawing.
    const QJsonObject pending = ask({{QStringLiteral("op"), QStringLiteral("lineart")},
                                     {QStringLiteral("image_b64"), QStringLiteral("aGVsbG8=")},
                                     {QStringLiteral("want_source"), 1},
                                     {QStringLiteral("model"), QStringLiteral("lineart")}});
    const QString id = pending[QStringLiteral("replicate_pred")].toString();
    ASSERT_FALSE(id.isEmpty());
    QJsonObject done;
    for (int k = 0; k <= GenPatternRoutes::PendingPolls; ++k)
        done = ask({{QStringLiteral("model"), QStringLiteral("lineart")}, {QStringLiteral("replicate_pred"), id}});
    EXPECT_TRUE(QByteArray::fromBase64(done[QStringLiteral("svg")].toString().toLatin1()).contains("<svg"));
    EXPECT_TRUE(QByteArray::fromBase64(done[QStringLiteral("source")].toString().toLatin1()).startsWith("\x89PNG"));

    // Tracing an area again is answered at once, without a task to poll. The area is given in
    // fractions of the view, and cx is its left edge, not its centre: 0.25 * 200 = 50 and (0.25 +
    // 0.5) * 200 = 150, with 0.5 * 100 = 50 for y. That gives the line from 50 50 to 150 50
    // expected below.
    const QJsonObject area = ask({{QStringLiteral("op"), QStringLiteral("lineart_detail")},
                                  {QStringLiteral("source"), QStringLiteral("aGVsbG8=")},
                                  {QStringLiteral("cx"), 0.25}, {QStringLiteral("cy"), 0.5},
                                  {QStringLiteral("cw"), 0.5}, {QStringLiteral("ch"), 0.25},
                                  {QStringLiteral("vw"), 200}, {QStringLiteral("vh"), 100},
                                  {QStringLiteral("minlen"), 2}});
    const QByteArray svg = QByteArray::fromBase64(area[QStringLiteral("svg")].toString().toLatin1());
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 200 100\"")) << svg.constData();
    EXPECT_TRUE(svg.contains("M 50 50 L 150 50")) << svg.constData();
    // A negative view width is answered with an error instead of a drawing.
    EXPECT_TRUE(ask({{QStringLiteral("op"), QStringLiteral("lineart_detail")}, {QStringLiteral("vw"), -1}})
                    .contains(QStringLiteral("error")));

    // The import dialogs' regenerate request: no "op", no "model".
    const QJsonObject again = ask({{QStringLiteral("subject"), QStringLiteral("a rose, more petals")}});
    // This reply is complete at once: the model and its height map come inside it as base64, with
    // no task id and no address to download from.
    EXPECT_TRUE(QByteArray::fromBase64(again[QStringLiteral("stl")].toString().toLatin1()).startsWith("hb-webservice relief"));
    EXPECT_TRUE(QByteArray::fromBase64(again[QStringLiteral("heightmap")].toString().toLatin1()).startsWith("\x89PNG"));
}

// Each task is charged when it is accepted; none of the five is ever polled. The loop count
// depends on the demo balance being exactly five times the price of a model, 40 = 5 * 8, so a
// change to either constant needs a new count here.
TEST_F(GenPatternTest, RefusesWhatTheCreditsDoNotCover)
{
    // 40 credits: five models, and the sixth is refused without a charge.
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(ask({{QStringLiteral("subject"), QStringLiteral("an owl")}, {QStringLiteral("model"), QStringLiteral("hitem3d")}})
                      [QStringLiteral("type")].toString(),
                  QStringLiteral("pending"));
    const QJsonObject refused = ask({{QStringLiteral("subject"), QStringLiteral("an owl")}, {QStringLiteral("model"), QStringLiteral("hitem3d")}});
    // The refusal carries a fixed code for the program, a text for the user and an address to buy
    // credits.
    EXPECT_EQ(refused[QStringLiteral("code")].toString(), QStringLiteral("insufficient_tokens"));
    EXPECT_FALSE(refused[QStringLiteral("error")].toString().isEmpty());
    EXPECT_FALSE(refused[QStringLiteral("buy_url")].toString().isEmpty());
    // Exactly 0 shows that the five were charged in full and that the refused one took nothing,
    // since a sixth charge would make the balance negative.
    EXPECT_DOUBLE_EQ(balance(), 0);
}

TEST_F(GenPatternTest, ACutShortReplyDeclaresMoreThanItSends)
{
    // Queues a single reply for this path, which is cut off on its way.
    ASSERT_TRUE(service.script(GenPatternRoutes::Path, {{{QStringLiteral("cutShort"), true}}}));
    // Sent directly and not through ask(), which returns only the parsed JSON and would lose the
    // error checked below. The token can be left out because the queued reply takes the place of
    // the usual answer.
    const WebServiceProcess::Reply reply = WebServiceProcess::send(
        "POST", service.url(GenPatternRoutes::Path),
        QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("balance")}}).toJson());
    // The client sees the connection close before the declared length.
    EXPECT_FALSE(reply.error.isEmpty());
    // The request arrived once and was not sent again after the failure. The sign-in from SetUp()
    // went to another path and does not count here.
    EXPECT_EQ(service.count(GenPatternRoutes::Path), 1);
}

} // namespace
