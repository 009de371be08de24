// The stand-in's chat assistant as the panel's requests meet it: answers from
// its table with the button to point at, ratings kept, and the refusal of a
// token it did not issue.
#include "WebServiceProcess.h"

#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/AssistantRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class AssistantRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        const QJsonObject grant{{QStringLiteral("grant_type"), QStringLiteral("REGISTER")},
                                {QStringLiteral("client"), IdentityRoutes::DemoEmail},
                                {QStringLiteral("secret"), AccountRoutes::DemoPassword}};
        const QJsonObject signedIn = post(QStringLiteral("/api.php/auth"), {{QStringLiteral("auth"), grant}});
        token = signedIn.value(QStringLiteral("token")).toString();
        cid = signedIn.value(QStringLiteral("cid")).toString();
        ASSERT_FALSE(token.isEmpty());
    }
    QJsonObject post(const QString& path, const QJsonObject& body)
    {
        return WebServiceProcess::send("POST", service.url(path), QJsonDocument(body).toJson(QJsonDocument::Compact))
            .json();
    }
    QJsonObject ask(QJsonObject body, bool signedIn = true)
    {
        if (signedIn) {
            body.insert(QStringLiteral("token"), token);
            body.insert(QStringLiteral("cid"), cid);
        }
        return post(AssistantRoutes::Path, body);
    }

    WebServiceProcess service;
    QString token;
    QString cid;
};

} // namespace

TEST_F(AssistantRoutesTest, AnswersFromItsTable)
{
    const QJsonObject drill = ask({{QStringLiteral("question"), QStringLiteral("How do I DRILL a hole?")}});
    EXPECT_TRUE(drill.value(QStringLiteral("answer")).toString().contains(QStringLiteral("Drill tool")));
    EXPECT_EQ(drill.value(QStringLiteral("highlight")).toString(), QStringLiteral("Drill Tool"));
    const QJsonObject other = ask({{QStringLiteral("question"), QStringLiteral("hello")}});
    EXPECT_FALSE(other.value(QStringLiteral("answer")).toString().isEmpty());
    EXPECT_FALSE(other.contains(QStringLiteral("highlight")));
}

TEST_F(AssistantRoutesTest, RatingsAreKeptAndUnknownTokensRefused)
{
    const QJsonObject rated =
        ask({{QStringLiteral("question"), QStringLiteral("q")},
             {QStringLiteral("answer"), QStringLiteral("a")},
             {QStringLiteral("feedback"),
              QJsonObject{{QStringLiteral("rating"), QStringLiteral("down")}, {QStringLiteral("comment"), QStringLiteral("c")}}}});
    EXPECT_EQ(rated.value(QStringLiteral("status")).toString(), QStringLiteral("recorded"));
    EXPECT_FALSE(rated.contains(QStringLiteral("answer")));

    EXPECT_EQ(ask({{QStringLiteral("question"), QStringLiteral("drill")}}, false).value(QStringLiteral("error")).toString(),
              AssistantRoutes::SignInError);
    QJsonObject wrongComputer{{QStringLiteral("question"), QStringLiteral("drill")},
                              {QStringLiteral("token"), token},
                              {QStringLiteral("cid"), QStringLiteral("another")}};
    EXPECT_EQ(post(AssistantRoutes::Path, wrongComputer).value(QStringLiteral("error")).toString(),
              AssistantRoutes::SignInError);
}
