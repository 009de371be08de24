// The regenerate request of both import dialogs against the web services'
// stand-in: what is sent (subjects that grow, the same picture each time, one
// request at a time, nothing to an address that may not carry the token), the
// replies (a new height map or model, errors, transport failures, time-outs)
// and the reply file that never stays behind.
#include "MeshDialogsTestSupport.h"
#include "../webservice/SignedInService.h"

#include "core/AccountService.h"
#include "mesh/dialogs/AImportDialog.h"
#include "mesh/dialogs/StlImportDialog.h"
#include "platform/webservice/GenPatternRoutes.h"
#include "platform/webservice/ServiceState.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The signed-in account as the dialogs see it: the stand-in's token.
class StandInAccount : public AccountService {
public:
    // Always signed in, so the dialogs go straight on to asking for the token.
    bool isSignedIn() const override { return true; }
    // Counts every call, which lets a test prove that a refused request never even asked for the
    // token.
    QString assistantToken() override
    {
        ++fetches;
        return token;
    }
    QString customerId() const override { return cid; }

    QString token;
    QString cid;
    int fetches = 0;
};

// A dialog that keeps every reply it is handed.
template <class Dialog> class Recording : public Dialog {
public:
    // Passes the three arguments that both import dialogs take, so one template serves for either
    // of them.
    Recording() : Dialog(nullptr, nullptr, false) {}
    // The reply is stored before the dialog handles it, so it is already in the list while the
    // handling, perhaps with a message box open, is still going on. A test that needs the outcome
    // must wait for more than the list to grow.
    void netFinished(QUrl url, QMap<QString, QVariant> reply) override
    {
        replies.append(reply);
        Dialog::netFinished(url, reply);
    }
    QList<QMap<QString, QVariant>> replies;
};

// Runs the event loop while it waits, so network replies and timers are handled meanwhile. It
// returns as soon as the condition holds, and false once the time is up.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// The condition is never true, so the full time passes with events handled. Tests use it to give
// something that must not happen the chance to happen.
void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

QJsonObject replyOf(const QJsonObject& body, int status = 200, int delayMs = 0)
{
    return {{QStringLiteral("status"), status},
            {QStringLiteral("body"), body},
            {QStringLiteral("delay"), delayMs}};
}

QString pictureB64()
{
    return QString::fromLatin1(GenPatternRoutes::picturePng(32, 32, 7).toBase64());
}

// The stand-in with the demo account signed in, its token the dialogs' account's.
class Regenerate : public SignedInService {
protected:
    void SetUp() override
    {
        // The base comes first, because the token and the customer id copied below are set up
        // there.
        SignedInService::SetUp();
        account.token = token;
        account.cid = cid;
        // The service keeps a plain pointer to a member of this fixture, so TearDown must clear it
        // before the fixture is destroyed.
        AccountService::setInstance(&account);
    }
    void TearDown() override
    {
        AccountService::setInstance(nullptr);
        // The time-out is shared by all requests. TearDown runs even after a failed ASSERT, so a
        // limit of one second cannot leak into the next test.
        RegenerateRequest::setTimeoutForTests(0);
    }

    // The address sent to, the path counted and the path scripted must stay the same. If one
    // differed, requests() would read 0 and the tests that expect nothing to be sent would pass
    // for the wrong reason.
    QString endpoint() const { return service.url(QStringLiteral("/genpattern_stl.php")).toString(); }
    int requests() { return service.count(QStringLiteral("/genpattern_stl.php")); }
    bool script(const QList<QJsonObject>& replies)
    {
        return service.script(QStringLiteral("/genpattern_stl.php"), replies);
    }

