// The chat assistant against the stand-in's assistant: questions with their
// context and history, the offline stub, answers shown escaped with links,
// the show-me and rating links, the sign-in repeat, ratings that never
// disturb a question that is out, and the address rule for the token.
#include "AiTestSupport.h"

#include "account/dialogs/AssistantPanel.h"
#include "core/TykSettings.h"
#include "mainwindow/WebLinks.h"
#include "platform/webservice/AssistantRoutes.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class AssistantPanelTest : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        setEndpoint(service.url(AssistantRoutes::Path).toString());
        WebLinks::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        WebLinks::setOpener({});
        AiTest::TearDown();
    }
    static void setEndpoint(const QString& address)
    {
        TykSettings settings;
        settings.setValue(QLatin1String(AssistantPanel::EndpointKey), address);
        settings.sync();
    }
    int questions() { return service.count(AssistantRoutes::Path); }
    bool scriptAssistant(const QList<QJsonObject>& replies) { return script(AssistantRoutes::Path, replies); }
    // Asks and waits for the reply (or for nothing to be sent).
    static bool ask(AssistantPanel& panel, const QString& question)
    {
        panel.questionBox()->setText(question);
        panel.onSend();
        // If the panel sends nothing it isn't busy after onSend(), and the wait ends at once with
        // true. A test that expects a request has to count it.
        return waitFor([&] { return !panel.isBusy(); });
    }
    // With no rows the index is -1, for which value() gives an empty string instead of failing.
    static QString lastShown(const AssistantPanel& panel) { return panel.shownTexts().value(panel.shownTexts().size() - 1); }

    QList<QUrl> opened;
};

// Answers the next text input: accepted with `text`, or cancelled.
void answerInput(bool accept, const QString& text = QString())
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, accept, text] {
        if (auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (accept) {
                input->setTextValue(text);
                input->accept();
            } else {
                input->reject();
            }
        }
    });
    timer->start();
}

} // namespace

// Follows one question all the way: trimmed text and context in the request, links in the answer,
// and the show-me link calling the highlighter.
TEST_F(AssistantPanelTest, AQuestionAboutDrillingPointsAtTheDrillTool)
{
    AssistantPanel panel;
    QStringList pointed;
    panel.highlighter = [&](const QString& name) { pointed << name; };
    panel.contextProvider = [] {
        return QVariantMap{{QStringLiteral("board"), QStringLiteral("standard")},
                           {QStringLiteral("selected"), 1},
                           {QStringLiteral("project_open"), true}};
    };
    ASSERT_TRUE(ask(panel, QStringLiteral("  How do I drill a hole?  ")));
    EXPECT_EQ(questions(), 1);
    const VariantMap sent = panel.lastSent();
    EXPECT_EQ(sent.value(QStringLiteral("question")).toString(), QStringLiteral("How do I drill a hole?"));
    EXPECT_EQ(sent.value(QStringLiteral("board")).toString(), QStringLiteral("standard"));
    EXPECT_FALSE(sent.value(QStringLiteral("token")).toString().isEmpty());
    EXPECT_FALSE(sent.value(QStringLiteral("version")).toString().isEmpty());
    // A question isn't part of its own history; the exchange is added once the answer is there,
    // which makes the two entries checked below.
    EXPECT_TRUE(sent.value(QStringLiteral("history")).toList().isEmpty());

    const QString answer = lastShown(panel);
    EXPECT_TRUE(answer.contains(QStringLiteral("Use the Drill tool"))) << qPrintable(answer);
    EXPECT_TRUE(answer.contains(QStringLiteral("<a href=\"hbshow:Drill%20Tool\">▶ Show me the <b>Drill Tool</b> button</a>")));
    // The number at the end of a rating link is the position of the answer in the panel's answer
    // log, counted from 0.
    EXPECT_TRUE(answer.contains(QStringLiteral("hbfb:up:0")));
    EXPECT_TRUE(answer.contains(QStringLiteral("hbfb:down:0")));
    ASSERT_EQ(panel.history().size(), 2);
    EXPECT_EQ(panel.history()[0].toMap().value(QStringLiteral("content")).toString(),
              QStringLiteral("How do I drill a hole?"));
    // The link carries the button's name percent-encoded, and the highlighter must get it decoded:
    // "Drill%20Tool" arrives as "Drill Tool".
    panel.onAnchor(QUrl(QStringLiteral("hbshow:Drill%20Tool")));
    EXPECT_EQ(pointed, QStringList{QStringLiteral("Drill Tool")});
}

