// The stand-in's chat assistant as the panel's requests meet it: answers from
// its table with the button to point at, ratings kept, and the refusal of a
// token it did not issue.
#include "SignedInService.h"

#include "platform/webservice/AssistantRoutes.h"

namespace {

// Each test starts with its own service and a signed-in demo account, both from the base class's
// SetUp().
class AssistantRoutesTest : public SignedInService {
protected:
    // With signedIn false the body goes out without token and computer id, which is how the
    // refusal is tested.
    QJsonObject ask(const QJsonObject& body, bool signedIn = true)
    {
        return post(AssistantRoutes::Path, signedIn ? signedBody(body) : body);
    }
};

} // namespace

TEST_F(AssistantRoutesTest, AnswersFromItsTable)
{
    // The capitals show that the table is matched without regard to case.
    const QJsonObject drill = ask({{QStringLiteral("question"), QStringLiteral("How do I DRILL a hole?")}});
    EXPECT_TRUE(drill.value(QStringLiteral("answer")).toString().contains(QStringLiteral("Drill tool")));
    EXPECT_EQ(drill.value(QStringLiteral("highlight")).toString(), QStringLiteral("Drill Tool"));
    const QJsonObject other = ask({{QStringLiteral("question"), QStringLiteral("hello")}});
    EXPECT_FALSE(other.value(QStringLiteral("answer")).toString().isEmpty());
    // A question outside the table still gets an answer, but the key is absent rather than empty,
    // so there is no button to point at.
    EXPECT_FALSE(other.contains(QStringLiteral("highlight")));
}

TEST_F(AssistantRoutesTest, RatingsAreKeptAndUnknownTokensRefused)
{
    // The feedback object turns the request into a rating: although a question is present, the
    // reply is a status and no answer.
    const QJsonObject rated =
        ask({{QStringLiteral("question"), QStringLiteral("q")},
             {QStringLiteral("answer"), QStringLiteral("a")},
             {QStringLiteral("feedback"),
              QJsonObject{{QStringLiteral("rating"), QStringLiteral("down")}, {QStringLiteral("comment"), QStringLiteral("c")}}}});
    EXPECT_EQ(rated.value(QStringLiteral("status")).toString(), QStringLiteral("recorded"));
    EXPECT_FALSE(rated.contains(QStringLiteral("answer")));

    EXPECT_EQ(ask({{QStringLiteral("question"), QStringLiteral("drill")}}, false).value(QStringLiteral("error")).toString(),
              AssistantRoutes::SignInError);
    // The token is the valid one, but it counts only together with the computer id it was issued
    // for.
    QJsonObject wrongComputer{{QStringLiteral("question"), QStringLiteral("drill")},
                              {QStringLiteral("token"), token},
                              {QStringLiteral("cid"), QStringLiteral("another")}};
    EXPECT_EQ(post(AssistantRoutes::Path, wrongComputer).value(QStringLiteral("error")).toString(),
              AssistantRoutes::SignInError);
}