    static QLineEdit* prompt(QWidget& dialog)
    {
        // Found by object name, and null as long as the dialog has no panel. setAiContext
        // therefore has to come before any use of the prompt or the button.
        return dialog.findChild<QLineEdit*>(QStringLiteral("aiPromptEdit"));
    }
    static QPushButton* button(QWidget& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("regenerateButton"));
    }
    // Asks once with the prompt's text and waits for the reply to be handled.
    template <class Dialog> bool ask(Recording<Dialog>& dialog, const QString& change)
    {
        prompt(dialog)->setText(change);
        // The count is taken before the press, so only a reply to this request ends the wait and
        // not one left from an earlier round.
        const qsizetype before = dialog.replies.size();
        dialog.onRegenerate();
        // Both conditions are needed: the reply is listed before it is handled, and the enabled
        // button shows that the dialog is idle again.
        return waitFor([&] { return dialog.replies.size() > before && button(dialog)->isEnabled(); });
    }
    static QStringList leftovers()
    {
        // Looks for both kinds of reply file, hidden ones included, so that an empty list means
        // none stayed behind.
        return QDir::temp().entryList({QStringLiteral("ai_pattern.*"), QStringLiteral("hb-regenerate-*")},
                                      QDir::Files | QDir::Hidden);
    }

    StandInAccount account;
};

TEST_F(Regenerate, ThePanelComesWithTheContextAndSubjectsGrowWithEachChange)
{
    Recording<AImportDialog> wizard;
    EXPECT_FALSE(wizard.findChild<QGroupBox*>(QStringLiteral("regenerateGroupBox")));
    // Calling the slot with no context must do nothing, even though there is no panel and so no
    // prompt to read from.
    wizard.onRegenerate();
    EXPECT_EQ(requests(), 0) << "no context: inert";

    wizard.setAiContext(QStringLiteral("rose"), QString(), endpoint());
    ASSERT_TRUE(prompt(wizard));
    EXPECT_EQ(prompt(wizard)->placeholderText(),
              QStringLiteral("e.g. more petals, deeper relief, add a border"));
    ASSERT_TRUE(ask(wizard, QStringLiteral("  more petals ")));
    EXPECT_EQ(wizard.replies.last().value(QStringLiteral("subject")).toString(),
              QStringLiteral("rose, more petals"));
    // Only the new words are typed. The dialog itself remembers the longer subject from the round
    // before.
    ASSERT_TRUE(ask(wizard, QStringLiteral("deeper")));
    EXPECT_EQ(wizard.replies.last().value(QStringLiteral("subject")).toString(),
              QStringLiteral("rose, more petals, deeper"));
    // An empty change sends the subject as it stands.
    ASSERT_TRUE(ask(wizard, QString()));
    // The same as before, with no trailing comma from the empty change.
    EXPECT_EQ(wizard.replies.last().value(QStringLiteral("subject")).toString(),
              QStringLiteral("rose, more petals, deeper"));
    // The prompt is emptied after a round; otherwise the next press would add the same words
    // again.
    EXPECT_EQ(prompt(wizard)->text(), QString());

    // Each reply's height map opened the wizard on page 1 (128 pixels, 8 in: the least resolution).
    EXPECT_EQ(wizard.currentId(), 1);
    // 128 pixels over 8 in would be 16 to the inch, below the least of 48, so the width is 128 /
    // 48 = 2.667.
    EXPECT_EQ(wizard.ui.widthEdit->text(), QStringLiteral("2.667"));
    ASSERT_TRUE(wizard._pattern.body);
    EXPECT_EQ(wizard._pattern.width(), 128);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Regenerate, NothingToDescribeSendsNothing)
{
    Recording<AImportDialog> wizard;
    wizard.setAiContext(QString(), QString(), endpoint());
    // Blanks alone count as empty. With no subject and no picture either, there is nothing to ask
    // for.
    prompt(wizard)->setText(QStringLiteral("   "));
    wizard.onRegenerate();
    // A request sent by mistake would need a moment to arrive, so the count is read only after a
    // pause.
    spin(200);
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(account.fetches, 0);
    EXPECT_TRUE(button(wizard)->isEnabled());
}

TEST_F(Regenerate, APictureContextSendsTheSamePictureAndIgnoresTheText)
{
    const QString picture = pictureB64();
    Recording<AImportDialog> wizard;
    // Both a subject and a picture are given, and the picture decides: neither "rose" nor the
    // typed changes may be sent.
    wizard.setAiContext(QStringLiteral("rose"), picture, endpoint());
    EXPECT_EQ(prompt(wizard)->placeholderText(), QStringLiteral("re-run from the image"));
    ASSERT_TRUE(ask(wizard, QStringLiteral("more petals")));
    ASSERT_TRUE(ask(wizard, QStringLiteral("deeper")));
    for (const auto& reply : wizard.replies) {
        // Each round is compared with the digest of the first picture, so sending the last result
        // back instead of the original would fail on the second reply.
        EXPECT_EQ(reply.value(QStringLiteral("picture_digest")).toString(), ServiceState::digest(picture));
        EXPECT_EQ(reply.value(QStringLiteral("subject")).toString(), QString());
    }
}