// Text of nothing but spaces and tabs is empty once trimmed. It must not leave a row in the chat
// either.
TEST_F(AssistantPanelTest, BlankQuestionsSendNothing)
{
    AssistantPanel panel;
    const int rows = int(panel.shownTexts().size());
    panel.questionBox()->setText(QStringLiteral("   \t "));
    panel.onSend();
    spin(100);
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(panel.shownTexts().size(), rows);
}

TEST_F(AssistantPanelTest, TheHistorySentHoldsTheLastTwelveEntries)
{
    AssistantPanel panel;
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(ask(panel, QStringLiteral("question %1").arg(i)));
    ASSERT_TRUE(ask(panel, QStringLiteral("question 8")));
    const QVariantList history = panel.lastSent().value(QStringLiteral("history")).toList();
    // Cutting off whole pairs keeps the turns in step: the part sent begins with a user's entry
    // and ends with the assistant's answer to question 7.
    ASSERT_EQ(history.size(), 12);
    // Seven pairs made fourteen entries: the first question and answer went.
    EXPECT_EQ(history.first().toMap().value(QStringLiteral("content")).toString(), QStringLiteral("question 2"));
    EXPECT_EQ(history.first().toMap().value(QStringLiteral("role")).toString(), QStringLiteral("user"));
    EXPECT_EQ(history.last().toMap().value(QStringLiteral("role")).toString(), QStringLiteral("assistant"));
}

// Without an address the panel answers by itself with the context it would have sent. This happens
// within onSend(), so the panel is not busy right afterwards.
TEST_F(AssistantPanelTest, WithoutAnAddressTheStubShowsTheContextAndSendsNothing)
{
    setEndpoint(QString());
    AssistantPanel panel;
    panel.contextProvider = [] {
        return QVariantMap{{QStringLiteral("selected"), 2},
                           {QStringLiteral("board"), QStringLiteral("laser")},
                           {QStringLiteral("project_open"), true}};
    };
    panel.questionBox()->setText(QStringLiteral("what now?"));
    panel.onSend();
    EXPECT_FALSE(panel.isBusy());
    spin(100);
    EXPECT_EQ(questions(), 0);
    const QString stub = lastShown(panel);
    EXPECT_TRUE(stub.startsWith(QStringLiteral("<i>(stub — no Gimbelot endpoint configured; click ⚙ to set one)</i>")));
    // The keys in order, without the question and the token.
    const QStringList keys{"board", "history", "project_open", "selected", "version"};
    qsizetype at = -1;
    for (const QString& key : keys) {
        const qsizetype here = stub.indexOf(QStringLiteral("<b>%1</b>").arg(key));
        // Starting from -1, one comparison covers two faults: a missing key gives -1, which is not
        // greater, and a key in the wrong place comes out before its predecessor.
        ASSERT_GT(here, at) << qPrintable(key);
        at = here;
    }
    EXPECT_FALSE(stub.contains(QStringLiteral("what now?")));
    EXPECT_FALSE(stub.contains(QStringLiteral("token")));
    EXPECT_TRUE(stub.contains(QStringLiteral("<b>board</b>: laser<br>")));
    // The stub is not an answer of the assistant, so it offers no rating.
    EXPECT_FALSE(stub.contains(QStringLiteral("hbfb:")));
}