TEST_F(Regenerate, APressWhileARequestIsInFlightIsIgnored)
{
    // The 400 ms delay keeps the first request open during the second press.
    ASSERT_TRUE(script({replyOf({{QStringLiteral("error"), QStringLiteral("slow")}}, 200, 400)}));
    Recording<AImportDialog> wizard;
    wizard.setAiContext(QStringLiteral("rose"), QString(), endpoint());
    BoxAnswerer boxes;
    wizard.onRegenerate();
    EXPECT_FALSE(button(wizard)->isEnabled());
    // The slot is called directly, which a disabled button does not prevent, so onRegenerate has
    // to refuse by itself.
    wizard.onRegenerate();
    ASSERT_TRUE(waitFor([&] { return !wizard.replies.isEmpty(); }));
    // Leaves time for a second request or reply to turn up before the counts are read.
    spin(300);
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(wizard.replies.size(), 1);
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("AI Pattern|Error: slow")});
}

TEST_F(Regenerate, RepliesAndFailuresEndIdleWithTheirMessages)
{
    const QString map = QString::fromLatin1(GenPatternRoutes::greyPng(64, 64, 3).toBase64());
    // A row gives the answer, the token and time limit to use, and then the box and page expected.
    // An empty box text means no message at all, and opened means page 1 with a relief.
    const struct {
        const char* label;
        QList<QJsonObject> scripted; // empty: the stand-in's own answer
        bool unknownToken;
        int timeoutSeconds;
        QString box; // empty: none
        bool opened;
    } rows[] = {
        {"result and error: the result wins",
         {replyOf(
             {{QStringLiteral("heightmap"), map}, {QStringLiteral("error"), QStringLiteral("ignored")}})},
         false,
         0,
         QString(),
         true},
        {"neither field", {replyOf({{QStringLiteral("other"), 1}})}, false, 0, QString(), false},
        {"service error",
         {replyOf({{QStringLiteral("error"), QStringLiteral("out of clay")}})},
         false,
         0,
         QStringLiteral("AI Pattern|Error: out of clay"),
         false},
        {"unknown token",
         {},
         true,
         0,
         QStringLiteral("AI Pattern|Error: ") + GenPatternRoutes::SignInError,
         false},
        {"empty result",
         {replyOf({{QStringLiteral("heightmap"), QString()}})},
         false,
         0,
         QStringLiteral("AI Pattern|The pattern came back empty — please try again."),
         false},
        {"not base64",
         {replyOf({{QStringLiteral("heightmap"), QStringLiteral("*** not base64 ***")}})},
         false,
         0,
         QStringLiteral("AI Pattern|The pattern came back empty — please try again."),
         false},
        {"transport failure",
         {replyOf({{QStringLiteral("error"), QStringLiteral("x")}}, 500)},
         false,
         0,
         QStringLiteral("AI Pattern|Network error: InternalServerError"),
         false},
        {"time-out",
         {replyOf({{QStringLiteral("error"), QStringLiteral("late")}}, 200, 3000)},
         false,
         1,
         QStringLiteral("AI Pattern|Network error: request timed out"),
         false},
    };
    // Two rows go against what might be expected. "*** not base64 ***" must count as empty, though
    // a lenient decoder would skip the stars and produce bytes from the rest. With status 500 the
    // network error is shown, and the error text "x" in the body is not.
    for (const auto& r : rows) {
        if (!r.scripted.isEmpty()) {
            ASSERT_TRUE(script(r.scripted)) << r.label;
        }
        const QString token = account.token;
        if (r.unknownToken)
            account.token = QStringLiteral("not-a-token-of-the-service");
        // In the time-out row the limit is 1 s against a reply held back for 3 s, so the limit is
        // reached first.
        RegenerateRequest::setTimeoutForTests(r.timeoutSeconds);
        // A new wizard for each row, so a relief opened by one row cannot be taken for the result
        // of the next.
        AImportDialog wizard(nullptr, nullptr, false);
        wizard.setAiContext(QStringLiteral("rose"), QString(), endpoint());
        BoxAnswerer boxes;
        wizard.onRegenerate();
        // Waits for the button and not for a reply, since every ending, failures and time-outs
        // included, must leave the dialog ready for another press.
        EXPECT_TRUE(waitFor([&] { return button(wizard)->isEnabled(); })) << r.label;
        spin(50);
        // Restored before the checks, so the following rows use the good token again.
        account.token = token;
        EXPECT_EQ(boxes.seen, r.box.isEmpty() ? QStringList() : QStringList{r.box}) << r.label;
        EXPECT_EQ(wizard.currentId() == 1 && wizard._pattern.body, r.opened) << r.label;
        EXPECT_EQ(leftovers(), QStringList()) << r.label;
    }
}

TEST_F(Regenerate, AnAddressThatMayNotCarryTheTokenGetsNothing)
{
    Recording<AImportDialog> wizard;
    // Plain http to a host other than this machine. Names under .test are reserved and belong to
    // no real site.
    wizard.setAiContext(QStringLiteral("rose"), QString(),
                        QStringLiteral("http://ai.example.test/genpattern_stl.php"));
    BoxAnswerer boxes;
    wizard.onRegenerate();
    spin(200);
    // The address is checked before the token is asked for, so the token is not even fetched for a
    // request that will be refused.
    EXPECT_EQ(account.fetches, 0);
    EXPECT_TRUE(button(wizard)->isEnabled());
    EXPECT_EQ(boxes.seen,
              QStringList{QStringLiteral("AI Pattern|Network error: the service address is not secure")});
}

TEST_F(Regenerate, AModelReplyReloadsTheModelDialogAndABrokenOneKeepsItsRelief)
{
    Recording<StlImportDialog> dialog;
    dialog.setAiContext(QStringLiteral("rose"), QString(), endpoint());
    ASSERT_TRUE(button(dialog));
    EXPECT_EQ(prompt(dialog)->placeholderText(),
              QStringLiteral("e.g. more petals, deeper relief, add a border"));
    ASSERT_TRUE(ask(dialog, QStringLiteral("more petals")));
    ASSERT_TRUE(dialog._pattern.body);
    // Kept to compare with after the broken reply.
    const int width = dialog._pattern.width();
    EXPECT_GT(width, 0);
    EXPECT_FALSE(dialog.ui.widthEdit->text().isEmpty());

    // The text is valid base64 and begins like an ASCII STL, but it has no facets. It passes the
    // decoding and fails only when the model is read.
    ASSERT_TRUE(script(
        {replyOf({{QStringLiteral("stl"), QString::fromLatin1(QByteArray("solid nothing").toBase64())}})}));
    BoxAnswerer boxes;
    ASSERT_TRUE(ask(dialog, QStringLiteral("again")));
    ASSERT_EQ(boxes.seen.size(), 1);
    // Only the title is fixed here; the rest of the message is left open.
    EXPECT_TRUE(boxes.seen[0].startsWith(QStringLiteral("Format Error|"))) << qPrintable(boxes.seen[0]);
    EXPECT_EQ(dialog._pattern.width(), width);
    // The reply file must go in the failing case as well, not only after a model that loads.
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Regenerate, ADialogDestroyedWithARequestInFlightHearsNothing)
{
    ASSERT_TRUE(script({replyOf({{QStringLiteral("error"), QStringLiteral("too late")}}, 200, 300)}));
    {
        auto wizard = std::make_unique<AImportDialog>(nullptr, nullptr, false);
        wizard->setAiContext(QStringLiteral("rose"), QString(), endpoint());
        wizard->onRegenerate();
        // Waits until the service has counted the request, so the wizard is destroyed at the
        // closing brace with the reply still 300 ms away, and not before anything was sent.
        ASSERT_TRUE(waitFor([&] { return requests() == 1; }));
    }
    BoxAnswerer boxes;
    // Well beyond the 300 ms delay, so a late reply would have come by now and shown its box or
    // touched the destroyed dialog.
    spin(800);
    EXPECT_EQ(boxes.seen, QStringList());
}

} // namespace