// Markup in a reply is shown as text and a line break becomes <br>, while a web address turns into
// a link. The full stop right after the address stays part of it.
TEST_F(AssistantPanelTest, AnswersAreEscapedWithTheirAddressesLinked)
{
    ASSERT_TRUE(scriptAssistant({replyOf({{"answer", "First line\nsee https://x.org/a. and <b>this</b>"}})}));
    AssistantPanel panel;
    ASSERT_TRUE(ask(panel, QStringLiteral("links?")));
    const QString shown = lastShown(panel);
    // Compared from the start alone, because the rating links follow the answer in the same row.
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral("First line<br>see <a href=\"https://x.org/a.\">https://x.org/a.</a> and &lt;b&gt;this&lt;/b&gt;")))
        << qPrintable(shown);
    // No highlighter: no show-me link even when the reply names a button.
    ASSERT_TRUE(scriptAssistant({replyOf({{"answer", "there"}, {"highlight", "Carve Region"}})}));
    ASSERT_TRUE(ask(panel, QStringLiteral("where?")));
    EXPECT_FALSE(lastShown(panel).contains(QStringLiteral("hbshow:")));
}

// Covers what a click on a link may do: open a web page, or send a rating that belongs to an
// answer in the log. Anything else is dropped.
TEST_F(AssistantPanelTest, LinksOpenOnlyWebPagesAndRatingsGoBack)
{
    AssistantPanel panel;
    ASSERT_TRUE(ask(panel, QStringLiteral("how do I carve a region?")));
    ASSERT_EQ(panel.answerLog().size(), 1);
    const int before = questions();

    panel.onAnchor(QUrl(QStringLiteral("mailto:someone@example.org")));
    // The scheme begins with "http" but is another one, so a test of the first letters alone would
    // let it through.
    panel.onAnchor(QUrl(QStringLiteral("httpfoo:example.org")));
    panel.onAnchor(QUrl(QStringLiteral("https://example.org/page")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/page"))});

    // A thumbs-down whose note is cancelled sends nothing; outside the log
    // nothing either.
    answerInput(false);
    panel.onAnchor(QUrl(QStringLiteral("hbfb:down:0")));
    // The log holds one answer, so 0 is its sole valid position; 3 lies behind its end and -1
    // before its start.
    panel.onAnchor(QUrl(QStringLiteral("hbfb:up:3")));
    panel.onAnchor(QUrl(QStringLiteral("hbfb:up:-1")));
    spin(150);
    EXPECT_EQ(questions(), before);

    // A thumbs-up goes out at once, without a dialog and with an empty comment. The request
    // repeats the question that was rated, but leaves the history out.
    panel.onAnchor(QUrl(QStringLiteral("hbfb:up:0")));
    ASSERT_TRUE(waitFor([&] { return questions() == before + 1; }));
    VariantMap feedback = panel.lastSent().value(QStringLiteral("feedback")).toMap();
    EXPECT_EQ(feedback.value(QStringLiteral("rating")).toString(), QStringLiteral("up"));
    EXPECT_EQ(feedback.value(QStringLiteral("comment")).toString(), QString());
    EXPECT_EQ(panel.lastSent().value(QStringLiteral("question")).toString(), QStringLiteral("how do I carve a region?"));
    EXPECT_FALSE(panel.lastSent().contains(QStringLiteral("history")));

    answerInput(true, QStringLiteral("too short"));
    panel.onAnchor(QUrl(QStringLiteral("hbfb:down:0")));
    ASSERT_TRUE(waitFor([&] { return questions() == before + 2; }));
    feedback = panel.lastSent().value(QStringLiteral("feedback")).toMap();
    EXPECT_EQ(feedback.value(QStringLiteral("rating")).toString(), QStringLiteral("down"));
    EXPECT_EQ(feedback.value(QStringLiteral("comment")).toString(), QStringLiteral("too short"));
}

// A rating uses the same panel and address as a question, yet must not end the busy state, take
// the place of the awaited answer or enter the history.
TEST_F(AssistantPanelTest, ARatingWhileAQuestionIsOutLeavesTheQuestionAlone)
{
    AssistantPanel panel;
    ASSERT_TRUE(ask(panel, QStringLiteral("how do I drill?")));
    // The next answer takes its time; a rating of the first goes out meanwhile.
    ASSERT_TRUE(scriptAssistant({replyOf({{"answer", "Later answer"}}, 600)}));
    panel.questionBox()->setText(QStringLiteral("and then?"));
    panel.onSend();
    ASSERT_TRUE(panel.isBusy());
    panel.onAnchor(QUrl(QStringLiteral("hbfb:up:0")));
    // 200 ms are enough for the rating's reply but well short of the 600 ms the answer is delayed,
    // so the question must still be out.
    spin(200);
    EXPECT_TRUE(panel.isBusy());
    ASSERT_TRUE(waitFor([&] { return !panel.isBusy(); }));
    const QString shown = lastShown(panel);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Later answer"))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("hbfb:up:1")));
    // Two questions with their answers make four entries; the rating adds none, so the second
    // question is at position 2.
    ASSERT_EQ(panel.history().size(), 4);
    EXPECT_EQ(panel.history()[2].toMap().value(QStringLiteral("content")).toString(), QStringLiteral("and then?"));
    // If the rating's reply were read as that of a question without an answer, this system line
    // would have appeared in the chat.
    for (const QString& text : panel.shownTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("usable response")));
}

// Both replies refuse, so the panel asks twice, with a token fetch in between, and then shows the
// second refusal instead of trying a third time.
TEST_F(AssistantPanelTest, ASignInRefusalIsRepeatedOnceWithAFreshToken)
{
    ASSERT_TRUE(scriptAssistant({replyOf({{"error", "Please Sign In"}}), replyOf({{"error", "Please Sign In"}})}));
    AssistantPanel panel;
    const int fetches = authCount();
    ASSERT_TRUE(ask(panel, QStringLiteral("anything")));
    ASSERT_TRUE(waitFor([&] { return questions() == 2 && !panel.isBusy(); }));
    // Gives a third request time to arrive before the count is checked again.
    spin(100);
    EXPECT_EQ(questions(), 2);
    EXPECT_GT(authCount(), fetches);
    EXPECT_EQ(lastShown(panel), QStringLiteral("Error: Please Sign In"));
}

// A reply with neither an answer nor an error gets a line of its own, and so does a network error,
// here handed to the panel directly. Neither may leave it busy.
TEST_F(AssistantPanelTest, FailuresShowTheirSystemLines)
{
    AssistantPanel panel;
    ASSERT_TRUE(scriptAssistant({replyOf({{"something", "else"}})}));
    ASSERT_TRUE(ask(panel, QStringLiteral("hello")));
    EXPECT_EQ(lastShown(panel), QStringLiteral("Sorry, I didn't get a usable response."));
    panel.netError(QUrl(), QStringLiteral("request timed out"));
    EXPECT_EQ(lastShown(panel), QStringLiteral("Network error: request timed out"));
    EXPECT_FALSE(panel.isBusy());
}

// The address is checked before anything is fetched or put together: no token is requested, and
// lastSent() stays empty because no request was built.
TEST_F(AssistantPanelTest, APlainAddressOffThisComputerGetsNothing)
{
    setEndpoint(QStringLiteral("http://assistant.example.org/gimbelot.php"));
    AssistantPanel panel;
    const int fetches = authCount();
    panel.questionBox()->setText(QStringLiteral("is this safe?"));
    panel.onSend();
    EXPECT_FALSE(panel.isBusy());
    EXPECT_TRUE(lastShown(panel).contains(QStringLiteral("not secure")));
    EXPECT_TRUE(panel.lastSent().isEmpty());
    EXPECT_EQ(authCount(), fetches);
}

TEST_F(AssistantPanelTest, TheSettingsInputSetsTheAddress)
{
    AssistantPanel panel;
    // Accepting blank text is a choice of its own: it is trimmed to an empty address, which means
    // stub mode. Cancelling, as tried next, leaves the stored address as it is.
    answerInput(true, QStringLiteral("  "));
    panel.onSettings();
    EXPECT_EQ(panel.endpoint(), QString());
    EXPECT_EQ(lastShown(panel), QStringLiteral("Gimbelot set to offline stub mode."));
    answerInput(false);
    panel.onSettings();
    EXPECT_EQ(panel.endpoint(), QString());
    // The tool button beside Ask runs it.
    answerInput(true, QStringLiteral("https://gimbelot.example.org/a.php"));
    panel.settingsButton()->click();
    EXPECT_EQ(panel.endpoint(), QStringLiteral("https://gimbelot.example.org/a.php"));
    EXPECT_EQ(lastShown(panel), QStringLiteral("Gimbelot server set to https://gimbelot.example.org/a.php"));
}
